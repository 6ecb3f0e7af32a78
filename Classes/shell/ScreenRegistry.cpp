/*
 * Resolves screen names to factories and runs them, so that scenes can be built, swapped in and
 * preloaded by name alone. Factories are found by one search that tries the overrides before the
 * app's table, which is why an Override takes effect in has, createScene and replaceScene alike.
 * Preloading takes a separate path: it reads the compiled asset rows, follows their links from
 * section to section and passes the collected files to the texture cache.
 */
#include "ScreenRegistry.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "ScreenAssets.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

namespace {
std::vector<std::pair<std::string, ScreenRegistry::Factory>>& overrides() {
    static std::vector<std::pair<std::string, ScreenRegistry::Factory>> list;
    return list;
}

// The pointer leads into the override vector or the table, so use it before an Override is made or
// destroyed, which may move or remove the entry.
const ScreenRegistry::Factory* find(const std::string& className) {
    auto& list = overrides();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == className) return &it->second;
    for (const auto& entry : ScreenRegistry::table())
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
    for (const auto& [name, factory] : overrides())
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

eng::Ptr<eng::Scene> ScreenRegistry::createScene(const std::string& className) {
    const Factory* factory = find(className);
    // An entry with an empty factory is treated like an unknown name, as calling an empty
    // std::function would throw.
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

ScreenRegistry::Assets ScreenRegistry::assetsOf(const std::string& className) {
    Assets out;
    // visited keeps sections that use each other from looping for ever; seen is keyed by kind and
    // name, so a picture and an atlas of the same name are both listed.
    std::set<std::string> seen, visited;
    // Depth first through "uses", each section once (a section may be used by several).
    std::vector<std::string> todo{className};
    while (!todo.empty()) {
        const std::string screen = todo.back();
        todo.pop_back();
        if (!visited.insert(screen).second) continue;
        std::vector<std::string> uses;
        for (const ScreenAssetRow& row : screenAssetRows()) {
            if (screen != row.screen) continue;
            const std::string kind = row.kind, name = row.name;
            if (kind == "uses") {
                uses.push_back(name);
            } else if (seen.insert(kind + ":" + name).second) {
                (kind == "atlas" ? out.atlases : out.pictures).push_back(name);
            }
        }
        // Pushed in reverse because the stack is read from its end: with uses A then B, B goes on
        // first and A is taken next.
        todo.insert(todo.end(), uses.rbegin(), uses.rend());
    }
    return out;
}

std::vector<eng::TextureCache::Prefetch> ScreenRegistry::prefetch(const std::string& className) {
    eng::Engine& engine = eng::Engine::current();
    const Assets assets = assetsOf(className);
    std::vector<eng::TextureCache::Prefetch> held;
    for (const auto& plist : assets.atlases)
        if (!engine.frames().isLoaded(plist)) held.push_back(engine.textures().prefetchAtlas(plist));
    for (const auto& file : assets.pictures) held.push_back(engine.textures().prefetch(file));
    return held;
}

ScreenRegistry::Override::Override(std::string className, Factory factory)
    : className_(std::move(className)) {
    overrides().emplace_back(className_, std::move(factory));
}

ScreenRegistry::Override::~Override() {
    auto& list = overrides();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->first == className_) {
            // A reverse iterator's base() is one element further on, so next(it).base() is the
            // element itself. It is the newest entry of the name, so overrides of one name must
            // end in the reverse order of their making.
            list.erase(std::next(it).base());
            return;
        }
}
