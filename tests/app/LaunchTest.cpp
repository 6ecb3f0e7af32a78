// The application shell as a host drives it: the launch and the intro movie, background and
// foreground, the renderer entry called again, the close-app callbacks, and bad host input.
#include <gtest/gtest.h>

#include "ANDROIDPlayMovie.hpp"
#include "AdSeam.hpp"
#include "AppConfig.hpp"
#include "EngineGlue.hpp"
#include "TzMainMenuScene.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;
using pbtest::RecordingHost;

namespace {

class Launch : public pbtest::AppTest {};

// Index of the first host call of `method` (analytics count too), or -1.
int indexOf(const RecordingHost& host, const std::string& method, const std::string& text = {}) {
    const auto& calls = host.calls();
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].method == method && (text.empty() || calls[i].text() == text)) return int(i);
    return -1;
}

TEST_F(Launch, MenuPageViewBeginPrecedesTheMovieAndNoSceneRunsUntilTheMovieEnds) {
    launch();
    const int begin = indexOf(host(), "sendMSG_UmengAnalytics", "TzMainMenuScene");
    const int movie = indexOf(host(), "sendMSG_PlayVedio");
    ASSERT_GE(begin, 0);
    ASSERT_GE(movie, 0);
    EXPECT_LT(begin, movie);
    EXPECT_EQ(host().callsOf("sendMSG_UmengAnalytics")[0].integer(1), 1);
    EXPECT_EQ(host().count("sendMSG_PlayVedio"), 1);
    EXPECT_NE(ANDROIDPlayMovie::sharePlayer(), nullptr);
    EXPECT_EQ(engine().director().designResolutionSize(), (eng::Size{1280, 768}));
    EXPECT_DOUBLE_EQ(engine().director().animationInterval().count(), 1.0 / 60.0);

    run(5s);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Stopped);
    EXPECT_TRUE(sceneChanges().empty());

    finishMovie();
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"TzMainMenuScene"});
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
    EXPECT_TRUE(logged("########ANDROIDPlayMovie  removeMoviePlayer"));
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Playing);
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));
    EXPECT_TRUE(audio().trackLoops);
    EXPECT_FLOAT_EQ(audio().volume, 0.7f);
    // Built once: the page view begun before the movie is the one shown.
    EXPECT_EQ(host().count("sendMSG_UmengAnalytics"), 1);
}

// A second report, or one with no controller, logs and changes nothing: no second scene runs.
TEST_F(Launch, ASecondMovieEndRunsNoSecondScene) {
    launchToMenu();
    eng::Node* menu = screenLayer();
    glue::nativePlayMovieEnd();
    frames(3);
    EXPECT_EQ(screenLayer(), menu);
    EXPECT_EQ(sceneChanges().size(), 1u);
    EXPECT_TRUE(logged("no movie is playing"));
    EXPECT_EQ(host().count("sendMSG_UmengAnalytics"), 1);
}

// A host with no movie to play may answer the request from inside it.
TEST_F(Launch, AMovieEndSentFromInsideTheMovieRequestRunsTheMenu) {
    host().onCall = [](const pbtest::HostCall& call) {
        if (call.method == "sendMSG_PlayVedio") glue::nativePlayMovieEnd();
    };
    launch();
    host().onCall = nullptr;
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
    frames(1);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"TzMainMenuScene"});
}

TEST_F(Launch, AMovieEndBeforeAnySurfaceIsIgnored) {
    glue::nativePlayMovieEnd();
    EXPECT_EQ(glue::engine(), nullptr);
    launchToMenu();
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

TEST_F(Launch, AControllerWhoseSceneWasReleasedRunsNothingAndGoesAway) {
    launch();
    ASSERT_NE(ANDROIDPlayMovie::sharePlayer(), nullptr);
    ANDROIDPlayMovie::sharePlayer()->removeMoviePlayer();
    finishMovie();
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
    // The released menu sent its page-view end.
    EXPECT_EQ(host().analytics().back(), (RecordingHost::Analytics{"TzMainMenuScene", 2}));
}

TEST_F(Launch, BackgroundPausesMusicAndDirectorAndStopsEffectsForGood) {
    launchToMenu();
    tap({1036, 490});  // the games button: click effect, music goes on for 0.3 s
    ASSERT_EQ(audio().effects.size(), 1u);
    frames(5);

    enterBackground();
    EXPECT_TRUE(engine().director().isPaused());
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Paused);
    EXPECT_TRUE(audio().effects.empty());
    run(2s);  // paused: the menu's delay does not advance
    EXPECT_EQ(screen(), "TzMainMenuScene");

    enterForeground();
    EXPECT_FALSE(engine().director().isPaused());
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Playing);
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));
    EXPECT_EQ(audio().trackStarts, 1);  // resumed where it was, not restarted
    EXPECT_TRUE(audio().effects.empty());
    run(0.3s);
    EXPECT_EQ(screen(), "TzGameMenuScene");
}

