#include "ScreenRegistry.hpp"

#include <map>

#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

namespace {
// Function-local so that registrars in other translation units may run first.
std::map<std::string, ScreenRegistry::Factory>& table() {
    static std::map<std::string, ScreenRegistry::Factory> screens;
    return screens;
}
}  // namespace

bool ScreenRegistry::add(const std::string& className, Factory factory) {
    table()[className] = std::move(factory);
    return true;
}

bool ScreenRegistry::has(const std::string& className) {
    return table().count(className) != 0;
}

std::vector<std::string> ScreenRegistry::names() {
    std::vector<std::string> out;
    for (const auto& [name, factory] : table()) out.push_back(name);
    return out;
}

eng::Ptr<eng::Scene> ScreenRegistry::createScene(const std::string& className) {
    auto it = table().find(className);
    if (it == table().end() || !it->second) {
        eng::log("no such screen: %s", className.c_str());
        return nullptr;
    }
    auto scene = it->second();
    if (!scene) eng::log("screen %s could not be set up", className.c_str());
    return scene;
}

bool ScreenRegistry::replaceScene(const std::string& className) {
    auto scene = createScene(className);
    if (!scene) return false;
    eng::director().replaceScene(scene);
    return true;
}
