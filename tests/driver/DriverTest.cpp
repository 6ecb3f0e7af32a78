// The headless driver end to end: scripts run on simulated time against the real app and the
// placeholder pack; the trace is read back as JSON.
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Headless.hpp"
#include "Options.hpp"
#include "ScreenNames.hpp"
#include "ScreenRegistry.hpp"
#include "Script.hpp"
#include "engine/resources/Texture.hpp"
#include "support/EngineFixture.hpp"

using namespace desk;

namespace {

// What one run leaves behind: the exit status, the messages for the user and the trace as parsed
// JSON lines. It is a full copy, since a second run in the same test uses the same trace path.
struct Outcome {
    // Stays -1 until the driver has returned, a value that is none of the expected exit statuses.
    int status = -1;
    std::string messages;
    std::vector<Json::Value> lines;

    // Lines of one kind whose fields include every (key, text) given.
    std::vector<Json::Value> find(
        const std::string& ev, std::initializer_list<std::pair<const char*, const char*>> fields = {}) const {
        std::vector<Json::Value> out;
        for (const auto& line : lines) {
            if (line["ev"].asString() != ev) continue;
            bool all = true;
            // A field that is absent or not a string counts as no match, so numbers such as "type"
            // or "frame" cannot be searched for here; the tests read them from the lines found.
            for (const auto& [k, v] : fields) all = all && line[k].isString() && line[k].asString() == v;
            if (all) out.push_back(line);
        }
        return out;
    }
    bool has(const std::string& ev,
             std::initializer_list<std::pair<const char*, const char*>> fields = {}) const {
        return !find(ev, fields).empty();
    }
};

class Driver : public ::testing::Test {
  protected:
    // Runs a script in this process the way the command line would: it writes the script to the
    // temporary folder, sends the arguments through parseOptions, runs the driver and reads the
    // trace back. It reports a bad option or a trace line that is not JSON as a failure but still
    // returns, so each test checks the status itself.
    Outcome run(const std::string& script, std::vector<std::string> extra = {}) {
        const std::string scriptFile = dir_.path() + "script.txt";
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the driver opens the file.
        std::ofstream(scriptFile) << script;
        std::vector<std::string> args = {"picturebook", "--headless", "--script", scriptFile,
                                         "--trace",     trace(),      "--assets", pbtest::assetDir()};
        // Extra options come after the defaults, and tests rely on the later one winning: a second
        // --assets replaces the folder given above.
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers refer to the strings in args, so args must be complete by now and stay
        // unchanged until the options are parsed.
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        Options options;
        std::string error;
        EXPECT_TRUE(parseOptions(int(argv.size()), argv.data(), options, error)) << error;
        std::ostringstream messages;
        Outcome r;
        r.status = runHeadless(options, messages);
        r.messages = messages.str();
        std::ifstream in(trace());
        std::string line;
        Json::CharReaderBuilder builder;
        // The trace holds one JSON object per line, so each line is parsed as a document of its
        // own.
        while (std::getline(in, line)) {
            Json::Value v;
            std::string parseError;
            std::istringstream s(line);
            EXPECT_TRUE(Json::parseFromStream(builder, s, &v, &parseError)) << parseError << ": " << line;
            r.lines.push_back(v);
        }
        return r;
    }
    std::string trace() const { return dir_.path() + "trace.jsonl"; }
    std::string path(const std::string& name) const { return dir_.path() + name; }

