/*
 * Reads a script into a list of checked Commands, and writes a Command back as text. parseScript
 * takes a line at a time through readLine, drops the comment, splits the rest at white space,
 * looks the first word up in the commands() table and then checks the arguments by kind. The same
 * table feeds the help text, the error messages and scriptLine. A new command therefore needs a
 * table row, a case in parseScript if it has arguments, and a case in scriptLine to write them.
 */
#include "Script.hpp"

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

#include "Options.hpp"
#include "ReaderKeys.hpp"
#include "ScreenNames.hpp"

namespace desk {

// Rounds to the nearest frame, halves away from zero: 0.5 s is 30 frames, 0.02 s is 1.2 and
// becomes 1, and 0.008 s is 0.48 and becomes no frame at all.
long long secondsToFrames(double seconds) {
    return std::llround(seconds * 60.0);
}

namespace {

// In seconds. `wait`, `swipe` and `frames` share this limit, which is 5,184,000 frames.
constexpr double kLongestWait = 24 * 3600.0;
// A script is a hand-written or generated list of commands; anything far larger is not one
// (`--script /dev/zero`), and is refused before it fills the memory.
constexpr size_t kMaxScriptBytes = size_t(16) << 20;
// Counted without the newline, so a line of exactly this length still passes.
constexpr size_t kMaxLineBytes = 4096;
// Words from the script are echoed in messages at most this long.
constexpr size_t kMaxEchoBytes = 64;
// The upper limit for EVENTS of `monkey`; the count is stored in Command::frames.
constexpr long long kMostMonkeyEvents = 1'000'000'000;

// A word as a message quotes it: cut (at a character boundary) when it is long.
std::string quoted(const std::string& word) {
    if (word.size() <= kMaxEchoBytes) return "\"" + word + "\"";
    // In UTF-8 a continuation byte has the top bits 10. If the first byte to be dropped is one,
    // the cut moves back to the start of that character: a two-byte letter at bytes 63 and 64 is
    // left out whole, with the cut at 63.
    size_t cut = kMaxEchoBytes;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return "\"" + word.substr(0, cut) + "...\" (" + std::to_string(word.size()) + " bytes)";
}

// What readLine found. The last two values end the parse, each with its own message.
enum class Read { Line, End, LineTooLong, ScriptTooLarge };

// std::getline with limits: at most kMaxLineBytes a line and kMaxScriptBytes in all.
Read readLine(std::istream& in, std::string& line, size_t& total) {
    line.clear();
    // Bytes are taken straight from the stream buffer, so the limits apply as they arrive and an
    // endless line is never stored whole. This bypasses the stream's own bookkeeping, which is why
    // eofbit is set by hand below.
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            // A last line without a newline still counts as a line; the next call then finds
            // nothing and answers End. An empty line in the middle is a Line, not the End.
            return line.empty() ? Read::End : Read::Line;
        }
        // Newlines count towards the total, which the caller keeps across calls.
        if (++total > kMaxScriptBytes) return Read::ScriptTooLarge;
        if (c == '\n') return Read::Line;
        if (line.size() >= kMaxLineBytes) return Read::LineTooLong;
        line += char(c);
    }
}

// What the parser must know about a command before it looks at the argument values. A command
// accepts from `args` to `args + optional` arguments.
struct Signature {
    Command::Kind kind;
    const char* usage;  // the arguments, as the error message shows them
    int args;
    int optional = 0;  // arguments that may follow
};

// Built at the first call and shared afterwards. The map is ordered by name, so the help and the
// list in the unknown-command message come out sorted. Each kind must have just one row, because
// scriptLine finds the name by searching for the kind.
const std::map<std::string, Signature>& commands() {
    using K = Command::Kind;
    static const std::map<std::string, Signature> table = {
        {"wait", {K::Wait, "wait SECONDS", 1}},
        {"frames", {K::Frames, "frames N", 1}},
        {"tap", {K::Tap, "tap X Y", 2}},
        {"down", {K::Down, "down X Y", 2}},
        {"move", {K::Move, "move X Y", 2}},
        {"up", {K::Up, "up X Y", 2}},
        {"swipe", {K::Swipe, "swipe X1 Y1 X2 Y2 SECONDS", 5}},
        {"back", {K::Back, "back", 0}},
        {"background", {K::Background, "background", 0}},
        {"foreground", {K::Foreground, "foreground", 0}},
        {"movie-end", {K::MovieEnd, "movie-end", 0}},
        {"close-app", {K::CloseApp, "close-app", 0}},
        {"cancel-close", {K::CancelClose, "cancel-close", 0}},
        {"network", {K::Network, "network on|off", 1}},
        {"installed", {K::Installed, "installed PACKAGE yes|no", 2}},
        {"seed", {K::Seed, "seed N", 1}},
        {"open", {K::Open, "open SCREEN", 1}},
        {"dump", {K::Dump, "dump [FILE]", 0, 1}},
        {"key", {K::Key, "key right|left|pagedown|pageup|space|home", 1}},
        {"screenshot", {K::Screenshot, "screenshot FILE", 1}},
        {"monkey", {K::Monkey, "monkey SEED EVENTS", 2}},
        {"surface", {K::Surface, "surface WIDTHxHEIGHT", 1}},
        {"context-loss", {K::ContextLoss, "context-loss", 0}},
    };
    return table;
}

