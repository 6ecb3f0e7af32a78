/*
 * Turns loosely typed property-list nodes into optional C++ values, with nullopt for a null node
 * or an unusable kind. boolean() goes through number() and so accepts the same kinds, while text()
 * takes strings alone and converts nothing.
 */
#include "resources/PlistValues.hpp"

#include <cstdint>

#include "base/Decimal.hpp"

namespace eng::plistv {

std::optional<double> number(plist_t node) {
    if (!node) return std::nullopt;
    switch (plist_get_node_type(node)) {
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return v;
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            return double(int64_t(v));  // negative integers are stored as two's complement
        }
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return v ? 1.0 : 0.0;
        }
        case PLIST_STRING: {
            uint64_t len = 0;
            const char* s = plist_get_string_ptr(node, &len);
            if (!s) return std::nullopt;
            return parseDecimal(std::string_view(s, size_t(len)));
        }
        default:
            return std::nullopt;
    }
}

std::optional<bool> boolean(plist_t node) {
    if (!node) return std::nullopt;
    // number() already maps booleans to 1 or 0 and reads numeric texts, so a real of 0.5 is true
    // and 0 is false. A text it cannot read gives nullopt, not false.
    if (auto n = number(node)) return *n != 0;
    return std::nullopt;
}

std::optional<std::string> text(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
    uint64_t len = 0;
    const char* s = plist_get_string_ptr(node, &len);
    return s ? std::optional<std::string>(std::string(s, len)) : std::nullopt;
}

}  // namespace eng::plistv