    pbtest::TempDir dir_;
};

// The main menu's buttons (design space): the games picture and the more button.
constexpr const char* kStartToMenu = "movie-end\nframes 1\n";

TEST_F(Driver, StampsEveryLineAndStartsTheAppAsTheRendererEntryDoes) {
    const Outcome r = run("wait 0.5\nmovie-end\nwait 0.25\n");
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    ASSERT_FALSE(r.lines.empty());
    for (const auto& line : r.lines) {
        ASSERT_TRUE(line["t"].isNumeric() && line["frame"].isIntegral() && line["ev"].isString()) << line;
        // Time is simulated: the stamp is the frame number over 60, however long the run really
        // takes.
        EXPECT_NEAR(line["t"].asDouble(), line["frame"].asInt() / 60.0, 1e-6);
    }
    // The launch happens at the surface's first call, before any frame.
    const auto begin = r.find("analytics", {{"text", "TzMainMenuScene"}});
    ASSERT_FALSE(begin.empty());
    EXPECT_EQ(begin[0]["frame"].asInt(), 0);
    EXPECT_EQ(begin[0]["type"].asInt(), 1);
    const auto movie = r.find("host", {{"method", "sendMSG_PlayVedio"}});
    ASSERT_EQ(movie.size(), 1u);
    EXPECT_TRUE(movie[0]["args"].isArray() && movie[0]["args"].empty());
    // wait 0.5 is 30 frames; the movie's end shows the menu in the next one.
    const auto scene = r.find("scene", {{"op", "run"}, {"layer", "TzMainMenuScene"}, {"transition", "none"}});
    ASSERT_EQ(scene.size(), 1u);
    // 0.5 s x 60 = 30 frames of waiting, and the menu enters in the next one, number 31.
    EXPECT_EQ(scene[0]["frame"].asInt(), 31);
    EXPECT_TRUE(r.has("music", {{"op", "play"}, {"file", "bgmusic4.mp3"}}));
    EXPECT_TRUE(r.has("log"));
    // Leaving destroys the scene while the trace still listens.
    EXPECT_EQ(r.lines.back()["ev"].asString(), "analytics");
    EXPECT_EQ(r.lines.back()["type"].asInt(), 2);
    // 30 frames and then 15 for the last 0.25 s, so leaving is traced at frame 45.
    EXPECT_EQ(r.lines.back()["frame"].asInt(), 45);
}

TEST_F(Driver, TouchesLandOnTheDesignSpacePoint) {
    // A tap on the games picture; a swipe that starts on the more button; down, move and up
    // on the parents' button once the game menu shows instead.
    const Outcome r = run(std::string(kStartToMenu) +
                          "swipe 768 89 900 300 0.2\n"
                          "tap 1036 490\n"
                          "wait 0.5\n"
                          "down 100 100\nmove 200 200\nup 200 200\n");
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    EXPECT_TRUE(r.has("analytics", {{"text", "mainPage-ClickMoreMenu"}}));
    EXPECT_TRUE(r.has("host", {{"method", "sendMSG_toNetRuzador"}}));
    EXPECT_TRUE(r.has("analytics", {{"text", "mainPage-ClickGameMenu"}}));
    EXPECT_TRUE(r.has("effect", {{"op", "play"}, {"file", "pubclick.mp3"}}));
    EXPECT_TRUE(r.has("scene", {{"op", "replace"}, {"layer", "TzGameMenuScene"}}));
    // An up without a known down would leave this log line, so its absence covers the tap and the
    // swipe as well as the drag spelled out in three commands.
    EXPECT_FALSE(r.has("log", {{"text", "glue: end of unknown touch 0, ignored"}}))
        << "every up matched a down";
}

// One long script that touches each kind of host answer, with the three start options given as
// well. The checks below follow the script's order; the last ones show that closing the app ends
// the run early.
TEST_F(Driver, HostAnswersLifecycleAndScreens) {
    const Outcome r = run(std::string(kStartToMenu) +
                              "background\nframes 2\nforeground\n"
                              "back\ncancel-close\nframes 1\n"
                              "network off\ninstalled com.example.app yes\nseed 7\n"
                              "open TzGameMenuScene\nframes 2\ndump\n"
                              "screenshot " +
                              path("shot.png") +
                              "\n"
                              "close-app\nframes 1\nwait 5\n",
                          {"--seed", "3", "--network", "on", "--installed", "com.example.other"});
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    EXPECT_TRUE(r.has("music", {{"op", "pause"}}));
    EXPECT_TRUE(r.has("effect", {{"op", "stopAll"}}));
    EXPECT_TRUE(r.has("music", {{"op", "resume"}}));
    EXPECT_TRUE(r.has("host", {{"method", "sendMSG_ColoseAPPDialog"}}));
    // The director stops with the background and starts again with the foreground: the menu
    // shows at frame 1, the background comes after it and the foreground two frames later.
    const auto paused = r.find("director", {{"op", "pause"}});
    const auto resumed = r.find("director", {{"op", "resume"}});
    ASSERT_FALSE(paused.empty());
    ASSERT_FALSE(resumed.empty());
    // The menu shows in frame 1 and the background command adds no frame of its own.
    EXPECT_EQ(paused[0]["frame"].asInt(), 1);
    // "frames 2" lies between the two commands: 1 + 2 = 3.
    EXPECT_EQ(resumed[0]["frame"].asInt(), 3);

    const auto trees = r.find("tree");
    ASSERT_EQ(trees.size(), 1u);
    const Json::Value& root = trees[0]["root"];
    EXPECT_EQ(root["type"].asString(), "Scene");
    ASSERT_TRUE(root["children"].isArray() && !root["children"].empty());
    const Json::Value& layer = root["children"][0];
    EXPECT_EQ(layer["type"].asString(), "TzGameMenuScene");
    // Anything that reads the dump may count on these fields being there, even where a node has
    // nothing special to say.
    for (const char* field : {"type", "tag", "z", "x", "y", "ax", "ay", "sx", "sy", "rot", "opacity",
                              "visible", "flipX", "w", "h", "image", "text", "actions", "children"})
        EXPECT_TRUE(layer.isMember(field)) << field;
    EXPECT_EQ(layer["w"].asDouble(), 1280);

    // The pointer from c_str() lives until the end of this statement, which is as long as find
    // needs it.
    const auto shots = r.find("screenshot", {{"file", path("shot.png").c_str()}});
    ASSERT_EQ(shots.size(), 1u);
    // Read back from disk, so the file has to be a picture that loads and not just a line in the
    // trace.
    const eng::Image shot = eng::loadImageFile(path("shot.png"));
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 768);

    // The app closes on the next frame; the rest of the script is skipped with a note.
    EXPECT_NE(r.messages.find("the app has closed"), std::string::npos) << r.messages;
    // "wait 5" alone would take 300 frames, so a last frame below that shows it was cut short.
    EXPECT_LT(r.lines.back()["frame"].asInt(), 300);
}

TEST_F(Driver, AGameFrameFreezesAndThawsTheDirector) {
    // The screen can be left out of a build; the test is then skipped instead of failing.
    if (!ScreenRegistry::has("TzMooncake")) GTEST_SKIP() << "the feeding game is not built";
    // The back key opens the pause panel; once it has dropped in the game freezes. The
    // continue button (768, 384) thaws it.
    const Outcome r = run("open TzMooncake\nwait 1\nback\nwait 2\ntap 768 384\nwait 0.5\n");
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    // Pairs of change and frame, so that the order and the timing of the two changes can be
    // checked together.
    std::vector<std::pair<std::string, int>> ops;
    for (const auto& line : r.find("director"))
        ops.emplace_back(line["op"].asString(), line["frame"].asInt());
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].first, "pause");
    EXPECT_EQ(ops[1].first, "resume");
    // The back key comes after frame 60; the panel falls 0.65 s and waits 0.5 s more.
    EXPECT_NEAR(ops[0].second, 60 + 69, 2);
    // 60 frames for "wait 1" and 120 for "wait 2"; the tap is handled in the one after. This is
    // exact, since it depends on the script alone.
    EXPECT_EQ(ops[1].second, 60 + 120 + 1) << "the tap's frame";
}

TEST_F(Driver, AdServerOptionReachesTheLaunch) {
    // Nothing listens on the discard port. The fetch runs on the ad service's own threads in
    // real time while the script's frames are simulated, so whether its request is traced
    // before the run ends depends on the machine; when it is, it names the configured server.
    const Outcome r = run("wait 2\n", {"--ad-server", "http://127.0.0.1:9"});
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    const char* kSkipped = "ads: no ad server configured, the ad list is not fetched";
    // The skip message is the dependable sign: it is absent with the option set, and the second
    // run shows that it does appear without it.
    EXPECT_FALSE(r.has("log", {{"text", kSkipped}}));
    EXPECT_TRUE(run("wait 0.1\n").has("log", {{"text", kSkipped}}))
        << "without the option the fetch is skipped";
    // This loop may well run zero times, as the fetch races the end of the run; it checks the
    // request only where there is one.
    for (const auto& request : r.find("http")) {
        EXPECT_EQ(request["method"].asString(), "POST");
        EXPECT_EQ(request["url"].asString(), "http://127.0.0.1:9/api/app/resourcelist_ng.json?");
    }
}

// 640x384 is half the design size on both axes; the picture takes the size of the surface, not of
// the design space.
TEST_F(Driver, ScreenshotFollowsTheSizeOption) {
    const Outcome r =
        run(std::string(kStartToMenu) + "screenshot " + path("small.png") + "\n", {"--size", "640x384"});
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    const eng::Image shot = eng::loadImageFile(path("small.png"));
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 384);
}