TEST_F(Launch, TheRendererEntryCalledAgainKeepsTheAppAndAnnouncesTheForeground) {
    launchToMenu();
    int posted = 0;
    engine().notifications().addObserver("event_come_to_foreground", [&] { ++posted; });
    eng::Node* menu = screenLayer();
    glue::surfaceCreated(1280, 768);
    frames(1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(screenLayer(), menu);
    EXPECT_EQ(host().count("sendMSG_PlayVedio"), 1);
    EXPECT_EQ(host().count("sendMSG_UmengAnalytics"), 1);
}

TEST_F(Launch, CancelCloseIsHarmlessAndCloseEndsTheDirector) {
    launchToMenu();
    backKey();
    EXPECT_EQ(host().methods(), (std::vector<std::string>{"sendMSG_PlayVedio", "sendMSG_ColoseAPPDialog"}));
    // The core itself neither pauses nor stops anything for the dialog.
    EXPECT_FALSE(engine().director().isPaused());

    glue::nativeCancleCloseApp();
    frames(2);
    EXPECT_TRUE(glue::running());
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_FALSE(engine().director().isPaused());

    glue::nativeCloseApp();
    frames(1);
    EXPECT_FALSE(glue::running());
    EXPECT_EQ(screen(), "");
    // The menu was destroyed on the way out.
    EXPECT_EQ(host().analytics().back(), (RecordingHost::Analytics{"TzMainMenuScene", 2}));
}

TEST_F(Launch, ShutdownDuringTheMovieReleasesTheHeldMenu) {
    launch();
    shutdownApp();
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
    EXPECT_EQ(host().analytics().back(), (RecordingHost::Analytics{"TzMainMenuScene", 2}));
}

// The address a host sets before the first surface reaches the ad service's launch step.
TEST_F(Launch, TheAdServerSetBeforeTheFirstSurfaceReachesTheAdService) {
    struct Seen {
        std::vector<std::string> bases;
    } seen;
    class RecordingAds : public AdService {
      public:
        explicit RecordingAds(Seen& s) : seen_(s) {}
        void startAtLaunch(const AppConfig& config) override { seen_.bases.push_back(config.adServerBase); }
        bool showOn(eng::Node*) override { return false; }
        void release() override {}

      private:
        Seen& seen_;
    };
    auto previous = exchangeAdService(std::make_unique<RecordingAds>(seen));
    const AppConfig before = appConfig();
    glue::setAdServer("http://127.0.0.1:8080//");
    launch();
    glue::setAdServer("http://elsewhere");  // too late: the launch has run
    EXPECT_TRUE(logged("setAdServer() after the first surface, ignored"));
    EXPECT_EQ(seen.bases, std::vector<std::string>{"http://127.0.0.1:8080"});
    EXPECT_EQ(appConfig().adServerBase, "http://127.0.0.1:8080");
    shutdownApp();
    exchangeAdService(std::move(previous));
    setAppConfig(before);
}

// --- bad input from the host ----------------------------------------------------------------

TEST_F(Launch, AnEmptySurfaceStartsNothing) {
    glue::surfaceCreated(0, 0);
    EXPECT_EQ(glue::engine(), nullptr);
    EXPECT_TRUE(host().calls().empty());
    launchToMenu();  // a real surface afterwards starts the app as usual
    EXPECT_EQ(screen(), "TzMainMenuScene");

    glue::surfaceCreated(0, 0);
    frames(1);
    EXPECT_TRUE(logged("refused a 0 x 0 surface"));
    EXPECT_EQ(engine().director().frameSize(), (eng::Size{1280, 768}));
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

TEST_F(Launch, BackKeyBeforeTheFirstSceneIsDropped) {
    launch();
    backKey();
    EXPECT_EQ(host().count("sendMSG_ColoseAPPDialog"), 0);
    EXPECT_TRUE(logged("back key before the first scene runs"));
}

TEST_F(Launch, TouchesOutsideTheSurfaceOrOfUnknownIdsChangeNothing) {
    launchToMenu();
    const auto before = host().calls().size();
    glue::touchBegan(0, -1, 700);
    glue::touchBegan(0, 1281, 700);
    glue::touchBegan(0, 768, 769);
    glue::touchEnded(0, 768, 679);  // the more button, but the touch never began
    glue::touchEnded(7, 768, 679);
    glue::touchMoved(9, 10, 10);
    glue::touchCancelled(8, 10, 10);
    frames(30);
    EXPECT_EQ(host().calls().size(), before);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_TRUE(logged("lies outside the surface"));
    EXPECT_TRUE(logged("end of unknown touch 7"));
    EXPECT_TRUE(logged("cancel of unknown touch 8"));

    // An ordinary touch still works afterwards.
    tap({768, 89});
    EXPECT_EQ(host().count("sendMSG_toNetRuzador"), 1);
}

TEST_F(Launch, TouchesOnAnyOtherSurfaceSizeLandInTheDesignSpace) {
    setSurface(1920, 1080);
    launchToMenu();
    EXPECT_EQ(engine().director().winSize(), (eng::Size{1280, 768}));
    tap({768, 89});  // sent as (1152, 954) pixels
    EXPECT_EQ(host().count("sendMSG_toNetRuzador"), 1);
}

TEST_F(Launch, InputBeforeTheFirstSurfaceIsIgnored) {
    glue::touchBegan(0, 10, 10);
    glue::touchEnded(0, 10, 10);
    glue::backKey();
    glue::enterBackground();
    glue::enterForeground();
    glue::nativeCloseApp();
    glue::nativeCancleCloseApp();
    glue::drawFrame(eng::kFrame);
    EXPECT_EQ(glue::engine(), nullptr);
    EXPECT_TRUE(host().calls().empty());
    launchToMenu();
    EXPECT_TRUE(glue::running());
}

}  // namespace