// Splits at runs of white space. There is no quoting, so an argument such as a file name cannot
// contain a space.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The command names, sorted, joined by ", ".
std::string commandNames() {
    std::string out;
    for (const auto& [name, signature] : commands()) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// The case of the extension does not matter: "shot.PNG" passes.
bool endsWithPng(const std::string& file) {
    if (file.size() < 4) return false;
    std::string tail = file.substr(file.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

}  // namespace

// Finds the command's name by its kind, then adds the fields that parseScript filled for that
// kind. Kinds without arguments fall to the default and are written as the name alone.
std::string scriptLine(const Command& c) {
    std::string line;
    for (const auto& [name, signature] : commands())
        if (signature.kind == c.kind) line = name;
    const auto xy = [](double x, double y) { return " " + number(x) + " " + number(y); };
    using K = Command::Kind;
    switch (c.kind) {
        case K::Wait:
            return line + " " + number(double(c.frames) / 60.0);
        case K::Frames:
            return line + " " + std::to_string(c.frames);
        case K::Tap:
        case K::Down:
        case K::Move:
        case K::Up:
            return line + xy(c.x1, c.y1);
        case K::Swipe:
            return line + xy(c.x1, c.y1) + xy(c.x2, c.y2) + " " + number(double(c.frames) / 60.0);
        case K::Network:
            return line + (c.flag ? " on" : " off");
        case K::Installed:
            return line + " " + c.text + (c.flag ? " yes" : " no");
        case K::Seed:
            return line + " " + std::to_string(c.number);
        case K::Open:
        case K::Screenshot:
        case K::Key:
            return line + " " + c.text;
        case K::Dump:
            // FILE is optional here, and an empty text means it was not given.
            return c.text.empty() ? line : line + " " + c.text;
        case K::Monkey:
            return line + " " + std::to_string(c.number) + " " + std::to_string(c.frames);
        case K::Surface:
            return line + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
        default:
            return line;
    }
}

std::string scriptCommandsHelp() {
    std::string out;
    for (const auto& [name, signature] : commands()) out += std::string("  ") + signature.usage + "\n";
    return out;
}

// Stops at the first bad line; the commands read before it are discarded, so the caller gets
// either the whole script or an error.
std::optional<std::vector<Command>> parseScript(std::istream& in, const std::string& fileName,
                                                bool (*isScreen)(const std::string&), ScriptError& error) {
    std::vector<Command> out;
    std::string raw;
    int lineNo = 0;
    // Fills `error` and yields nullopt, so a case can simply `return fail(...)`. The two lambdas
    // below answer bool instead: they call it for the message, and the case then returns nullopt
    // itself.
    auto fail = [&](const std::string& what) {
        error.line = lineNo;
        error.message = fileName + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    size_t total = 0;
    for (;;) {
        const Read read = readLine(in, raw, total);
        if (read == Read::End) break;
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the one an editor shows.
        ++lineNo;
        if (read == Read::LineTooLong)
            return fail("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        if (read == Read::ScriptTooLarge)
            return fail("the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
        // A `#` starts a comment anywhere, even inside a word: "dump a#b" is read as "dump a".
        if (const auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::vector<std::string> w = words(raw);
        if (w.empty()) continue;

        const auto it = commands().find(w[0]);
        if (it == commands().end())
            return fail("unknown command " + quoted(w[0]) + " (commands: " + commandNames() + ")");
        const Signature& signature = it->second;
        const std::string usage = std::string(" (usage: ") + signature.usage + ")";
        const int given = int(w.size()) - 1;
        // The count is checked before any argument is read, so the cases below may index `w` up to
        // the required arguments. For `dump` 0 and 1 are accepted and 2 is refused.
        if (given < signature.args || given > signature.args + signature.optional)
            return fail(
                w[0] + " takes " + std::to_string(signature.args) +
                (signature.optional ? " or " + std::to_string(signature.args + signature.optional) : "") +
                " argument" + (signature.args + signature.optional == 1 ? "" : "s") + ", not " +
                std::to_string(given) + usage);

        Command c;
        c.kind = signature.kind;
        c.line = lineNo;
        // Inside this function the name hides the formatting number() above. `what` is the
        // argument's name as the usage text shows it.
        auto number = [&](size_t i, double& v, const char* what) {
            if (parseNumber(w[i], v)) return true;
            fail(std::string(what) + " " + quoted(w[i]) + " is not a number" + usage);
            return false;
        };
        // The range is checked on the seconds, before rounding: -0.001 is refused although it
        // would round to 0 frames, and a huge value never reaches the conversion to an integer.
        auto seconds = [&](size_t i, long long& framesOut) {
            double s = 0;
            if (!number(i, s, "SECONDS")) return false;
            if (s < 0) {
                fail("SECONDS " + quoted(w[i]) + " is negative" + usage);
                return false;
            }
            if (s > kLongestWait) {
                fail("SECONDS " + quoted(w[i]) + " is more than a simulated day" + usage);
                return false;
            }
            framesOut = secondsToFrames(s);
            return true;
        };
        using K = Command::Kind;
        switch (signature.kind) {
            case K::Wait:
                if (!seconds(1, c.frames)) return std::nullopt;
                break;
            case K::Frames:
                if (!parseInt(w[1], c.frames) || c.frames < 0)
                    return fail("N " + quoted(w[1]) + " is not a whole number of 0 or more" + usage);
                // The same limit as for SECONDS, compared in frames.
                if (c.frames > secondsToFrames(kLongestWait))
                    return fail("N " + quoted(w[1]) + " is more than a simulated day" + usage);
                break;
            case K::Tap:
            case K::Down:
            case K::Move:
            case K::Up:
                if (!number(1, c.x1, "X") || !number(2, c.y1, "Y")) return std::nullopt;
                break;
            case K::Swipe:
                if (!number(1, c.x1, "X1") || !number(2, c.y1, "Y1") || !number(3, c.x2, "X2") ||
                    !number(4, c.y2, "Y2") || !seconds(5, c.frames))
                    return std::nullopt;
                break;
            case K::Network:
                if (w[1] != "on" && w[1] != "off")
                    return fail("network wants on or off, not " + quoted(w[1]));
                c.flag = w[1] == "on";
                break;
            case K::Installed:
                if (w[2] != "yes" && w[2] != "no")
                    return fail("installed wants yes or no after the package, not " + quoted(w[2]));
                c.text = w[1];
                c.flag = w[2] == "yes";
                break;
            case K::Seed:
                if (!parseInt(w[1], c.number) || c.number < 0)
                    return fail("N " + quoted(w[1]) + " is not a whole number of 0 or more" + usage);
                break;
            case K::Open:
                // The check sees the name as typed, so `isScreen` has to accept friendly names
                // itself if scripts are to use them.
                if (isScreen && !isScreen(w[1])) return fail(unknownScreenMessage(w[1]));
                c.text = screenClassName(w[1]);
                // A name that no registered screen answers to gets this far when `isScreen` is
                // null; it is then kept as typed.
                if (c.text.empty()) c.text = w[1];
                break;
            case K::Dump:
                if (given == 1) c.text = w[1];
                break;
            case K::Key:
                // Only checks the name. The word itself is stored, so scriptLine can write back
                // the same one: "space" does not turn into "right".
                if (!readerKeyNamed(w[1]))
                    return fail("key wants right, left, pagedown, pageup, space or home, not " +
                                quoted(w[1]));
                c.text = w[1];
                break;
            case K::Screenshot:
                // Screenshots are PNG files; another name would hide what the file holds.
                if (!endsWithPng(w[1]))
                    return fail("screenshot writes PNG: FILE " + quoted(w[1]) + " must end in .png" + usage);
                c.text = w[1];
                break;
            case K::Monkey:
                // The seed goes into `number` and the event count into `frames`; scriptLine reads
                // them back from the same fields.
                if (!parseInt(w[1], c.number) || c.number < 0)
                    return fail("SEED " + quoted(w[1]) + " is not a whole number of 0 or more" + usage);
                if (!parseInt(w[2], c.frames) || c.frames < 0 || c.frames > kMostMonkeyEvents)
                    return fail("EVENTS " + quoted(w[2]) + " is not a whole number from 0 to " +
                                std::to_string(kMostMonkeyEvents) + usage);
                break;
            case K::Surface: {
                std::pair<int, int> size;
                if (!parseSize(w[1], size))
                    return fail(
                        "surface wants WIDTHxHEIGHT in pixels from 1 to 16384 (such as 768x1280), not " +
                        quoted(w[1]) + usage);
                c.width = size.first;
                c.height = size.second;
                break;
            }
            // Kinds without arguments: the count check above has already refused extra words.
            default:
                break;
        }
        out.push_back(std::move(c));
    }
    if (in.bad()) return fail("cannot read the script");
    return out;
}

}  // namespace desk
