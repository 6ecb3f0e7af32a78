/*
 * Converts text both ways between UTF-8 and UTF-16, one code point per loop turn: decode, check,
 * then re-encode straight away. Malformed input never stops either function; it is replaced and
 * the loop goes on, so well-formed text survives a round trip but damaged text does not.
 */
#pragma once
// Text conversion for the JNI boundary. Java strings are UTF-16; the JNI "UTF" calls use a
// modified UTF-8 that differs from real UTF-8 for NUL and for characters outside the BMP, so
// the bridge converts itself and hands Java exact UTF-16. Invalid UTF-8 bytes become U+FFFD.
#include <string>
#include <string_view>

namespace glue {

inline std::u16string utf8ToUtf16(std::string_view in) {
    std::u16string out;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes (four bytes give
    // two).
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        // These defaults stand unless a branch accepts a whole sequence, so a bad byte is consumed
        // alone and the loop still advances: a cut-off E2 82 gives two U+FFFD.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        auto cont = [&](size_t k) {
            return i + k < in.size() && (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        };
        // Has no bounds check of its own; call it only once cont(k) has held.
        auto bits = [&](size_t k) { return char32_t(static_cast<unsigned char>(in[i + k]) & 0x3F); };
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
            char32_t c = (char32_t(b0 & 0x1F) << 6) | bits(1);
            // Refuses overlong forms: C0 80 decodes to 0, below 0x80, and becomes two U+FFFD.
            if (c >= 0x80) cp = c, len = 2;
        } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            char32_t c = (char32_t(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
            // Surrogate values are refused too, since they would come out as stray UTF-16 halves.
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) cp = c, len = 3;
        } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            char32_t c = (char32_t(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
            if (c >= 0x10000 && c <= 0x10FFFF) cp = c, len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

inline std::string utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            // Skips the low half, already used in cp.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace glue
