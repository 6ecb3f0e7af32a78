// Story page 5: the timeline, the cake the elephant eats (also when touched while it fades in),
// the bee's trip away and back with its 4 s count, the smoke puffs, the words and the arrows.
#include <gtest/gtest.h>

#include "PageChecks.hpp"
#include "YStoy_five.hpp"

using namespace std::chrono_literals;

namespace {

using storytest::kBackArrow;
using storytest::kNextArrow;
constexpr eng::Point kPuffArea{190, 620};
// The frame after a touch on which "more than 4 s" first holds.
constexpr int kCountFires = 4 * 60 + 1;

class PageFive : public storytest::PageTest {
  protected:
    void SetUp() override {
        startPage("YStoy_five");
        p5 = page<YStoy_five>();
        ASSERT_NE(p5, nullptr);
    }
    eng::Node* bee() const { return child(YStoy_five::kBeeTag); }
    YStoy_five* p5 = nullptr;
};

TEST_F(PageFive, TimelineNarrationCakeAndPuffs) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy5Images.plist"));
    EXPECT_EQ(p5->elephant->imageName(), "y1p5xiang0009.png");
    EXPECT_EQ(child(YStoy_five::kCakeTag)->opacity(), 0);
    clearLog();
    at(0.45);
    EXPECT_TRUE(effectsPlayed().empty());
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p5.mp3"});
    EXPECT_EQ(effectOps("stopAll"), 1);
    at(19);
    EXPECT_EQ(child(YStoy_five::kCakeTag)->opacity(), 255);
    EXPECT_EQ(child(YStoy_five::kBoardTag)->opacity(), 255);
    EXPECT_EQ(timesPlayed("p5-maoyan.mp3"), 0);
    at(19.5);
    EXPECT_EQ(timesPlayed("p5-maoyan.mp3"), 1);
    frames(1);
    EXPECT_TRUE(child(YStoy_five::kLowerPuffTag)->isVisible());
    at(19.9);
    EXPECT_TRUE(child(YStoy_five::kUpperPuffTag)->isVisible());
    at(21.4);
    EXPECT_FALSE(child(YStoy_five::kLowerPuffTag)->isVisible());
    EXPECT_FALSE(child(YStoy_five::kUpperPuffTag)->isVisible());
    // resetYan: both puffs are opaque again for the next rise.
    EXPECT_EQ(child(YStoy_five::kLowerPuffTag)->opacity(), 255);
    EXPECT_EQ(child(YStoy_five::kUpperPuffTag)->opacity(), 255);
}

TEST_F(PageFive, PulsesStartAtTheirTimes) {
    // The next arrow: goNextWarning(13), its first pulse 5 s later.
    // The cake beckons twice to 1.1 half a second after it begins to appear (bingAction).
    expectPulses({{child(51), 2, 1.2f},
                  {child(52), 10.5, 1.2f},
                  {child(53), 16.5, 1.2f},
                  {child(TzStoyBaseScene::kNextArrowTag), 18, 1.3f},
                  {child(YStoy_five::kCakeTag), 18.5, 1.1f},
                  {child(YStoy_five::kBeeTag), 20.5, 1.3f}});
}

TEST_F(PageFive, UpperPuffStartsEnlargedAndRestsAtOneAfterItsFirstPulse) {
    eng::Node* upper = child(YStoy_five::kUpperPuffTag);
    EXPECT_FLOAT_EQ(upper->scale(), 1.3f);
    expectPulseFrom(child(YStoy_five::kLowerPuffTag), 19.5, 1.3f);
    at(20.5);
    EXPECT_FLOAT_EQ(upper->scale(), 1.0f);
}

TEST_F(PageFive, CakeTouchedBeforeEighteenSecondsDoesNothing) {
    at(10);
    clearLog();
    tapTag(YStoy_five::kCakeTag);
    EXPECT_TRUE(effectsPlayed().empty());
    EXPECT_EQ(child(YStoy_five::kCakeTag)->position(), YStoy_five::kCakeHome);
    at(17.95);
    tapTag(YStoy_five::kCakeTag);
    EXPECT_TRUE(effectsPlayed().empty());
    // Ready from 18 s on, and the touches before left it open.
    at(18);
    tapTag(YStoy_five::kCakeTag);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p5-down.mp3"});
}

// Touched during its fade-in (18.2 s) or once it is shown (20 s): the cake flies into the
// elephant, the elephant eats for 1.8 s, then the cake is back, whole and opaque.
class PageFiveCake : public PageFive, public testing::WithParamInterface<double> {};

