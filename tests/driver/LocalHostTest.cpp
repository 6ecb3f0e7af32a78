// The host activity as the player and the driver play it: which hook each host method reaches,
// what is printed, and what the two queries answer.
#include <memory>

#include "JNItools.hpp"
#include "LocalHost.hpp"
#include "TzUmeng.hpp"
#include "support/EngineFixture.hpp"

using namespace desk;

namespace {

// Checks what LocalHost does with calls that arrive the way the app makes them, through the static
// JNItools functions and sendUmengMsg. The fixture builds one host whose hooks count movies and
// quit dialogs and gather action lines and analytics lines in one vector, so a test can check
// their number and order. The tests make calls first, then read those counters, the returned
// answers, the log or the recorded host events.
class LocalHostTest : public pbtest::EngineTest {
  protected:
    std::unique_ptr<LocalHost> host = std::make_unique<LocalHost>(LocalHost::Hooks{
        .playMovie = [this] { ++movies; },
        .quitDialog = [this] { ++dialogs; },
        .print = [this](const std::string& line) { printed.push_back(line); },
        .printAnalytics = [this](const std::string& line) { printed.push_back(line); },
    });
    // The hooks above reach these through this, and they are initialised after host, so a hook
    // must not run while the host is still being constructed.
    int movies = 0, dialogs = 0;
    std::vector<std::string> printed;
};

TEST_F(LocalHostTest, PlaysTheActivitysMethods) {
    JNItools::callJavaStaticVoidMathod("sendMSG_PlayVedio");
    JNItools::callJavaPaseKeyBack();
    JNItools::callJavaStaticVoidMathod("sendMSG_toNetRuzador");
    JNItools::callJavaStaticStringMathod("sendMSG_downApp", R"({"appname":"Moon"})");
    sendUmengMsg("mainPage-ClickGameMenu", kUMengEvent);
    EXPECT_EQ(movies, 1);
    EXPECT_EQ(dialogs, 1);
    // Five calls but three lines: the movie and the back key go to their own hooks and print
    // nothing. The indexes below need three entries, so a mismatch stops the test here.
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_NE(printed[0].find("more button"), std::string::npos) << printed[0];
    EXPECT_NE(printed[1].find(R"({"appname":"Moon"})"), std::string::npos) << printed[1];
    EXPECT_EQ(printed[2], "analytics: event \"mainPage-ClickGameMenu\"");
    EXPECT_FALSE(logged("jni:"));
}

// Analytics are the app's debug output: a host without the hook (a quiet console) prints
// the host's actions only.
TEST_F(LocalHostTest, AnalyticsArePrintedOnlyThroughTheirOwnHook) {
    // Ends the first host before the second is built; the assignment alone would construct the new
    // one while the old still lived.
    host.reset();
    LocalHost::Hooks quiet;
    quiet.print = [this](const std::string& line) { printed.push_back(line); };
    host = std::make_unique<LocalHost>(std::move(quiet));
    sendUmengMsg("mainPage-ClickGameMenu", kUMengEvent);
    JNItools::callJavaStaticVoidMathod("sendMSG_toNetRuzador");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("more button"), std::string::npos) << printed[0];
}

TEST_F(LocalHostTest, QueriesAnswerFromTheSettingsAndAreTracedWithTheirResult) {
    host->setNetwork(false);
    host->setInstalled("com.example.app", true);
    EXPECT_FALSE(JNItools::callJavaStaticVoidMathodgetbool("isNetWork"));
    EXPECT_TRUE(JNItools::callJavaStaticStringMathodgetbool("isAppInstalled", "com.example.app"));
    EXPECT_FALSE(JNItools::callJavaStaticStringMathodgetbool("isAppInstalled", "com.example.other"));
    host->setNetwork(true);
    host->setInstalled("com.example.app", false);
    EXPECT_TRUE(JNItools::callJavaStaticVoidMathodgetbool("isNetWork"));
    EXPECT_FALSE(JNItools::callJavaStaticStringMathodgetbool("isAppInstalled", "com.example.app"));

    const auto calls = recorder().all<eng::HostEvent>();
    // Three queries, then two more after the settings change; setNetwork and setInstalled add no
    // host event.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "isNetWork");
    EXPECT_EQ(calls[0].result, std::optional<bool>(false));
    EXPECT_EQ(calls[1].result, std::optional<bool>(true));
}

TEST_F(LocalHostTest, GoingAwayLeavesNoHostBehind) {
    host.reset();
    // With no host the query falls back to false and leaves a "jni:" line in the log.
    EXPECT_FALSE(JNItools::callJavaStaticVoidMathodgetbool("isNetWork"));
    EXPECT_TRUE(logged("jni:"));
    EXPECT_EQ(movies, 0);
}

}  // namespace
