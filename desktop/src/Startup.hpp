#pragma once
// What the window player and the headless driver share at start-up: opening a registered
// screen, the console's share of the log, where the assets are (a folder or an archive) and
// the check that they hold the pictures the first screen shows. (The screens' names:
// ScreenNames.hpp.)
#include <optional>
#include <string>

#include "engine/Engine.hpp"

namespace desk {

// The screen the app shows first (after the intro movie) when no other is asked for.
inline constexpr const char* kFirstScreen = "TzMainMenuScene";

// While it lives, the engine's log reaches the console (standard error) as the player wants
// it: warnings and errors only, or with `verbose` every line (the app's debug log too).
class ConsoleLog {
  public:
    explicit ConsoleLog(bool verbose);
    ~ConsoleLog();
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;
};

// Runs the named screen as the first scene, or replaces the running one with it, without a
// transition. False when the registry has no such screen or its set-up failed.
bool openScreen(const std::string& name);

// --assets names a folder, or an archive (an existing file: a zip or an APK) whose entries
// under "assets/" are the assets, as on a device.
inline constexpr const char* kArchiveFolder = "assets";
bool isAssetArchive(const std::string& assets);
// The engine's assets for --assets, and a reader of them for the host's own use (its fonts).
void useAssets(eng::EngineConfig& config, const std::string& assets);
eng::FileUtils assetFiles(const std::string& assets);

// Checks that the folder exists, or that the archive opens, and that it holds every picture and
// atlas (with its texture) that the manifest lists for `screen`. Nothing when it does; otherwise
// a message naming the folder or archive and how many of the expected files are missing, with
// the first few of them.
std::optional<std::string> checkAssetFolder(const std::string& assets, const std::string& screen);

}  // namespace desk
