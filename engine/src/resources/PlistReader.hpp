#pragma once
// Parsing a property list (an atlas, a particle description) from bytes that may be hostile:
// its size and the nesting of its containers are checked on the raw bytes before the parser
// builds a tree, because the parser and the tree's release both recurse once per level, and a
// binary list whose objects share children would expand into far more nodes than it has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/PlistValues.hpp"

namespace eng::plistv {

struct Limits {
    size_t maxBytes = size_t(8) << 20;  // the largest real atlas description is a few hundred KB
    int maxDepth = 32;                  // atlases and particle files nest 3 to 5 levels
    size_t maxNodes = 1'000'000;        // values in the tree once shared binary objects expand
};

// The parsed tree, or null with `error` naming the cause ("not a property list", "nested
// deeper than 32 levels", ...). XML and binary lists are both read.
Ptr parse(const std::vector<uint8_t>& bytes, std::string& error, const Limits& limits = {});

}  // namespace eng::plistv
