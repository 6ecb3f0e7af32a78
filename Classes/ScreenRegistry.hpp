#pragma once
// The screen table: one explicit list from a screen's class name to its scene factory (in
// ScreenRegistry.cpp), used by every screen change, by the driver and by the tests. A new
// screen joins it with one row there.
//
// A name that is not in the table is the log line "no such screen: <name>" and changes nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/scene/Scene.hpp"

class ScreenRegistry {
  public:
    using Factory = std::function<eng::Ptr<eng::Scene>()>;

    static bool has(const std::string& className);
    // The names in the table, sorted.
    static std::vector<std::string> names();

    // A new scene of the named screen; null (and the log line) when the name is unknown or
    // the screen's set-up failed.
    static eng::Ptr<eng::Scene> createScene(const std::string& className);
    // Replaces the running scene with a new scene of the named screen, without a transition.
    // Answers false and changes nothing when no scene could be made, or when a change is
    // already due (canChange()): then the screen is not even built.
    static bool replaceScene(const std::string& className);
    // Whether a screen change asked for now would take effect: no other change is due this
    // frame, no transition runs, the app has not ended. Screens ask before building a scene,
    // so a second request before the next frame (a button tapped twice, the back key after
    // a button's call-back) builds nothing.
    static bool canChange();

    // For tests: while it lives, the name makes scenes with `factory` instead of the table's
    // (a name the table lacks is added). Overrides nest; the newest wins.
    class Override {
      public:
        Override(std::string className, Factory factory);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

      private:
        std::string className_;
    };
};
