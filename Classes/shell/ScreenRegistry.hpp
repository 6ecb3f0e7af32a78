#pragma once
// Screens by class name: every screen change, the driver and the tests go through here. The
// lookups live at the bottom of the app, beside the shell, so every screen can navigate by
// name without knowing the others; the table they look in is the app's top
// (Classes/ScreenTable.cpp), the one place that knows every screen. A new screen joins it with
// one row there.
//
// A name that is not in the table is the log line "no such screen: <name>" and changes nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/resources/TextureCache.hpp"
#include "engine/scene/Scene.hpp"

class ScreenRegistry {
  public:
    using Factory = std::function<eng::Ptr<eng::Scene>()>;
    struct Entry {
        std::string className;
        Factory factory;
    };

    // The app's screens, one row each. Defined by the screen table on top of the app
    // (Classes/ScreenTable.cpp), which every program that runs the app links.
    static const std::vector<Entry>& table();
    // The first screen, built once at launch: the main menu with the flag false (every screen
    // that comes back to it builds it with the flag true). Defined beside the table.
    static eng::Ptr<eng::Scene> launchScene();
    static const std::string& launchScreenName();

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

    // The picture files and atlases the named screen shows, as the asset manifest lists them
    // (with those of the frames and screens its section uses), each once, in manifest order.
    struct Assets {
        std::vector<std::string> pictures;
        std::vector<std::string> atlases;
    };
    static Assets assetsOf(const std::string& className);
    // Hands those to the loader threads (atlases not loaded yet, pictures not decoded yet) and
    // answers the handles: while they are held, building the screen takes the decoded pixels.
    static std::vector<eng::TextureCache::Prefetch> prefetch(const std::string& className);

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
