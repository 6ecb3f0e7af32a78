#pragma once
// Reading values out of property lists (atlases, particle descriptions): an owning pointer to a
// parsed tree and lenient readers for the value kinds files in the wild use for the same key.
#include <plist/plist.h>

#include <memory>
#include <optional>
#include <string>

namespace eng::plistv {

struct Free {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Ptr = std::unique_ptr<void, Free>;

// A real, an integer, a boolean (0 or 1) or a text holding a whole number ("12", " 0.5 ").
std::optional<double> number(plist_t node);
// A boolean, or a number (non-zero is true).
std::optional<bool> boolean(plist_t node);
// A text value.
std::optional<std::string> text(plist_t node);

}  // namespace eng::plistv
