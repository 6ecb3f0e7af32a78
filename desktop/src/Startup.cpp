/*
 * Start-up helpers: console logging, opening a screen by its class name, and pointing the engine
 * at its assets and checking them. The asset helpers all ask isAssetArchive whether the path is an
 * archive or a folder, so the check and the later use agree. checkAssetFolder answers nullopt when
 * the pictures for the first screen are present, otherwise a message for the user.
 */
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
    // `verbose` is captured by value, so the sink holds no reference to this object. Debug lines
    // are dropped unless it is set; the other levels are written to stderr.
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

// Takes the name ScreenRegistry knows, not a friendly one. When no scene can be made it answers
// false and leaves the running scene alone.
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

// The extension plays no part: a regular file of any name counts as an archive. The error_code
// form makes a failed lookup answer false instead of throwing.
bool isAssetArchive(const std::string& assets) {
    std::error_code ec;
    return std::filesystem::is_regular_file(assets, ec);
}

void useAssets(eng::EngineConfig& config, const std::string& assets) {
    if (isAssetArchive(assets))
        config.useAssetArchive(assets, kArchiveFolder);
    else
        config.assetRoot = assets;
}

eng::FileUtils assetFiles(const std::string& assets) {
    eng::FileUtils files;
    if (isAssetArchive(assets))
        files.setAssetArchive(assets, kArchiveFolder);
    else
        files.setAssetRoot(assets);
    return files;
}

std::optional<std::string> checkAssetFolder(const std::string& assets, const std::string& screen) {
    std::error_code ec;
    const bool archive = isAssetArchive(assets);
    const std::string extension = std::filesystem::path(assets).extension().string();
    // A path that does not exist has no type to go by, so its extension picks the wording:
    // "pack.zip" is reported as a missing archive, "pack" as a missing folder.
    const bool namedAsArchive =
        archive || (!std::filesystem::exists(assets, ec) && (extension == ".zip" || extension == ".apk"));
    const std::string named =
        (namedAsArchive ? "the asset archive \"" : "the asset folder \"") + assets + "\"";
    if (!archive && !std::filesystem::is_directory(assets, ec))
        return named + " does not exist (build the placeholder pack with ./run.sh, or give --assets DIR or " +
               "--assets FILE.zip)";
    std::string why;
    const auto source =
        archive ? eng::AssetSource::archive(assets, kArchiveFolder, why) : eng::AssetSource::folder(assets);
    // Must come before `source` is used: `why` carries the reason when the archive could not be
    // opened.
    if (!why.empty()) return named + " cannot be opened (" + why + ")";
    std::vector<std::string> expected;
    for (const assetpack::Asset* asset : assetpack::Manifest::builtIn().assetsFor(screen)) {
        if (asset->kind == assetpack::Kind::Picture) expected.push_back(asset->name);
        // An atlas needs two files, its own and its texture. Kinds other than Picture and Atlas
        // are not checked here.
        if (asset->kind == assetpack::Kind::Atlas) {
            expected.push_back(asset->name);
            expected.push_back(assetpack::atlasTextureName(asset->name));
        }
    }
    std::vector<std::string> missing;
    for (const std::string& name : expected)
        if (!source->exists(name)) missing.push_back(name);
    if (missing.empty()) return std::nullopt;
    // At most five names are shown, but the count covers all: with 7 missing, the message says 7,
    // names five and ends in ", ...".
    constexpr size_t kNamed = 5;
    std::string names;
    for (size_t i = 0; i < missing.size() && i < kNamed; ++i) names += (i ? ", " : "") + missing[i];
    if (missing.size() > kNamed) names += ", ...";
    return named + " lacks " + std::to_string(missing.size()) + " of the " + std::to_string(expected.size()) +
           " picture files the first screen (" + screen + ") needs: " + names;
}

}  // namespace desk
