#pragma once
// A pass key for the engine's own bookkeeping: members that take one (scheduler records,
// action runs, renderer handles, transition steps) can be called only where a key can be
// made, which is inside the engine's sources (engine/src/base/EngineAccess.hpp). Screens
// cannot name the maker, so they cannot reach those members.

namespace eng {

class EngineKey {
  private:
    EngineKey() = default;
    // Declared only here and in the engine's private header: out of reach elsewhere.
    friend EngineKey engineKey();
};

}  // namespace eng
