// The debug log: printf-style lines reach the engine's event bus whole, from any thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/Log.hpp"
#include "support/EngineFixture.hpp"

namespace {

// The log publishes through the engine's bus, so these tests need the engine the base fixture sets
// up.
class Log : public pbtest::EngineTest {};

TEST_F(Log, FormatsLikePrintfIntoOneLine) {
    eng::log("%s(%d)-%s:\n", "PublicADS.cpp", 42, "getLocalAds");
    eng::log("count %d of %.1f", 3, 2.5);
    // A line of no characters is still a line and must arrive as an entry of its own.
    eng::log("%s", "");
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"PublicADS.cpp(42)-getLocalAds:\n", "count 3 of 2.5", ""}));
}

TEST_F(Log, LongLinesAreNotCut) {
    const std::string body(10000, 'x');
    eng::log("<%s>", body.c_str());
    // The %d has no argument here; formatting this text would read one that was never passed.
    eng::logLine("as it is: %d");
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logLines()[0], "<" + body + ">");
    EXPECT_EQ(logLines()[1], "as it is: %d") << "logLine takes its text literally";
}

TEST_F(Log, LinesFromAnotherThreadReachTheBus) {
    std::thread worker([] { eng::log("from the worker %d", 7); });
    // Joining first guarantees that the worker has finished logging before the lines are read.
    worker.join();
    EXPECT_TRUE(logged("from the worker 7"));
}

// A plain TEST without the fixture, so the call has no engine to publish to and just has to
// return.
TEST(LogWithoutEngine, IsHarmless) {
    eng::log("nobody listens %d", 1);
}

}  // namespace
