#pragma once
// The engine's own side of EngineKey: every engine source (and back-end library) that
// drives the bookkeeping members gets its keys here.
#include "engine/base/EngineKey.hpp"

namespace eng {

inline EngineKey engineKey() {
    return EngineKey{};
}

}  // namespace eng
