#pragma once
// The driver's script: one command a line, `#` starts a comment, blank lines are skipped.
// The whole script is read and checked before the first command runs, so a bad line stops the
// run before anything happened.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace desk {

struct Command {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Down,
        Move,
        Up,
        Swipe,
        Back,
        Background,
        Foreground,
        MovieEnd,
        CloseApp,
        CancelClose,
        Network,
        Installed,
        Seed,
        Open,
        Dump,
        Screenshot,
        Monkey,
        Key,
        Surface,
        ContextLoss,
    };
    Kind kind = Kind::Dump;
    int line = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // design-space points, origin bottom left
    long long frames = 0;                   // wait, frames, swipe: whole frames; monkey: events
    long long number = 0;                   // seed, monkey
    bool flag = false;                      // network on, installed yes
    // installed PACKAGE, open SCREEN (its class name), screenshot FILE, dump FILE, key NAME
    std::string text;
    int width = 0, height = 0;  // surface: the new size in pixels
};

struct ScriptError {
    int line = 0;
    std::string message;  // "FILE:LINE: what is wrong"
};

// `isScreen` decides whether `open NAME` names a screen that exists (null: any name); a
// friendly or differently cased name is stored as the screen's class name.
// Answers the commands, or nullopt with `error` set.
std::optional<std::vector<Command>> parseScript(std::istream& in, const std::string& fileName,
                                                bool (*isScreen)(const std::string&), ScriptError& error);

// A command as the script line that parses back to it ("tap 640 384", "open TzMainMenuScene").
std::string scriptLine(const Command& command);

// Every command's usage, one a line, indented, for --help.
std::string scriptCommandsHelp();

// Seconds rounded to whole frames of 1/60 s.
long long secondsToFrames(double seconds);

}  // namespace desk