// The host's surface turned and its GL context lost mid-run, with either renderer: the output
// takes the new size, touches land on the design-space point of the new surface, and after a
// lost context every picture is back (the same frame drawn before and after the loss is the
// same picture) while the app goes on where it was.
TEST_F(Driver, TheSurfaceTurnsAndTheGraphicsContextIsLostMidRun) {
    for (const char* renderer : {"sdl", "gles"}) {
        SCOPED_TRACE(renderer);
        const std::string script =
            std::string(kStartToMenu) + "surface 768x1280\nwait 1\ntap 376 435\nwait 2\n" + "screenshot " +
            path("before.png") + "\ncontext-loss\nscreenshot " + path("after.png") + "\nwait 1\ndump\n";
        const Outcome r = run(script, {"--renderer", renderer});
        ASSERT_EQ(r.status, kExitOk) << r.messages;
        EXPECT_TRUE(r.has("scene", {{"layer", "YStoy_one"}})) << "the story button under the turned surface";
        const auto trees = r.find("tree");
        ASSERT_EQ(trees.size(), 1u);
        EXPECT_EQ(trees[0]["root"]["children"][0]["type"].asString(), "YStoy_one");
        const eng::Image before = eng::loadImageFile(path("before.png"));
        const eng::Image after = eng::loadImageFile(path("after.png"));
        EXPECT_EQ(before.width, 768);
        EXPECT_EQ(before.height, 1280);
        EXPECT_TRUE(before.rgba == after.rgba) << "the frame after the loss lacks pictures";
    }
}

// Every frame's cost as one JSON line: the launch as frame 0, then each simulated frame in
// order, drawn offscreen, with its time stamp; the trace stays as it is without the option.
TEST_F(Driver, FrameTimesHaveOneLinePerFrame) {
    const std::string times = path("times.jsonl");
    const Outcome r = run(std::string(kStartToMenu) + "tap 1036 490\nwait 0.5\n", {"--frame-times", times});
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    std::ifstream in(times);
    std::string text;
    std::vector<Json::Value> lines;
    Json::CharReaderBuilder builder;
    while (std::getline(in, text)) {
        Json::Value v;
        std::istringstream s(text);
        ASSERT_TRUE(Json::parseFromStream(builder, s, &v, nullptr)) << text;
        lines.push_back(v);
    }
    ASSERT_EQ(lines.size(), 1u + 1 + 1 + 30) << "the launch, movie-end's frame, the tap's, wait 0.5";
    for (size_t i = 0; i < lines.size(); ++i) {
        const Json::Value& line = lines[i];
        EXPECT_EQ(line.getMemberNames(),
                  (i == 0 ? std::vector<std::string>{"frame", "t", "update_us"}
                          : std::vector<std::string>{"draw_us", "frame", "t", "update_us"}))
            << line;
        EXPECT_EQ(line["frame"].asUInt(), i);
        EXPECT_NEAR(line["t"].asDouble(), double(i) / 60.0, 1e-6);
        EXPECT_GT(line["update_us"].asDouble(), 0.0) << line;
        if (i > 0) {
            EXPECT_GT(line["draw_us"].asDouble(), 0.0) << line;
        }
    }
    // The launch builds the menu: by far dearer than a steady frame of it.
    EXPECT_GT(lines[0]["update_us"].asDouble(), lines.back()["update_us"].asDouble());
    EXPECT_TRUE(r.has("scene", {{"op", "replace"}, {"layer", "TzGameMenuScene"}}));

    Options options;
    std::string error;
    const char* windowed[] = {"picturebook", "--frame-times", "x.jsonl"};
    EXPECT_FALSE(parseOptions(3, windowed, options, error));
    EXPECT_EQ(error, "--frame-times belongs to --headless");
}

// Pacing holds frames to the wall clock and changes nothing of what the run does: the same
// trace, frame for frame, as the same script unpaced.
TEST_F(Driver, APacedRunTracesWhatAnUnpacedOneDoes) {
    const std::string script = std::string(kStartToMenu) + "tap 1036 490\nwait 0.3\ndump\n";
    const Outcome plain = run(script, {"--seed", "7"});
    const Outcome paced = run(script, {"--seed", "7", "--pace"});
    ASSERT_EQ(plain.status, kExitOk) << plain.messages;
    ASSERT_EQ(paced.status, kExitOk) << paced.messages;
    auto withoutTimes = [](std::vector<Json::Value> lines) {
        for (auto& line : lines) line.removeMember("ms");  // wall-clock fields, where a line has one
        return lines;
    };
    EXPECT_EQ(withoutTimes(paced.lines), withoutTimes(plain.lines));

    Options options;
    std::string error;
    const char* windowed[] = {"picturebook", "--pace"};
    EXPECT_FALSE(parseOptions(2, windowed, options, error));
    EXPECT_EQ(error, "--pace belongs to --headless");
}

// A bad script stops before anything runs, with a message naming the line, and status 2.
struct BadScript {
    const char* name;
    const char* script;
    // Counted from 1, with comments and blank lines included.
    int line;
    // A part of the message and not all of it, so the wording around it may change.
    const char* says;
};

// Makes a failing case print its name instead of the bytes of the struct.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.name;
}

// Driver is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DriverScriptError : public Driver, public ::testing::WithParamInterface<BadScript> {};

TEST_P(DriverScriptError, StopsWithStatusTwoNamingTheLine) {
    const Outcome r = run(GetParam().script);
    EXPECT_EQ(r.status, kExitScript);
    // The message starts with file and line, such as "script.txt:4: ".
    const std::string where = "script.txt:" + std::to_string(GetParam().line) + ": ";
    EXPECT_NE(r.messages.find(where), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find(GetParam().says), std::string::npos) << r.messages;
    // An empty trace shows that the script is checked as a whole before the app starts: the
    // "movie-end" ahead of a bad line is not carried out either.
    EXPECT_TRUE(r.lines.empty()) << "nothing ran";
}