TEST_P(PageFiveCake, ElephantEatsItAndItComesBackOpaque) {
    at(GetParam());
    eng::Node* cake = child(YStoy_five::kCakeTag);
    eng::Node* board = child(YStoy_five::kBoardTag);
    clearLog();
    mark();
    tapTag(YStoy_five::kCakeTag);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p5-down.mp3"});
    at(0.4);
    EXPECT_FALSE(cake->isVisible());
    EXPECT_NEAR(cake->positionX(), 572, 1e-3);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"p5-down.mp3", "p5-elephant.mp3"}));
    at(0.95);
    EXPECT_EQ(p5->elephant->imageName(), "y1p5xiang0003.png");
    tap(YStoy_five::kCakeHome);  // closed while the elephant eats
    EXPECT_EQ(timesPlayed("p5-down.mp3"), 1);
    at(1.5);
    EXPECT_EQ(board->opacity(), 0);
    at(2.15);
    tapTag(YStoy_five::kCakeTag);  // closed until the elephant has eaten
    EXPECT_EQ(timesPlayed("p5-down.mp3"), 1);
    at(2.25);
    EXPECT_EQ(p5->elephant->imageName(), "y1p5xiang0009.png");
    EXPECT_TRUE(cake->isVisible());
    EXPECT_EQ(cake->position(), YStoy_five::kCakeHome);
    EXPECT_EQ(cake->opacity(), 255);
    EXPECT_EQ(board->opacity(), 255);
    EXPECT_NEAR(peakScaleOver(cake, 1.0), 1.1f, 0.01f);
    tapTag(YStoy_five::kCakeTag);
    EXPECT_EQ(timesPlayed("p5-down.mp3"), 2);
}

INSTANTIATE_TEST_SUITE_P(When, PageFiveCake, testing::Values(18.2, 20.0));

TEST_F(PageFive, BeeComesBackFourSecondsAfterTheFirstTouchOfItsTrip) {
    at(20.7);  // in the middle of its first reminder pulse
    ASSERT_GT(bee()->scale(), 1.0f);
    clearLog();
    mark();
    tapTag(YStoy_five::kBeeTag);
    EXPECT_FLOAT_EQ(bee()->scale(), 1.0f);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p5-bee.mp3"});
    EXPECT_TRUE(bee()->isFlipX());
    at(2);
    EXPECT_EQ(bee()->position(), YStoy_five::kBeeAway);
    tapTag(YStoy_five::kBeeTag);  // again while away: sent off again, the count goes on
    EXPECT_EQ(timesPlayed("p5-bee.mp3"), 2);
    frames(kCountFires - 120 - 1);
    EXPECT_TRUE(bee()->isFlipX());  // still away, facing the way it went
    frames(1);                      // more than 4 s after the first touch: it turns back
    EXPECT_FALSE(bee()->isFlipX());
    mark();
    at(4.5);
    EXPECT_EQ(bee()->position(), YStoy_five::kBeeHome);
    frames(1);
    EXPECT_TRUE(bee()->isFlipX());  // the patrol again, to the right first
    at(6.5);
    EXPECT_GT(bee()->positionX(), YStoy_five::kBeeHome.x);
    // The reminder pulse never comes back.
    EXPECT_FLOAT_EQ(peakScaleOver(bee(), 8), 1.0f);
}

TEST_F(PageFive, BeeTouchedOnItsWayBackStartsAFreshTrip) {
    tapTag(YStoy_five::kBeeTag);
    ASSERT_TRUE(bee()->isFlipX());
    frames(kCountFires);
    ASSERT_FALSE(bee()->isFlipX());  // turned back
    frames(60);                      // flying back
    const float x = bee()->positionX();
    EXPECT_LT(x, YStoy_five::kBeeAway.x);
    tap(centreOf(bee()));
    EXPECT_TRUE(bee()->isFlipX());
    frames(kCountFires - 1);
    EXPECT_TRUE(bee()->isFlipX());
    frames(1);
    EXPECT_FALSE(bee()->isFlipX());  // a fresh 4 s from the touch on its way back
}

TEST_F(PageFive, PatrolFacesTheWayTheBeeWalks) {
    frames(1);
    EXPECT_TRUE(bee()->isFlipX());
    at(6.1);
    EXPECT_FALSE(bee()->isFlipX());
    EXPECT_NEAR(bee()->positionX(), YStoy_five::kBeeHome.x + 120 - 2, 2.1);
    at(12.1);
    EXPECT_TRUE(bee()->isFlipX());
}

TEST_F(PageFive, PuffAreaStartsThePuffsAgainOnTopOfARunningRise) {
    at(3);
    clearLog();
    const size_t before = child(YStoy_five::kUpperPuffTag)->numberOfRunningActions();
    tap(kPuffArea);
    frames(30);
    tap(kPuffArea);
    EXPECT_EQ(timesPlayed("p5-maoyan.mp3"), 2);
    EXPECT_EQ(child(YStoy_five::kUpperPuffTag)->numberOfRunningActions(), before + 2);
    EXPECT_TRUE(child(YStoy_five::kLowerPuffTag)->isVisible());
}

TEST_F(PageFive, WordsReactAndReopen) {
    at(3);
    for (const auto& w :
         {storytest::WordCase{51, 1.07f, "yuebing.mp3"}, storytest::WordCase{52, 1.1f, "yuebing.mp3"},
          storytest::WordCase{53, 1.13f, "mooncake-xiao.mp3"}})
        expectWordReaction(w);
}

TEST_F(PageFive, BackArrowToPageFourAndTheMusicGoesOn) {
    const std::string track = audio().track;
    expectTurn(kBackArrow, "YStoy_four", true, "stoy5Images.plist");
    EXPECT_EQ(audio().track, track);
    EXPECT_FALSE(engine().textures().contains("y1p5bg.jpg"));
}

TEST_F(PageFive, NextArrowToPageSix) {
    at(1);
    expectTurn(kNextArrow, "YStoy_six", false, "stoy5Images.plist");
}

}  // namespace
