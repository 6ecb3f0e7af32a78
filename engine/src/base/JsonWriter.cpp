/*
 * Builds JSON text in one string, with separate() placing commas, line breaks and indentation from
 * two flags and the nesting depth. Keys, values and opening brackets pass through it before
 * writing themselves. Callers pair each begin with its end and give a key before each value in an
 * object. Text is checked as UTF-8 on the way in, and bytes that do not decode become U+FFFD.
 */
#include "engine/base/JsonWriter.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace eng {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], 0 when it is not one.
size_t utf8Length(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) return 1;
    // The high bits of the first byte give the length, and its low bits are the top of the code
    // point.
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives
        // 0xE9.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not text.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must reach, so
    // it is refused.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const size_t n = utf8Length(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
            // Only one byte is skipped, so decoding can pick up at the very next one; E2 82
            // followed by "a" gives two U+FFFD and then the "a".
            ++i;
            continue;
        }
        // Valid multi-byte characters are copied as they are, since JSON needs no escape for them.
        if (n > 1) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
        ++i;
    }
    out += '"';
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8Length(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

namespace {

// Appends the short form of a finite number: whole numbers as integers (most of a trace's
// numbers: positions, sizes, tags), others with six decimals less their trailing zeros.
void appendNumber(std::string& out, double x) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(x)) {
        out += "null";
        return;
    }
    char buf[64];
    // Below 1e15 a whole double converts to int64_t exactly, and negative zero comes out as "0".
    if (x == std::trunc(x) && std::fabs(x) < 1e15) {
        const auto end = std::to_chars(buf, buf + sizeof buf, int64_t(x)).ptr;
        out.append(buf, end);
        return;
    }
    char* end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 6).ptr;
    while (end[-1] == '0') --end;
    // 2.5 is first "2.500000" and trims to "2.5"; the point goes only when no decimals are left
    // before it.
    if (end[-1] == '.') --end;
    // -0.0000001 prints as "-0.000000" and trims to "-0", which is written as plain 0.
    if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {  // a tiny negative number
        out += '0';
        return;
    }
    out.append(buf, end);
}

}  // namespace

std::string formatNumber(double x) {
    std::string s;
    appendNumber(s, x);
    return s;
}

void JsonWriter::newline() {
    out_ += '\n';
    out_.append(size_t(indent_) * size_t(depth_), ' ');
}

// In {"a":1,"b":2} the first key finds needComma_ false and sets it, the 1 only clears afterKey_,
// and the second key then writes the comma.
void JsonWriter::separate() {
    if (afterKey_) {  // the value of a member: on the key's line
        afterKey_ = false;
        return;
    }
    if (needComma_) out_ += ',';
    needComma_ = true;
    // At depth 0 there is no line break, so the document does not begin with an empty line.
    if (indent_ > 0 && depth_ > 0) newline();
}

void JsonWriter::open(char bracket) {
    separate();
    out_ += bracket;
    ++depth_;
    // The first element of the new container must not get a comma.
    needComma_ = false;
}

void JsonWriter::close(char bracket) {
    // The depth drops before the line break, so the closing bracket is indented like the line that
    // opened the container. An empty container still has needComma_ false and stays on one line,
    // as {} or [].
    --depth_;
    if (indent_ > 0 && needComma_) newline();  // a container with something in it
    out_ += bracket;
    // The closed container is itself an element of its parent, so a following sibling needs a
    // comma.
    needComma_ = true;
}

JsonWriter& JsonWriter::beginObject() {
    open('{');
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    open('[');
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    appendJsonString(out_, name);
    out_ += indent_ > 0 ? ": " : ":";
    // Set after separate(), which would otherwise consume the flag before the value arrives.
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    appendJsonString(out_, text);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    separate();
    out_ += b ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(int64_t n) {
    separate();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
    return *this;
}

JsonWriter& JsonWriter::value(double x) {
    separate();
    appendNumber(out_, x);
    return *this;
}

// Hands over the text and resets the nesting state, so the writer can start another document with
// the same indent.
std::string JsonWriter::take() {
    needComma_ = afterKey_ = false;
    depth_ = 0;
    return std::exchange(out_, std::string());
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

}  // namespace eng