// These strings live at namespace scope because BadScript keeps bare pointers into them, and the
// pointers must be valid for as long as the tests run. They stand above the table so that they are
// initialised before it.
const std::string kLongWord(3000, 'j');
const std::string kLongCommand = "movie-end\n" + kLongWord + "\n";
// The word of 3000 bytes fits within the line limit, so it gets as far as the command check. There
// the message quotes its first 64 characters and gives the full length.
const std::string kLongWordCut = "unknown command \"" + kLongWord.substr(0, 64) + "...\" (3000 bytes)";
// 6 + 5000 characters is above the limit of 4096, so the line is refused for its length before its
// numbers matter.
const std::string kLongLine = "tap 1 " + std::string(5000, '2') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Driver, DriverScriptError,
    ::testing::Values(
        BadScript{"UnknownCommand", "# start\nmovie-end\n\njump 3\n", 4,
                  "unknown command \"jump\" (commands: back, background, cancel-close, close-app, "
                  "context-loss, down,"},
        BadScript{"MissingArgument", "tap 100\n", 1, "tap takes 2 arguments"},
        BadScript{"NotANumber", "wait 1\nwait soon\n", 2, "\"soon\" is not a number"},
        BadScript{"NegativeWait", "wait -1\n", 1, "negative"},
        BadScript{"EndlessSwipe", "swipe 0 0 1 1 1e300\n", 1, "more than a simulated day"},
        BadScript{"FractionalFrames", "frames 2.5\n", 1, "not a whole number"},
        BadScript{"BadSwitch", "network maybe\n", 1, "on or off"},
        BadScript{"BadAnswer", "installed com.x perhaps\n", 1, "yes or no"},
        BadScript{"UnknownScreen", "open NoSuchScene\n", 1, "no screen is called \"NoSuchScene\" (screens: "},
        BadScript{"ScreenshotNotPng", "screenshot out.jpg\n", 1, "FILE \"out.jpg\" must end in .png"},
        BadScript{"ScreenshotWithoutExtension", "screenshot png\n", 1, "FILE \"png\" must end in .png"},
        BadScript{"MonkeyWithoutEvents", "monkey 1\n", 1, "monkey takes 2 arguments"},
        BadScript{"MonkeyNegativeSeed", "monkey -1 10\n", 1, "SEED \"-1\" is not a whole number"},
        BadScript{"MonkeyEndlessEvents", "monkey 1 1e12\n", 1, "EVENTS \"1e12\" is not a whole number"},
        BadScript{"SurfaceWithoutArea", "surface 0x768\n", 1,
                  "surface wants WIDTHxHEIGHT in pixels from 1 to 16384"},
        BadScript{"SurfaceNotASize", "surface 1280*768\n", 1, "not \"1280*768\""},
        BadScript{"ContextLossTakesNothing", "context-loss now\n", 1, "context-loss takes 0 arguments"},
        BadScript{"LongUnknownCommandIsCut", kLongCommand.c_str(), 2, kLongWordCut.c_str()},
        BadScript{"LineLongerThanALineMayBe", kLongLine.c_str(), 1, "the line is longer than 4096 bytes"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// No "movie-end" is needed here: the named screen is run in the first frame, and it is the only
// scene of the run.
TEST_F(Driver, StartOpensTheScreenInsteadOfTheMenu) {
    const Outcome r = run("frames 1\ndump\n", {"--start", "TzParentReadScene"});
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    const auto scenes = r.find("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["op"].asString(), "run");
    EXPECT_EQ(scenes[0]["layer"].asString(), "TzParentReadScene");
    EXPECT_EQ(scenes[0]["frame"].asInt(), 1);
    const auto trees = r.find("tree");
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(trees[0]["root"]["children"][0]["type"].asString(), "TzParentReadScene");
}

// An asset folder that cannot serve the first screen stops the run before it starts.
TEST_F(Driver, AnAssetFolderWithoutTheFirstScreensPicturesIsAnError) {
    const std::string empty = path("empty-pack");
    std::filesystem::create_directories(empty);
    // Gets one of the four pictures the menu needs, so the message must count 3 missing of 4; the
    // empty folder must count 4 of 4.
    std::filesystem::create_directories(path("half-pack"));
    std::filesystem::copy_file(pbtest::assetDir() + "/main_bj.png", path("half-pack/main_bj.png"));
    struct Case {
        std::string folder;
        const char* says;
    };
    for (const Case& c : {Case{path("no-such-pack"), "\" does not exist"},
                          Case{empty, "\" lacks 4 of the 4 picture files the first screen (TzMainMenuScene)"},
                          Case{path("half-pack"), "\" lacks 3 of the 4 picture files"}}) {
        // The folder here comes after the fixture's own --assets and takes its place.
        const Outcome r = run("wait 1\n", {"--assets", c.folder});
        EXPECT_EQ(r.status, kExitScript) << c.folder;
        EXPECT_NE(r.messages.find("the asset folder \"" + c.folder + c.says), std::string::npos)
            << r.messages;
        EXPECT_TRUE(r.lines.empty()) << "nothing ran";
    }
    // The first screen is the one --start names: the parents' guide needs its own pictures.
    const Outcome guide = run("wait 1\n", {"--assets", path("half-pack"), "--start", "TzParentReadScene"});
    EXPECT_NE(guide.messages.find("the first screen (TzParentReadScene) needs: y1homg.png, Parentsead.png"),
              std::string::npos)
        << guide.messages;
}

// The binary itself: exit statuses and messages as a shell sees them.
std::pair<int, std::string> shell(const std::string& command) {
    std::string output;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    // pclose waits for the process to end; the exit code may be taken from its result only when
    // WIFEXITED says that the process ended by itself.
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(Driver, BinaryExitsWithTwoOnAScriptErrorAndOnABadOption) {
    const std::string script = path("bad.txt");
    std::ofstream(script) << "movie-end\nfly away\n";
    // PB_PICTUREBOOK is the path of the built binary. Going through it checks what the in-process
    // runs leave out: the real exit status and the printed messages.
    const auto [status, output] =
        shell(std::string(PB_PICTUREBOOK) + " --headless --script " + script + " --trace " + path("t.jsonl"));
    EXPECT_EQ(status, 2);
    EXPECT_NE(output.find("bad.txt:2: unknown command \"fly\""), std::string::npos) << output;

    // Without --headless this would open a window; the bad option stops it first.
    const auto [optionStatus, optionOutput] = shell(std::string(PB_PICTUREBOOK) + " --size big");
    EXPECT_EQ(optionStatus, 2);
    EXPECT_NE(optionOutput.find("--size"), std::string::npos) << optionOutput;

    // The window refuses an asset folder that cannot serve the first screen before it opens.
    const auto [assetStatus, assetOutput] = shell(std::string(PB_PICTUREBOOK) + " --assets " +
                                                  path("no-such-pack") + " --writable " + path("data"));
    EXPECT_EQ(assetStatus, 2);
    EXPECT_NE(assetOutput.find("the asset folder \"" + path("no-such-pack") + "\" does not exist"),
              std::string::npos)
        << assetOutput;
}

// What the player maps: neither the sound library, nor the HTTP one, nor the archive reader (and
// the libcrypto behind it), nor SDL2_ttf, in a run that plays no sound, sends nothing and reads
// a folder. Each pulls in libraries of its own, which every start would spend milliseconds
// mapping; they are opened when first needed. (glibc's loader lists what it maps with
// LD_DEBUG=files.)
TEST_F(Driver, BinaryRunsWithoutMappingTheLibrariesItDoesNotUse) {
    const std::string script = path("short.txt");
    std::ofstream(script) << "movie-end\nframes 2\n";
    const auto [status, output] =
        shell("LD_DEBUG=files " + std::string(PB_PICTUREBOOK) + " --headless --script " + script +
              " --trace " + path("t.jsonl") + " --assets " + pbtest::assetDir());
    EXPECT_EQ(status, 0) << output;
    if (output.find("file=libSDL2-2.0") == std::string::npos)
        GTEST_SKIP() << "this C library does not list what it loads";
    for (const char* library : {"file=libSDL2_mixer", "file=libSDL2_ttf", "file=libharfbuzz", "file=libcurl",
                                "file=libzip", "file=libcrypto"})
        EXPECT_EQ(output.find(library), std::string::npos) << library;
}

TEST_F(Driver, BinaryListsTheScreensAndTheScriptCommands) {
    // Reading order, each screen's class name first, then its friendly name and what it is.
    const auto [status, output] = shell(std::string(PB_PICTUREBOOK) + " --list-screens");
    EXPECT_EQ(status, 0);
    std::vector<std::string> classes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) classes.push_back(line.substr(0, line.find(' ')));
    std::vector<std::string> registered = ScreenRegistry::names(), listed = classes;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, registered) << output;
    ASSERT_GE(classes.size(), 17u);
    EXPECT_EQ(classes[0], "TzMainMenuScene");
    EXPECT_EQ(classes[1], "YStoy_one");
    EXPECT_EQ(classes[8], "YStoy_eight");
    EXPECT_EQ(classes[16], "YStoy_sixteen");
    EXPECT_NE(output.find("YStoy_one          page1           story page 1"), std::string::npos) << output;

    const auto [helpStatus, help] = shell(std::string(PB_PICTUREBOOK) + " --help");
    EXPECT_EQ(helpStatus, 0);
    for (const char* line :
         {"--start SCREEN", "--list-screens", "--verbose", "  swipe X1 Y1 X2 Y2 SECONDS\n",
          "  screenshot FILE\n", "  open SCREEN\n", "  dump [FILE]\n", "  key right|left|"})
        EXPECT_NE(help.find(line), std::string::npos) << line << " in\n" << help;

    // An error is one line and a pointer to --help, not the whole usage.
    const auto [startStatus, start] = shell(std::string(PB_PICTUREBOOK) + " --start TzNoSuchScene");
    EXPECT_EQ(startStatus, 2);
    EXPECT_EQ(
        start,
        "picturebook: --start: no screen is called \"TzNoSuchScene\" (screens: main-menu, page1, page2, "
        "page3, page4, page5, page6, page7, page8, page9, page10, page11, page12, page13, page14, page15, "
        "page16, game-menu, feeding-game, card-game, word-cake-game, parents-guide, or their class names: "
        "--list-screens)\n(picturebook --help lists the options)\n");
    const auto [nearStatus, nearMiss] = shell(std::string(PB_PICTUREBOOK) + " --start ystoy_onee");
    EXPECT_EQ(nearStatus, 2);
    EXPECT_EQ(nearMiss,
              "picturebook: --start: no screen is called \"ystoy_onee\"; did you mean YStoy_one?\n"
              "(picturebook --help lists the options)\n");
}

// Friendly names, class names in any case, and a suggestion for a near miss.
TEST(ScreenNames, FriendlyAndClassNamesInAnyCaseNameTheScreens) {
    struct Case {
        const char* given;
        const char* className;  // "" when it names none
        const char* suggestion;
    };
    for (const Case& c :
         {Case{"page1", "YStoy_one", ""}, Case{"page16", "YStoy_sixteen", ""},
          Case{"PAGE7", "YStoy_seven", ""}, Case{"ystoy_one", "YStoy_one", ""},
          Case{"YStoy_twelve", "YStoy_twelve", ""}, Case{"main-menu", "TzMainMenuScene", ""},
          Case{"tzmainmenuscene", "TzMainMenuScene", ""}, Case{"game-menu", "TzGameMenuScene", ""},
          Case{"parents-guide", "TzParentReadScene", ""}, Case{"feeding-game", "TzMooncake", ""},
          Case{"card-game", "TzCardScene", ""}, Case{"word-cake-game", "MooncakeLayer", ""},
          Case{"page 7", "", "page7"}, Case{"YStoy_sevem", "", "YStoy_seven"},
          Case{"parent-guide", "", "parents-guide"}, Case{"jump", "", ""}, Case{"", "", ""}}) {
        EXPECT_EQ(screenClassName(c.given), c.className) << c.given;
        if (!*c.className) {
            EXPECT_EQ(closestScreenName(c.given), c.suggestion) << c.given;
        }
    }
}

std::vector<std::string> appLines(const Outcome& r);

// Scripts that the app used to drop silently or that misled: an `open` the app cannot take in
// its frame waits for the frame in which it can (a "wait" line says so); a command the app
// would ignore stops the script with status 2 and the line.
struct Misleading {
    const char* name;
    const char* script;
    int status;
    const char* says;      // in the messages; "" for none
    const char* shown;     // the screen the last dump shows; "" when no dump is expected
    const char* waitsFor;  // the reason of the one "wait" line; "" for none
};

void PrintTo(const Misleading& c, std::ostream* os) {
    *os << c.name;
}

class DriverMisleading : public Driver, public ::testing::WithParamInterface<Misleading> {};

TEST_P(DriverMisleading, RunsOrStopsButNeverDropsACommand) {
    const Misleading& c = GetParam();
    const Outcome r = run(c.script);
    EXPECT_EQ(r.status, c.status) << r.messages;
    if (*c.says) {
        EXPECT_NE(r.messages.find(c.says), std::string::npos) << r.messages;
    } else {
        EXPECT_EQ(r.messages, "");
    }
    const auto trees = r.find("tree");
    if (*c.shown) {
        ASSERT_FALSE(trees.empty());
        EXPECT_EQ(trees.back()["root"]["children"][0]["type"].asString(), c.shown);
    }
    const auto waits = r.find("wait");
    if (*c.waitsFor) {
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_EQ(waits[0]["reason"].asString(), c.waitsFor);
        EXPECT_TRUE(waits[0]["line"].isInt() && waits[0]["command"].asString().rfind("open ", 0) == 0)
            << waits[0];
    } else {
        EXPECT_TRUE(waits.empty());
    }
    EXPECT_FALSE(r.has("log", {{"text",
                                "Director: runWithScene(YStoy_seven) ignored, TzMainMenuScene is already due "
                                "this frame"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Driver, DriverMisleading,
    ::testing::Values(
        Misleading{"OpenRightAfterMovieEnd", "movie-end\nopen YStoy_seven\nwait 1\ndump\n", 0, "",
                   "YStoy_seven", "a screen change is due"},
        Misleading{"TwoOpensInOneFrame", "movie-end\nframes 1\nopen page2\nopen page3\nwait 1\ndump\n", 0, "",
                   "YStoy_three", "a screen change is due"},
        Misleading{"OpenDuringAPageTurn",
                   "movie-end\nframes 1\nopen page1\nframes 1\nkey right\nwait 0.6\n"
                   "open page5\nwait 1\ndump\n",
                   0, "", "YStoy_five", "a transition runs"},
        Misleading{"OpenWhileAPausedDirectorHoldsAPageTurn",
                   "movie-end\nframes 1\nopen page1\nframes 1\nkey right\nwait 0.6\nbackground\nopen page5\n",
                   2, "script.txt:8: open YStoy_five: a transition runs while the director is paused", "",
                   ""},
        Misleading{"FriendlyNameOpensTheClass", "movie-end\nframes 1\nopen PARENTS-GUIDE\nframes 1\ndump\n",
                   0, "", "TzParentReadScene", ""},
        Misleading{"BackBeforeTheFirstScreen", "wait 0.5\nback\n", 2,
                   "script.txt:2: back: no screen runs yet", "", ""},
        Misleading{"MovieEndWithoutAMovie", "movie-end\nframes 1\nmovie-end\n", 2,
                   "script.txt:3: movie-end: no movie is playing", "", ""},
        Misleading{"UpWithoutDown", "movie-end\nframes 1\nup 10 10\n", 2,
                   "script.txt:3: up 10 10: no finger is down", "", ""},
        Misleading{"DownTwice", "movie-end\nframes 1\ndown 10 10\ndown 20 20\n", 2,
                   "script.txt:4: down 20 20: a finger is down already", "", ""},
        Misleading{"TapOffTheBook", "movie-end\nframes 1\ntap 1300 100\n", 2,
                   "script.txt:3: tap 1300 100: the point lies outside the 1280 x 768 design space", "", ""}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The reader's keys are taps at the centre of the page's arrows and of the home button: the
// trace of `key NAME` is the trace of that tap. Where the screen has no such control (page
// 16 hides its next arrow, the main menu has no arrows) the key does nothing.
TEST_F(Driver, ReaderKeysAreTapsOnThePagesArrowsAndTheHomeButton) {
    const std::string onPage7 = "movie-end\nframes 1\nopen page7\nwait 1\n";
    struct Case {
        const char* key;
        const char* tap;    // the same as a tap there; "" for nothing at all
        std::string start;  // the script before the key
    };
    const std::string onPage16 = "movie-end\nframes 1\nopen page16\nwait 1\n";
    const std::string onMenu = "movie-end\nwait 1\n";
    for (const Case& c : {Case{"right", "tap 1230 37", onPage7}, Case{"pagedown", "tap 1230 37", onPage7},
                          Case{"space", "tap 1230 37", onPage7}, Case{"left", "tap 50 37", onPage7},
                          Case{"pageup", "tap 50 37", onPage7}, Case{"home", "tap 50 720", onPage7},
                          Case{"left", "tap 50 37", onPage16}, Case{"right", "", onPage16},
                          Case{"right", "", onMenu}, Case{"pageup", "", onMenu}}) {
        SCOPED_TRACE(std::string(c.key) + " after " + c.start);
        const Outcome byKey = run(c.start + "key " + c.key + "\nwait 2\n");
        ASSERT_EQ(byKey.status, kExitOk) << byKey.messages;
        const Outcome byTap = run(c.start + (*c.tap ? std::string(c.tap) + "\n" : "") + "wait 2\n");
        EXPECT_EQ(appLines(byKey), appLines(byTap));
        if (*c.tap) {
            const auto touches = byKey.find("touch");
            ASSERT_EQ(touches.size(), 2u);
            EXPECT_EQ(touches[0]["op"].asString(), "down");
            EXPECT_EQ(touches[1]["op"].asString(), "up");
        } else {
            EXPECT_TRUE(byKey.find("touch").empty());
        }
    }
    // The next arrow leads on, the back arrow back, the home button home.
    EXPECT_TRUE(run(onPage7 + "key space\nwait 2\n").has("scene", {{"layer", "YStoy_eight"}}));
    EXPECT_TRUE(run(onPage7 + "key pageup\nwait 2\n").has("scene", {{"layer", "YStoy_six"}}));
    EXPECT_EQ(run(onPage7 + "key home\nwait 2\n").find("scene").back()["layer"].asString(),
              "TzMainMenuScene");
}

// A touch names what it lands on; `dump FILE` writes the tree, pretty-printed, to a file.
TEST_F(Driver, TouchesNameTheNodeUnderTheFingerAndDumpsGoToFiles) {
    const Outcome r =
        run("movie-end\nframes 1\nopen page7\nwait 1\ntap 640 700\ndown 1230 37\nup 5 5\n"
            "dump " +
            path("page7.json") + "\n");
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    const auto touches = r.find("touch");
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[2]["op"].asString(), "down");
    EXPECT_EQ(touches[2]["x"].asDouble(), 1230);
    EXPECT_EQ(touches[2]["tag"].asInt(), 999);
    EXPECT_EQ(touches[2]["image"].asString(), "select2.png");
    EXPECT_EQ(touches[2]["type"].asString(), "Sprite");
    EXPECT_EQ(touches[3]["op"].asString(), "up");
    EXPECT_EQ(touches[3]["tag"].asInt(), 998) << "the back arrow, over the page's background";

    const auto dumped = r.find("dump", {{"file", path("page7.json").c_str()}});
    ASSERT_EQ(dumped.size(), 1u);
    std::ifstream in(path("page7.json"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string pretty = text.str();
    EXPECT_GT(std::count(pretty.begin(), pretty.end(), '\n'), 100) << "one member a line";
    Json::Value v;
    Json::CharReaderBuilder builder;
    ASSERT_TRUE(Json::parseFromStream(builder, text, &v, nullptr));
    EXPECT_EQ(v["frame"].asInt(), dumped[0]["frame"].asInt());
    const Json::Value& page = v["root"]["children"][0];
    EXPECT_EQ(page["type"].asString(), "YStoy_seven");
    bool arrow = false;
    for (const auto& child : page["children"]) {
        if (child["tag"].asInt() != 999) continue;
        arrow = true;
        EXPECT_EQ(child["wx"].asDouble() + child["ww"].asDouble(), 1280) << "flush with the right edge";
        EXPECT_EQ(child["ww"].asDouble(), 100);
    }
    EXPECT_TRUE(arrow);
    const Outcome bad = run("dump " + path("no-such-folder/x.json") + "\n");
    EXPECT_EQ(bad.status, kExitScript);
    EXPECT_NE(bad.messages.find("cannot write the dump"), std::string::npos) << bad.messages;
}

// run.sh as a user calls it from a folder of their own, with no display: paths in the options
// mean that folder, and a script of the user's own runs instead of the tour.
TEST_F(Driver, RunShTakesPathsFromTheCallersFolderAndRunsTheUsersOwnScript) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dir_.path()) / "mine";
    fs::create_directories(folder);
    std::ofstream(folder / "s.txt") << "movie-end\nframes 2\ndump\n";
    std::ofstream(folder / "bad.txt") << "movie-end\nfly away\n";
    const std::string assets = fs::relative(pbtest::assetDir(), folder).string();
    const std::string runSh = "cd " + folder.string() +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY PB_BUILD=" + PB_BINARY_DIR + " " +
                              PB_SOURCE_DIR + "/run.sh ";
    struct Case {
        const char* name;
        std::string options;
        int status;
        std::vector<std::string> says, saysNot;
        const char* writes;  // a file the run leaves in the caller's folder; "" for none
    };
    const Case cases[] = {
        {"own script, relative paths",
         "--headless --script s.txt --trace t.jsonl --assets " + assets,
         0,
         {},
         {"tour", "Screenshots:", "Trace:"},
         "t.jsonl"},
        {"own script with an error",
         "--headless --script bad.txt --trace t2.jsonl",
         2,
         {"bad.txt:2: unknown command \"fly\""},
         {"tour"},
         ""},
        {"a relative asset folder that is not there",
         "--headless --script s.txt --trace t3.jsonl --assets nope",
         2,
         {"the asset folder \"" + (folder / "nope").string() + "\" does not exist"},
         {"tour"},
         ""},
        {"the tour, with a relative asset folder",
         "--assets " + assets,
         0,
         {"running the headless tour instead", "Screenshots: ", "Trace:       "},
         {"(0 of them)", "( lines)"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [status, output] = shell(runSh + c.options);
        EXPECT_EQ(status, c.status) << output;
        for (const std::string& text : c.says)
            EXPECT_NE(output.find(text), std::string::npos) << text << " in\n" << output;
        for (const std::string& text : c.saysNot)
            EXPECT_EQ(output.find(text), std::string::npos) << text << " in\n" << output;
        if (*c.writes) {
            EXPECT_TRUE(fs::exists(folder / c.writes));
        }
    }
}

// Found by the monkey soak run from the source folder (`--assets build/assets`): with an asset
// folder named relative to the working folder no picture or atlas loaded.
TEST_F(Driver, ARelativeAssetFolderLoadsEveryPicture) {
    std::filesystem::path assets = std::filesystem::path(pbtest::assetDir()).lexically_normal();
    // A path with a trailing slash has an empty last part. Stepping to its parent drops the slash,
    // so that filename() below gives the folder's name and parent_path() the folder above it.
    if (assets.filename().empty()) assets = assets.parent_path();
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back right after the run,
    // before an assertion can leave the test.
    std::filesystem::current_path(assets.parent_path());
    const Outcome r =
        run(std::string(kStartToMenu) + "frames 60\n", {"--assets", assets.filename().string()});
    std::filesystem::current_path(cwd);
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    // Each missing picture or atlas leaves a "file not found" line, so a log without one means
    // that the files were found by their relative names.
    for (const auto& line : r.find("log"))
        EXPECT_EQ(line["text"].asString().find("file not found"), std::string::npos)
            << line["text"].asString();
    EXPECT_TRUE(r.has("scene", {{"layer", "TzMainMenuScene"}}));
}

TEST(Script, EveryCommandWritesBackAsTheLineItWasParsedFrom) {
    const std::string lines =
        "wait 0.5\nframes 12\ntap 640 384\ndown -20 788\nmove 1.5 2\nup 3 4\nswipe 1 2 3 4 0.25\nback\n"
        "background\nforeground\nmovie-end\nclose-app\ncancel-close\nnetwork off\ninstalled com.x yes\n"
        "seed 9\nopen TzMainMenuScene\ndump\nscreenshot a.png\nmonkey 3 100\nsurface "
        "768x1280\ncontext-loss\n";
    std::istringstream in(lines);
    ScriptError error;
    const auto script = parseScript(in, "s.txt", nullptr, error);
    ASSERT_TRUE(script) << error.message;
    std::string written;
    for (const Command& c : *script) written += scriptLine(c) + "\n";
    EXPECT_EQ(written, lines);
}

// The monkey's commands, as traced, and what the app did meanwhile (every line but the
// monkey's own and the log, whose texts name the run's temporary folder).
std::vector<std::string> monkeyLines(const Outcome& r) {
    std::vector<std::string> out;
    for (const auto& line : r.find("monkey")) out.push_back(line["line"].asString());
    return out;
}
std::vector<std::string> appLines(const Outcome& r) {
    std::vector<std::string> out;
    Json::StreamWriterBuilder builder;
    // Empty indentation puts each object on a single line, so that two runs can be compared string
    // by string.
    builder["indentation"] = "";
    for (const auto& line : r.lines)
        if (line["ev"].asString() != "monkey" && line["ev"].asString() != "log")
            out.push_back(Json::writeString(builder, line));
    return out;
}

TEST_F(Driver, TheMonkeyRepeatsItsSessionAndItsTracedLinesReplayIt) {
    const std::string script = std::string(kStartToMenu) + "monkey 7 300\n";
    const Outcome first = run(script);
    ASSERT_EQ(first.status, kExitOk) << first.messages;
    const Outcome again = run(script);
    const std::vector<std::string> lines = monkeyLines(first);
    // More than the 300 events asked for, because the seed line and the frames between the events
    // are traced too.
    ASSERT_GT(lines.size(), 300u);
    // The seed comes first in the trace, so a replay sets the same random state before anything
    // else happens.
    EXPECT_EQ(lines.front(), "seed 7");
    EXPECT_EQ(monkeyLines(again), lines);
    EXPECT_EQ(appLines(again), appLines(first));
    // Another seed has to give another session; otherwise the equal runs above would prove nothing
    // about the seed.
    EXPECT_NE(monkeyLines(run(std::string(kStartToMenu) + "monkey 8 300\n")), lines);

    // The lines as a script of their own do what the monkey did.
    std::string replay = kStartToMenu;
    for (const auto& line : lines) replay += line + "\n";
    const Outcome replayed = run(replay);
    ASSERT_EQ(replayed.status, kExitOk) << replayed.messages;
    EXPECT_EQ(appLines(replayed), appLines(first));
}

TEST_F(Driver, TheMonkeyVisitsEveryScreenTouchesItsPicturesAndAnswersTheQuitDialog) {
    const auto screens = ScreenRegistry::names();
    // The number of events grows with the number of screens, so a new screen does not leave the
    // monkey too few events to reach them all.
    const Outcome r = run("monkey 3 " + std::to_string(40 * screens.size()) + "\n");
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    // The names of the screens that came on stage; a set, since the monkey returns to many of
    // them.
    std::set<std::string> shown;
    for (const auto& s : r.find("scene")) shown.insert(s["layer"].asString());
    for (const auto& name : screens) EXPECT_TRUE(shown.count(name)) << name;
    // Its touches reach the screens: buttons and pictures answer with analytics and effects.
    EXPECT_GT(r.find("effect", {{"op", "play"}}).size(), 20u);
    const auto analytics = r.find("analytics");
    EXPECT_GT(std::count_if(analytics.begin(), analytics.end(),
                            [](const Json::Value& a) { return a["type"].asInt() == 0; }),
              20);
    // Every quit dialog the app asked for is answered before the next touch.
    int dialogs = 0;
    // For each dialog request, looks ahead for the monkey's next command that is neither "frames"
    // nor "open" and expects it to be the answer. If the trace ends before one comes, the answer
    // stays empty and the check fails.
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const Json::Value& line = r.lines[i];
        if (line["ev"].asString() != "host" || line["method"].asString() != "sendMSG_ColoseAPPDialog")
            continue;
        ++dialogs;
        std::string answer;
        for (size_t j = i + 1; j < r.lines.size() && answer.empty(); ++j) {
            const std::string next =
                r.lines[j]["ev"].asString() == "monkey" ? r.lines[j]["line"].asString() : "";
            // rfind with position 0 matches only at the start, so this asks whether the line
            // begins with the word.
            if (!next.empty() && next.rfind("frames", 0) != 0 && next.rfind("open", 0) != 0) answer = next;
        }
        EXPECT_EQ(answer, "cancel-close") << "line " << i;
    }
    // Without at least one dialog the loop above would have checked nothing.
    EXPECT_GT(dialogs, 0);
}

// Endless or huge input is refused after a bounded read, with a short message.
TEST_F(Driver, AScriptOfAnySizeIsReadOnlyUpToItsBound) {
    // /dev/zero never ends and holds no line break, so a reader that waited for either would not
    // return.
    const auto [zeroStatus, zeroOutput] =
        shell(std::string(PB_PICTUREBOOK) + " --headless --script /dev/zero --trace " + path("t.jsonl"));
    EXPECT_EQ(zeroStatus, 2);
    EXPECT_NE(zeroOutput.find("/dev/zero:1: the line is longer than 4096 bytes"), std::string::npos)
        << zeroOutput;
    // The message must not carry the refused bytes along.
    EXPECT_LT(zeroOutput.size(), 200u);

    std::string big;
    // Nine bytes each, 18,000,000 in all, against a bound of 16 x 1,048,576 = 16,777,216. Each
    // line is valid by itself, so the total size is the only reason to refuse.
    for (int i = 0; i < 2'000'000; ++i) big += "frames 0\n";  // 18 MB of valid lines
    const Outcome r = run(big);
    EXPECT_EQ(r.status, kExitScript);
    EXPECT_NE(r.messages.find("the script is larger than 16 MiB"), std::string::npos)
        << r.messages.substr(0, 200);
    EXPECT_TRUE(r.lines.empty());
}

TEST_F(Driver, TheTourVisitsEveryScreenAndShootsEach) {
    std::ifstream tour(PB_TOUR);
    ASSERT_TRUE(tour) << PB_TOUR;
    std::stringstream text;
    // The tour file is passed on as script text, so it goes through the same run as the short
    // scripts here.
    text << tour.rdbuf();
    const std::string cwd = std::filesystem::current_path();
    // The tour names its screenshots relative to the working folder, so the run is moved into the
    // temporary one and the pictures land there.
    std::filesystem::current_path(dir_.path());
    const Outcome r = run(text.str(), {"--seed", "1"});
    // Put back before the assertions, since a failing ASSERT returns at once and would leave later
    // tests in the wrong folder.
    std::filesystem::current_path(cwd);
    ASSERT_EQ(r.status, kExitOk) << r.messages;
    std::set<std::string> shown;
    for (const auto& s : r.find("scene")) shown.insert(s["layer"].asString());
    for (const auto& name : ScreenRegistry::names())
        EXPECT_TRUE(shown.count(name)) << name << " is not in the tour";
    const auto shots = r.find("screenshot");
    // At least one picture for each different screen shown; a tour may take several of the same
    // one.
    EXPECT_GE(shots.size(), shown.size());
    // Each file is loaded again, so a screenshot that is traced but was not written as a readable
    // picture fails here.
    for (const auto& s : shots)
        EXPECT_FALSE(eng::loadImageFile(dir_.path() + s["file"].asString()).empty()) << s["file"].asString();
}

}  // namespace
