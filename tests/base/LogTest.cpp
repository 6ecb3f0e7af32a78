// The debug log: printf-style lines reach the engine's event bus whole, from any thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/Log.hpp"
#include "support/EngineFixture.hpp"

namespace {

// Named as a suite of its own: GoogleTest does not let TEST and TEST_F share a suite name, so the
// test without this fixture is called LogWithoutEngine.
class Log : public pbtest::EngineTest {};

// A trailing newline stays in the text, and an empty message still counts as a line.
TEST_F(Log, FormatsLikePrintfIntoOneLine) {
    eng::log("%s(%d)-%s:\n", "PublicADS.cpp", 42, "getLocalAds");
    eng::log("count %d of %.1f", 3, 2.5);
    eng::log("%s", "");
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"PublicADS.cpp(42)-getLocalAds:\n", "count 3 of 2.5", ""}));
}

TEST_F(Log, LongLinesAreNotCut) {
    const std::string body(10000, 'x');
    eng::log("<%s>", body.c_str());
    eng::logLine("as it is: %d");
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logLines()[0], "<" + body + ">");
    EXPECT_EQ(logLines()[1], "as it is: %d") << "logLine takes its text literally";
}

TEST_F(Log, LinesFromAnotherThreadReachTheBus) {
    std::thread worker([] { eng::log("from the worker %d", 7); });
    // Joining first means the worker's call has returned before its line is looked for.
    worker.join();
    EXPECT_TRUE(logged("from the worker 7"));
}

// Warnings and errors reach the bus with their level; the console sink, when the echo is on,
// gets every line with its level and decides what to show.
TEST_F(Log, LevelsReachTheBusAndTheConsoleSink) {
    // The sink and the subscriber below hold references to this vector and to levels, both local,
    // so both must be removed before the test ends.
    std::vector<std::pair<eng::LogLevel, std::string>> console;
    eng::setLogSink(
        [&console](eng::LogLevel level, const std::string& line) { console.emplace_back(level, line); });
    eng::setLogToConsole(true);
    std::vector<eng::LogLevel> levels;
    const int id = engine().events().subscribe([&levels](const eng::Event& e) {
        if (auto* line = std::get_if<eng::LogEvent>(&e)) levels.push_back(line->level);
    });
    eng::log("debug %d", 1);
    eng::logWarning("warning %d", 2);
    eng::logError("error %d", 3);
    // Turning the echo off silences the sink alone: the next line makes a fourth entry in levels,
    // while console stays at three.
    eng::setLogToConsole(false);
    eng::log("not echoed");
    eng::setLogSink({});
    engine().events().unsubscribe(id);
    EXPECT_EQ(levels, (std::vector<eng::LogLevel>{eng::LogLevel::Debug, eng::LogLevel::Warning,
                                                  eng::LogLevel::Error, eng::LogLevel::Debug}));
    EXPECT_EQ(console,
              (std::vector<std::pair<eng::LogLevel, std::string>>{{eng::LogLevel::Debug, "debug 1"},
                                                                  {eng::LogLevel::Warning, "warning 2"},
                                                                  {eng::LogLevel::Error, "error 3"}}));
    EXPECT_TRUE(logged("not echoed")) << "the bus has every line";
}

// No fixture here, so the test itself sets up no engine; it passes if the call simply returns.
TEST(LogWithoutEngine, IsHarmless) {
    eng::log("nobody listens %d", 1);
}

}  // namespace
