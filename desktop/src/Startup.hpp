#pragma once
// What the window player and the headless driver share at start-up: opening a registered
// screen, the console's share of the log, and the check that the asset folder holds the
// pictures the first screen shows. (The screens' names: ScreenNames.hpp.)
#include <optional>
#include <string>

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

// Checks that `dir` exists and holds every picture and atlas (with its texture) that the
// manifest lists for `screen`. Nothing when it does; otherwise a message naming the folder
// and how many of the expected files are missing, with the first few of them.
std::optional<std::string> checkAssetFolder(const std::string& dir, const std::string& screen);

}  // namespace desk
