// Story page 6: the two narration pieces and the pulses, the person started by the timeline or
// by a touch (and the timed call finding it busy), the windmill, the words and the arrows.
#include <gtest/gtest.h>

#include "PageChecks.hpp"
#include "YStoy_six.hpp"

using namespace std::chrono_literals;

namespace {

using storytest::kBackArrow;

class PageSix : public storytest::PageTest {
  protected:
    void SetUp() override {
        startPage("YStoy_six");
        p6 = page<YStoy_six>();
        ASSERT_NE(p6, nullptr);
    }
    YStoy_six* p6 = nullptr;
};

TEST_F(PageSix, NarrationInTwoPiecesAndTheHandWavesOnce) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy6Images.plist"));
    eng::Node* hand = child(YStoy_six::kHandTag);
    EXPECT_EQ(hand->anchorPoint(), (eng::Point{0.4f, 0.2f}));
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p6-1.mp3"});
    at(1.4);
    EXPECT_NEAR(hand->rotation(), -20, 1e-3);
    at(4);
    EXPECT_NEAR(hand->rotation(), -20, 1e-3);
    at(17.95);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p6-1.mp3"});
    at(18);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"p6-1.mp3", "p6-2.mp3"}));
    EXPECT_EQ(effectOps("stopAll"), 1);  // the second piece does not stop the first
}

TEST_F(PageSix, PulsesStartAtTheirTimes) {
    // The next arrow: goNextWarning(23), its first pulse 5 s later.
    expectPulses({{child(51), 5.2, 1.2f},
                  {child(52), 12, 1.2f},
                  {child(YStoy_six::kPeopleTag), 27, 1.05f},
                  {child(YStoy_six::kWindmillTag), 28, 1.2f},
                  {child(TzStoyBaseScene::kNextArrowTag), 28, 1.3f}});
}

TEST_F(PageSix, TimedPersonAnimatesTwiceWithFourSoundsAndStaysOpen) {
    at(20.45);
    clearLog();
    at(20.55);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 1);
    at(22.1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 4);
    at(22.2);
    EXPECT_EQ(p6->people->imageName(), "y1p6ren0003.png");  // the second round
    at(22.9);
    EXPECT_EQ(p6->people->imageName(), "y1p6ren0006.png");
    EXPECT_EQ(p6->people->numberOfRunningActions(), 0u);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 4);
    tapNode(p6->people);  // the timed call left it open
    frames(1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 5);
}

TEST_F(PageSix, TouchedPersonAnimatesOnceWithTwoSoundsThenTheTimedCallFindsItOpen) {
    at(5);
    clearLog();
    mark();
    tapNode(p6->people);
    tapNode(p6->people);  // closed
    frames(1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 1);
    at(0.5);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 2);
    at(1.15);
    tapNode(p6->people);  // still closed
    frames(1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 2);
    at(1.2);
    EXPECT_EQ(p6->people->imageName(), "y1p6ren0006.png");
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 2);
    at(20.45 - 5);  // counted from the touch at 5 s
    clearLog();
    at(22.1 - 5);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 4);
    tapNode(p6->people);  // open: the timed call found it so and left it
    frames(1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 5);
}

TEST_F(PageSix, TimedCallDuringTheTouchAnimationRunsTheTouchVariant) {
    at(20);
    tapNode(p6->people);
    at(20.45);
    clearLog();
    at(20.55);  // the touch's second sound and the timed call's first
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 2);
    tapNode(p6->people);  // closed
    frames(1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 2);
    // The timed call restarted the animation: open again at its end, 1.2 s after 20.5 s.
    while (p6->people->numberOfRunningActions() > 0 && sinceMark() < 23) frames(1);
    EXPECT_NEAR(sinceMark(), 21.7, 1.5 / 60);
    at(23);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 3);
    EXPECT_EQ(p6->people->numberOfRunningActions(), 0u);
    tapNode(p6->people);
    frames(1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 4);
}

TEST_F(PageSix, TouchDuringTheTimedAnimationRestartsItWhileTheTimedSoundsGoOn) {
    at(21.1);
    clearLog();
    tapNode(p6->people);
    at(21.15);
    EXPECT_EQ(p6->people->imageName(), "y1p6ren0001.png");
    at(23);
    // Two timed sounds were still queued (21.5, 22) beside the touch's two (21.1, 21.6).
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), 4);
    at(22.3);
    const int sounds = timesPlayed("p6-fanliwu.mp3");
    tapNode(p6->people);  // open again
    frames(1);
    EXPECT_EQ(timesPlayed("p6-fanliwu.mp3"), sounds + 1);
}

TEST_F(PageSix, TouchDuringThePersonsPulseLeavesItAtScaleOne) {
    at(27.2);
    ASSERT_GT(p6->people->scale(), 1.0f);
    tapNode(p6->people);
    EXPECT_FLOAT_EQ(p6->people->scale(), 1.0f);
    EXPECT_FLOAT_EQ(peakScaleOver(p6->people, 1.0), 1.0f);
}

TEST_F(PageSix, WindmillSpinsAtOnceAndAgainAtTwentyEightSeconds) {
    eng::Node* windmill = child(YStoy_six::kWindmillTag);
    at(3);
    clearLog();
    mark();
    tapNode(windmill);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p6-fengche.mp3"});
    frames(10);
    tapNode(windmill);  // no gate: a second spin on top
    EXPECT_EQ(timesPlayed("p6-fengche.mp3"), 2);
    at(1.3 + 10 / 60.0);
    EXPECT_NEAR(windmill->rotation(), 4 * 360, 1e-2);
    clearLog();
    at(28 - 3);
    EXPECT_EQ(timesPlayed("p6-fengche.mp3"), 1);
    at(28 - 3 + 1.3);
    EXPECT_NEAR(windmill->rotation(), 6 * 360, 1e-2);
}

TEST_F(PageSix, WordsReactAndReopen) {
    at(6.5);
    for (const auto& w :
         {storytest::WordCase{51, 1.07f, "nelo.mp3"}, storytest::WordCase{52, 1.1f, "yuebing.mp3"}})
        expectWordReaction(w);
}

TEST_F(PageSix, BackArrowToPageFiveAndTheMusicGoesOn) {
    const std::string track = audio().track;
    const int starts = audio().trackStarts;
    expectTurn(kBackArrow, "YStoy_five", true, "stoy6Images.plist");
    EXPECT_EQ(audio().track, track);
    EXPECT_EQ(audio().trackStarts, starts);
}

TEST_F(PageSix, NextArrowToPageSevenWhichStartsTheThirdTrack) {
    at(1);
    const int starts = audio().trackStarts;
    expectTurn(storytest::kNextArrow, "YStoy_seven", false, "stoy6Images.plist");
    EXPECT_TRUE(audio().track.ends_with("bgmusic3.mp3"));
    EXPECT_EQ(audio().trackStarts, starts + 1);
}

}  // namespace
