/*
 * Reads a decimal number by gathering its significant digits and a separate power of ten, then
 * handing both to strtod as one text. The pointer overload takes a number from the front and moves
 * the caller's pointer only on success; the string_view overload trims blanks and calls it for the
 * whole text.
 */
#include "base/Decimal.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace eng {

std::optional<double> parseDecimal(const char*& p, const char* end) {
    // The number is rewritten as "[-]DIGITSeEXPONENT", with no decimal point: strtod reads
    // that form identically in every locale, and rounds it correctly.
    const char* s = p;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-')) negative = *s++ == '-';
    constexpr int kKept = 40;  // significant digits kept; the rest only move the exponent
    char digits[kKept + 1];
    int kept = 0;
    long exponent = 0;
    bool anyDigit = false;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (; s < end && isDigit(*s); ++s) {
        anyDigit = true;
        if (kept == 0 && *s == '0') continue;  // leading zeros
        if (kept < kKept)
            digits[kept++] = *s;
        else
            ++exponent;
    }
    if (s < end && *s == '.') {
        const char* fraction = s + 1;
        // For "0.05" the first fraction zero makes the exponent -1 and the 5 makes it -2, giving
        // "5e-2". Fraction digits past kKept are dropped without touching the exponent, as they
        // lie below the kept ones.
        for (s = fraction; s < end && isDigit(*s); ++s) {
            anyDigit = true;
            if (kept == 0 && *s == '0') {
                --exponent;
                continue;
            }
            if (kept < kKept) {
                digits[kept++] = *s;
                --exponent;
            }
        }
    }
    if (!anyDigit) return std::nullopt;
    if (s < end && (*s == 'e' || *s == 'E')) {
        const char* e = s + 1;
        bool minus = false;
        if (e < end && (*e == '+' || *e == '-')) minus = *e++ == '-';
        // Without a digit here s stays on the 'e', so "2em" reads as 2 and leaves "em".
        if (e < end && isDigit(*e)) {
            long value = 0;
            // The cap keeps value at 999999 or less, so it cannot overflow, while the remaining
            // digits are still consumed.
            for (; e < end && isDigit(*e); ++e)
                if (value < 100000) value = value * 10 + (*e - '0');  // far past any double
            exponent += minus ? -value : value;
            s = e;
        }
    }
    double value = 0;
    // No kept digit means zero whatever the exponent, so "0e99999" never reaches strtod.
    if (kept > 0) {
        digits[kept] = '\0';
        char text[kKept + 32];
        std::snprintf(text, sizeof text, "%s%se%ld", negative ? "-" : "", digits, exponent);
        // strtod sets errno only on failure, so an old ERANGE must be cleared first.
        errno = 0;
        char* stop = nullptr;
        value = std::strtod(text, &stop);
        if (errno == ERANGE || stop == text) return std::nullopt;
    } else if (negative) {
        value = -0.0;
    }
    p = s;
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (p < end && blank(*p)) ++p;
    while (end > p && blank(end[-1])) --end;
    auto value = parseDecimal(p, end);
    if (!value || p != end) return std::nullopt;
    return value;
}

}  // namespace eng
