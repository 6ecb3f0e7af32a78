/*
 * Turns a screen's class name into a running scene. Lookup goes through find, which tries the
 * overrides from the newest back and then the fixed table, so has, createScene and replaceScene
 * agree on which factory a name means. replaceScene asks canChange first, then builds the scene
 * and hands it to the director; failing at either step leaves the running scene in place.
 */
#include "ScreenRegistry.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "MooncakeLayer.hpp"
#include "TzCardScene.hpp"
#include "TzGameMenuScene.hpp"
#include "TzMainMenuScene.hpp"
#include "TzMooncake.hpp"
#include "TzParentReadScene.hpp"
#include "YStoy_eight.hpp"
#include "YStoy_eleven.hpp"
#include "YStoy_fifteen.hpp"
#include "YStoy_five.hpp"
#include "YStoy_four.hpp"
#include "YStoy_fourteen.hpp"
#include "YStoy_nine.hpp"
#include "YStoy_one.hpp"
#include "YStoy_seven.hpp"
#include "YStoy_six.hpp"
#include "YStoy_sixteen.hpp"
#include "YStoy_ten.hpp"
#include "YStoy_thirteen.hpp"
#include "YStoy_three.hpp"
#include "YStoy_twelve.hpp"
#include "YStoy_two.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

namespace {
struct Entry {
    std::string className;
    ScreenRegistry::Factory factory;
};

// A screen whose scene factory takes no arguments, under its own class name.
template <class Screen>
Entry screen() {
    return {Screen::className(), [] { return Screen::scene(); }};
}

// Every screen of the app.
const std::vector<Entry>& table() {
    static const std::vector<Entry> screens{
        // Screens coming back to the main menu build it with the flag true.
        {TzMainMenuScene::className(), [] { return TzMainMenuScene::scene(true); }},
        screen<TzGameMenuScene>(),
        screen<TzMooncake>(),
        screen<MooncakeLayer>(),
        screen<TzParentReadScene>(),
        screen<TzCardScene>(),
        screen<YStoy_one>(),
        screen<YStoy_two>(),
        screen<YStoy_three>(),
        screen<YStoy_four>(),
        screen<YStoy_five>(),
        screen<YStoy_six>(),
        screen<YStoy_seven>(),
        screen<YStoy_eight>(),
        screen<YStoy_nine>(),
        screen<YStoy_ten>(),
        screen<YStoy_eleven>(),
        screen<YStoy_twelve>(),
        screen<YStoy_thirteen>(),
        screen<YStoy_fourteen>(),
        screen<YStoy_fifteen>(),
        screen<YStoy_sixteen>(),
    };
    return screens;
}

// Newest entry last: Override appends here and find reads from the back.
std::vector<std::pair<std::string, ScreenRegistry::Factory>>& overrides() {
    static std::vector<std::pair<std::string, ScreenRegistry::Factory>> list;
    return list;
}

// A pointer into the override list holds only until the next Override is made or destroyed, since
// the vector may move its elements; use it at once, don't store it.
const ScreenRegistry::Factory* find(const std::string& className) {
    auto& list = overrides();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == className) return &it->second;
    for (const auto& entry : table())
        if (entry.className == className) return &entry.factory;
    return nullptr;
}
}  // namespace

bool ScreenRegistry::has(const std::string& className) {
    return find(className) != nullptr;
}

std::vector<std::string> ScreenRegistry::names() {
    std::vector<std::string> out;
    for (const auto& entry : table()) out.push_back(entry.className);
    // A name that is overridden twice, or is also in the table, is still listed once.
    for (const auto& [name, factory] : overrides())
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

eng::Ptr<eng::Scene> ScreenRegistry::createScene(const std::string& className) {
    const Factory* factory = find(className);
    // An override can carry an empty std::function, and calling one throws std::bad_function_call,
    // so it is answered like an unknown name.
    if (!factory || !*factory) {
        eng::log("no such screen: %s", className.c_str());
        return nullptr;
    }
    auto scene = (*factory)();
    if (!scene) eng::log("screen %s could not be set up", className.c_str());
    return scene;
}

bool ScreenRegistry::canChange() {
    const eng::Director& director = eng::director();
    return !director.hasEnded() && !director.hasPendingScene() && !director.isTransitionRunning();
}

bool ScreenRegistry::replaceScene(const std::string& className) {
    if (!canChange()) {
        eng::log("screen change already due: %s not built", className.c_str());
        return false;
    }
    auto scene = createScene(className);
    if (!scene) return false;
    eng::director().replaceScene(scene);
    return true;
}

ScreenRegistry::Override::Override(std::string className, Factory factory) : className_(std::move(className)) {
    overrides().emplace_back(className_, std::move(factory));
}

// Takes off the newest entry with this name, so overrides of one name must be destroyed in the
// reverse order of their making; different names may end in any order.
ScreenRegistry::Override::~Override() {
    auto& list = overrides();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == className_) {
            // A reverse iterator's base() is one place past its element, so the next one's base()
            // is the element itself: with three entries and a match on the last, it.base() is
            // end() and std::next(it).base() is index 2.
            list.erase(std::next(it).base());
            return;
        }
}
