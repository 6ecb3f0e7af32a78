#pragma once
// One table from a screen's class name to its scene factory, used by every screen change, by
// the driver and by the tests. Screens register themselves from their own source file:
//
//     PB_REGISTER_SCREEN(TzGameMenuScene, [] { return TzGameMenuScene::scene(); });
//
// A name that is not registered (a screen not built yet) is the log line
// "no such screen: <name>" and changes nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/scene/Scene.hpp"

class ScreenRegistry {
  public:
    using Factory = std::function<eng::Ptr<eng::Scene>()>;

    // Registers (or replaces) the factory of a class name. Answers true, for static registrars.
    static bool add(const std::string& className, Factory factory);
    static bool has(const std::string& className);
    // Registered names, sorted.
    static std::vector<std::string> names();

    // A new scene of the named screen; null (and the log line) when the name is unknown or
    // the screen's set-up failed.
    static eng::Ptr<eng::Scene> createScene(const std::string& className);
    // Replaces the running scene with a new scene of the named screen, without a transition.
    // Answers false and changes nothing when no scene could be made.
    static bool replaceScene(const std::string& className);
};

#define PB_SCREEN_CONCAT2(a, b) a##b
#define PB_SCREEN_CONCAT(a, b) PB_SCREEN_CONCAT2(a, b)
#define PB_REGISTER_SCREEN(ClassName, factory)                                                            \
    namespace {                                                                                           \
    [[maybe_unused]] const bool PB_SCREEN_CONCAT(pbScreenRegistered_,                                     \
                                                 ClassName) = ::ScreenRegistry::add(#ClassName, factory); \
    }
