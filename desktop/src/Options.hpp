#pragma once
// The command line of `picturebook`, shared by the window player and the headless driver.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace desk {

struct Options {
    bool headless = false;
    bool help = false;
    bool listScreens = false;  // --list-screens: print the registered screens and stop
    bool verbose = false;      // --verbose: the app's debug log on the console too
    std::string script;        // --script FILE (headless)
    std::string trace;         // --trace FILE (headless)
    std::string assets;        // --assets DIR|FILE; the generated placeholder pack by default
    // --writable DIR; when absent: the user's data folder in a window, a fresh temporary
    // folder (removed at exit) in headless mode.
    std::optional<std::string> writable;
    std::string adServer;  // --ad-server URL; empty: the ad list is not fetched
    // --size WIDTHxHEIGHT: the surface in pixels (the window's drawable, the offscreen output).
    std::optional<std::pair<int, int>> size;
    bool network = true;              // --network on|off: what isNetWork answers
    std::set<std::string> installed;  // --installed PACKAGE: what isAppInstalled answers yes to
    std::optional<uint64_t> seed;     // --seed N: a repeatable random source
    std::string start;                // --start SCREEN: the class name of the screen opened after the launch
    std::string frameTimes;           // --frame-times FILE (headless): what each frame cost
    // --pace (headless): each simulated frame held to 1/60 s of wall time, as on a device, so
    // the loader threads get the time a device gives them between frames.
    bool pace = false;
    // --renderer sdl|gles: SDL's renderer (the default) or the OpenGL ES 2 backend a device uses.
    enum class Renderer { Sdl, Gles };
    Renderer renderer = Renderer::Sdl;
};

// The pack the build generates, used when --assets is not given.
std::string defaultAssetDir();

// Parses argv. False with a message naming the bad option or value (one line).
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);

// The options.
const char* usage();
// The --help text: the options and the script commands.
std::string helpText();

// Strict number parsing shared with the script reader: the whole text must be the number.
bool parseInt(const std::string& text, long long& out);
bool parseNumber(const std::string& text, double& out);
// WIDTHxHEIGHT in pixels, each side 1 to 16384 (--size, the script's `surface`).
bool parseSize(const std::string& text, std::pair<int, int>& out);

}  // namespace desk
