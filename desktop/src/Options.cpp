/*
 * Turns the command line into an Options value and holds the help texts. parseOptions starts from
 * defaults, walks the arguments once, converting values through parseInt, parseSize or the screen
 * lookup as it meets them, and then checks the combinations that no single option can judge. A
 * failure comes back as false with one message in `error`; nothing is printed here. The number
 * parsers are strict: the whole text must be the number, and their output is written only on
 * success.
 */
#include "Options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "ScreenNames.hpp"
#include "Script.hpp"

#ifndef PB_DEFAULT_ASSETS
// Used only when the build defines no folder of its own, hence the guard.
#define PB_DEFAULT_ASSETS "assets"
#endif

namespace desk {

std::string defaultAssetDir() {
    return PB_DEFAULT_ASSETS;
}

const char* usage() {
    return "usage: picturebook [options]\n"
           "       picturebook --headless --script FILE --trace FILE [options]\n"
           "\n"
           "  --assets DIR|FILE       asset folder (default: the generated placeholder pack), or a\n"
           "                          zip or APK read under its assets/ folder, as on a device\n"
           "  --writable DIR          app data folder (default: the user's data folder; a fresh\n"
           "                          temporary folder in headless mode)\n"
           "  --ad-server URL         base address of the ad server (default: none, no ad fetch)\n"
           "  --size WIDTHxHEIGHT     surface size in pixels (default 1280x768)\n"
           "  --network on|off        what the host answers to isNetWork (default on)\n"
           "  --installed PACKAGE     a package the host reports as installed (repeatable)\n"
           "  --seed N                seed of the random source (repeatable runs)\n"
           "  --renderer sdl|gles     draw with SDL's renderer (default) or OpenGL ES 2 (in a\n"
           "                          window, or offscreen on EGL in headless mode)\n"
           "  --start SCREEN          open that screen after the launch, skipping the intro\n"
           "                          (page1..page16, main-menu, game-menu, ... or a class name)\n"
           "  --list-screens          print the screens --start and the script's open know\n"
           "  --verbose               the app's debug log on the console too (default: warnings\n"
           "                          and errors only; the trace always has all of it)\n"
           "  --headless              run a script offscreen on simulated time\n"
           "  --script FILE           the script to run (headless)\n"
           "  --trace FILE            where to write the JSON Lines trace (headless)\n"
           "  --frame-times FILE      write each frame's update and draw time as JSON Lines\n"
           "                          (headless; frames are then drawn offscreen)\n"
           "  --pace                  hold each frame to 1/60 s of wall time, as a device\n"
           "                          does (headless)\n"
           "  --help                  this text\n";
}

std::string helpText() {
    // The std::string around usage() is what makes + join text, since two plain char pointers
    // cannot be added.
    return std::string(usage()) +
           "\nscript commands (one a line, # starts a comment; X Y in the 1280 x 768 design space, origin\n"
           "bottom left; see README.md for what each does):\n" +
           scriptCommandsHelp();
}

// Reads a whole decimal number, sign allowed. strtoll would skip leading blanks, so they are
// refused first; trailing characters leave `end` short of the text's end, so "12a" fails at the a.
// errno is cleared beforehand because strtoll sets it on overflow but never resets it.
bool parseInt(const std::string& text, long long& out) {
    // The cast keeps bytes above 127 from reaching isspace as negative values, which would be
    // undefined behaviour.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = value;
    return true;
}

// Works like parseInt, but takes fractions and exponents such as "0.5" or "1e3". strtod also
// accepts "inf" and "nan", which the isfinite test turns away.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Splits at the first x: "1280x768" gives 1280 and 768, while "1280x768x2" leaves "768x2" for the
// height, which parseInt refuses. A missing side is an empty string and fails there too.
bool parseSize(const std::string& text, std::pair<int, int>& out) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
    // A surface needs area; beyond 16384 pixels a side no renderer here can make one.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    out = {int(w), int(h)};
    return true;
}

// On failure `out` may be partly filled, so it is meaningful only after true. A single-valued
// option given twice keeps the last value.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    out = Options{};
    out.assets = defaultAssetDir();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // The text is taken as it stands, even if it starts with dashes.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            // Only sets a flag; parsing goes on, so a bad option later on the line still fails.
            out.help = true;
        } else if (arg == "--list-screens") {
            out.listScreens = true;
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--start") {
            if (!value(v)) return false;
            // An empty class name means no screen matched, so a misspelt name is reported during
            // parsing.
            out.start = screenClassName(v);
            if (out.start.empty()) {
                error = "--start: " + unknownScreenMessage(v);
                return false;
            }
        } else if (arg == "--script") {
            if (!value(out.script)) return false;
        } else if (arg == "--trace") {
            if (!value(out.trace)) return false;
        } else if (arg == "--frame-times") {
            if (!value(out.frameTimes)) return false;
        } else if (arg == "--pace") {
            out.pace = true;
        } else if (arg == "--assets") {
            if (!value(out.assets)) return false;
        } else if (arg == "--writable") {
            if (!value(v)) return false;
            out.writable = v;
        } else if (arg == "--ad-server") {
            if (!value(out.adServer)) return false;
        } else if (arg == "--size") {
            if (!value(v)) return false;
            std::pair<int, int> size;
            if (!parseSize(v, size)) {
                error = "--size wants WIDTHxHEIGHT in pixels (such as 1280x768), not \"" + v + "\"";
                return false;
            }
            out.size = size;
        } else if (arg == "--network") {
            if (!value(v)) return false;
            if (v != "on" && v != "off") {
                error = "--network wants on or off, not \"" + v + "\"";
                return false;
            }
            out.network = v == "on";
        } else if (arg == "--installed") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--installed wants a package name";
                return false;
            }
            out.installed.insert(v);
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            long long seed = 0;
            // Numbers beyond the long long range already fail in parseInt, and negatives fail
            // here, so the cast below keeps the value.
            if (!parseInt(v, seed) || seed < 0) {
                error = "--seed wants a whole number of 0 or more, not \"" + v + "\"";
                return false;
            }
            out.seed = uint64_t(seed);
        } else if (arg == "--renderer") {
            if (!value(v)) return false;
            if (v != "sdl" && v != "gles") {
                error = "--renderer wants sdl or gles, not \"" + v + "\"";
                return false;
            }
            out.renderer = v == "gles" ? Options::Renderer::Gles : Options::Renderer::Sdl;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // The combination checks wait until the loop is done, so options may come in any order. An
    // empty string counts as not given: `--headless --script ""` gets this message too.
    if (out.headless && (out.script.empty() || out.trace.empty())) {
        error = "--headless needs --script FILE and --trace FILE";
        return false;
    }
    if (!out.headless && (!out.script.empty() || !out.trace.empty())) {
        error = "--script and --trace belong to --headless";
        return false;
    }
    if (!out.headless && out.pace) {
        error = "--pace belongs to --headless";
        return false;
    }
    if (!out.headless && !out.frameTimes.empty()) {
        error = "--frame-times belongs to --headless";
        return false;
    }
    if (!out.adServer.empty() && !out.adServer.starts_with("http://") &&
        !out.adServer.starts_with("https://")) {
        error = "--ad-server wants an http:// or https:// address, not \"" + out.adServer + "\"";
        return false;
    }
    while (out.adServer.size() > 1 && out.adServer.back() == '/') out.adServer.pop_back();
    return true;
}

}  // namespace desk
