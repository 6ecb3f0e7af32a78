// Story page 13: the fourth track and the narration, the mist's cycle (wiped away, the animal
// breathes, the mist forms again) and its gate, the timed breath at 14 s, no breath sound once
// the page is leaving, and the music on the ways in and out.
#include <gtest/gtest.h>

#include "StoryFixture.hpp"
#include "YStoy_thirteen.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr const char* kWipe = "p8-mirror.mp3";
constexpr const char* kBreath = "p13-huxi.mp3";
constexpr double kFrame = 1 / 60.0;

class PageThirteen : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_thirteen");
        p13 = page<YStoy_thirteen>();
        ASSERT_NE(p13, nullptr);
    }
    void touchMist() { tapNode(p13->mist); }
    YStoy_thirteen* p13 = nullptr;
};

TEST_F(PageThirteen, FourthTrackNarrationAndArrow) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy13Images.plist"));
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));
    EXPECT_TRUE(audio().trackLoops);
    EXPECT_FLOAT_EQ(audio().volume, 0.5f);
    EXPECT_FALSE(p13->breath->isVisible());
    EXPECT_FLOAT_EQ(p13->mist->scale(), 1.2f);
    // The animal's body is stretched like the background, each axis on its own.
    const eng::Sprite* body = nullptr;
    const eng::Sprite* background = nullptr;
    for (eng::Node* c : p13->children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(c);
        if (!sprite) continue;
        if (sprite->imageName().ends_with("y1p13_eryu.png")) body = sprite;
        if (sprite->imageName().ends_with("y1p13_bj.jpg")) background = sprite;
    }
    ASSERT_NE(body, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(body->scaleX(), 1280 / background->contentSize().width);
    EXPECT_FLOAT_EQ(body->scaleY(), 768 / background->contentSize().height);
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p13.mp3"});
    EXPECT_EQ(effectOps("stopAll"), 1);
    eng::Node* next = child(TzStoyBaseScene::kNextArrowTag);
    at(20);
    EXPECT_FLOAT_EQ(next->scale(), 1.0f);
    EXPECT_GT(peakScaleOver(next, 0.5), 1.25f);
}

TEST_F(PageThirteen, TouchRunsTheWholeCycleAndTheMistIsClosedUntilItEnds) {
    at(2);
    mark();
    clearLog();
    touchMist();
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{kWipe});
    at(1);
    EXPECT_EQ(p13->mist->opacity(), 0);
    EXPECT_EQ(p13->animal->numberOfRunningActions(), 1u);  // the animal breathes in
    touchMist();
    at(1.39 - kFrame);
    EXPECT_EQ(timesPlayed(kBreath), 0);
    at(1.39 + kFrame);
    EXPECT_EQ(timesPlayed(kBreath), 1);
    EXPECT_TRUE(p13->breath->isVisible());
    EXPECT_GT(p13->breath->opacity(), 200);
    at(1.79 + 2 * kFrame);
    EXPECT_EQ(p13->mist->opacity(), 255);  // back at once, and forming
    EXPECT_EQ(p13->mist->imageName(), "y1p13_shuiwu_1.png");
    touchMist();
    at(2.54 - kFrame);
    EXPECT_EQ(p13->mist->imageName(), "y1p13_shuiwu_5.png");
    touchMist();  // still closed
    EXPECT_EQ(timesPlayed(kWipe), 1);
    at(2.54 + 2 * kFrame);
    // The breath cloud stays shown but transparent after its fade.
    at(2.6);
    EXPECT_TRUE(p13->breath->isVisible());
    EXPECT_EQ(p13->breath->opacity(), 0);
    EXPECT_EQ(timesPlayed(kWipe), 1);
    touchMist();
    EXPECT_EQ(timesPlayed(kWipe), 2);
}

TEST_F(PageThirteen, AnimalBreathesByItselfAtFourteenSeconds) {
    at(14);
    EXPECT_EQ(timesPlayed(kBreath), 0);
    at(14.39 + kFrame);
    EXPECT_EQ(timesPlayed(kBreath), 1);
    EXPECT_EQ(timesPlayed(kWipe), 0);
    at(30);
    EXPECT_EQ(timesPlayed(kBreath), 1);  // once only
    touchMist();                         // open again
    EXPECT_EQ(timesPlayed(kWipe), 1);
}

TEST_F(PageThirteen, TimedBreathDuringATouchCycleOpensTheMistEarlier) {
    at(13.5);
    touchMist();
    // The timed cycle ends at 15.54 s, the touch's own at 16.04 s.
    at(15.54 + 2 * kFrame);
    touchMist();  // open again
    EXPECT_EQ(timesPlayed(kWipe), 2);
    at(16.2);
    EXPECT_EQ(timesPlayed(kBreath), 2);
}

TEST_F(PageThirteen, NoBreathSoundOnceThePageIsLeaving) {
    at(2);
    touchMist();
    run(0.8s);
    clearLog();
    tap(kBackArrow);
    run(3s);  // the animal's animation ends at 1.39 s, after the page has turned
    EXPECT_EQ(screen(), "YStoy_twelve");
    EXPECT_EQ(timesPlayed(kBreath), 0);
}

TEST_F(PageThirteen, BackToPageTwelveRestartsTheThirdTrackAndForwardKeepsTheFourth) {
    at(3);
    clearLog();
    tap(kBackArrow);
    run(0.45s);
    const auto back = musicOps();
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back[0].op, "stop");
    EXPECT_EQ(back[1].op, "play");
    EXPECT_TRUE(back[1].file.ends_with("bgmusic3.mp3"));
    EXPECT_TRUE(audio().track.ends_with("bgmusic3.mp3"));
    EXPECT_FLOAT_EQ(audio().volume, 0.5f);
    run(1.1s);
    ASSERT_EQ(screen(), "YStoy_twelve");

    // Forward again: page 13 is set up anew and starts its own track once more.
    run(1s);
    const int starts = audio().trackStarts;
    tap(kNextArrow);
    run(1.5s);
    ASSERT_EQ(screen(), "YStoy_thirteen");
    EXPECT_EQ(audio().trackStarts, starts + 1);
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));

    run(1s);
    clearLog();
    tap(kNextArrow);
    run(1.5s);
    EXPECT_EQ(screen(), "YStoy_fourteen");
    EXPECT_TRUE(musicOps().empty());  // page 14 keeps the fourth track
    EXPECT_FALSE(engine().frames().isLoaded("stoy13Images.plist"));
}

}  // namespace
