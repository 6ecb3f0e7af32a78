#include "Startup.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ScreenRegistry.hpp"
#include "assetpack/Manifest.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/core/Director.hpp"

namespace desk {

ConsoleLog::ConsoleLog(bool verbose) {
    eng::setLogSink([verbose](eng::LogLevel level, const std::string& line) {
        if (level == eng::LogLevel::Debug && !verbose) return;
        const char* prefix = level == eng::LogLevel::Error     ? "error: "
                             : level == eng::LogLevel::Warning ? "warning: "
                                                               : "";
        std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    });
}

ConsoleLog::~ConsoleLog() {
    eng::setLogToConsole(false);
    eng::setLogSink({});
}

bool openScreen(const std::string& name) {
    eng::Ptr<eng::Scene> scene = ScreenRegistry::createScene(name);
    if (!scene) return false;
    // Before the first scene runs (the intro movie is still playing) the screen becomes it.
    eng::Director& director = eng::Engine::current().director();
    if (director.runningScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
    return true;
}

std::optional<std::string> checkAssetFolder(const std::string& dir, const std::string& screen) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return "the asset folder \"" + dir +
               "\" does not exist (build the placeholder pack with ./run.sh, or " + "give --assets DIR)";
    std::vector<std::string> expected;
    for (const assetpack::Asset* asset : assetpack::Manifest::builtIn().assetsFor(screen)) {
        if (asset->kind == assetpack::Kind::Picture) expected.push_back(asset->name);
        if (asset->kind == assetpack::Kind::Atlas) {
            expected.push_back(asset->name);
            expected.push_back(assetpack::atlasTextureName(asset->name));
        }
    }
    std::vector<std::string> missing;
    for (const std::string& name : expected)
        if (!fs::is_regular_file(fs::path(dir) / name, ec)) missing.push_back(name);
    if (missing.empty()) return std::nullopt;
    constexpr size_t kNamed = 5;
    std::string names;
    for (size_t i = 0; i < missing.size() && i < kNamed; ++i) names += (i ? ", " : "") + missing[i];
    if (missing.size() > kNamed) names += ", ...";
    return "the asset folder \"" + dir + "\" lacks " + std::to_string(missing.size()) + " of the " +
           std::to_string(expected.size()) + " picture files the first screen (" + screen +
           ") needs: " + names;
}

}  // namespace desk
