// Story page 1: the title glide, the swipe-driven landscape with its motor sound and stone,
// the hand hint, the word picture, the way out to page 2 and what the page frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "StoryFixture.hpp"
#include "YStoy_one.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr float kRoadY = 300;  // a height with nothing touchable on it

class PageOne : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_one");
        p1 = page<YStoy_one>();
        ASSERT_NE(p1, nullptr);
    }
    // A swipe along the road, from x to x + dx, with no frame between down and up.
    void swipe(float x, float dx) {
        touchDown({x, kRoadY});
        touchUp({x + dx, kRoadY});
    }
    // Waits until the title has glided away and swipes count.
    void untilSwipesCount() { at(3.8); }
    // Runs one frame and answers the speed the landscape moved at in it (its step is the speed
    // x 1.5 per second). A strip that wraps round jumps ahead; the others show the step.
    int speedShownOverAFrame() {
        const eng::Sprite* strips[] = {p1->stripA, p1->stripB, p1->stripC};
        float before[3];
        for (int i = 0; i < 3; ++i) before[i] = strips[i]->positionX();
        frames(1);
        float step = -1e9f;
        for (int i = 0; i < 3; ++i) step = std::max(step, before[i] - strips[i]->positionX());
        return int(std::lround(step * 60 / 1.5f));
    }
    // The id of the motor sound playing now; -1 when none plays.
    int motorPlaying() {
        for (const auto& e : audio().effects)
            if (e.path.ends_with("p1-moto.mp3")) return e.id;
        return -1;
    }

    YStoy_one* p1 = nullptr;
};

TEST_F(PageOne, SetUpTitleGlideAndNarration) {
    EXPECT_TRUE(engine().frames().isLoaded("stoyoneImages.plist"));
    EXPECT_EQ(analyticsCount("YStoy_one", 1), 1);
    EXPECT_EQ(analyticsCount("YStoy_one", 2), 0);
    EXPECT_TRUE(audio().track.ends_with("bgmusic2.mp3"));
    EXPECT_FLOAT_EQ(audio().volume, 0.4f);
    EXPECT_FALSE(child(TzStoyBaseScene::kBackArrowTag)->isVisible());
    EXPECT_TRUE(child(TzStoyBaseScene::kNextArrowTag)->isVisible());

    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"title.mp3"});
    at(3);
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"title.mp3", "p1.mp3"}));
    EXPECT_EQ(effectOps("stopAll"), 1);

    // The glide ends with the title covering -893 to 1155, where stripA begins.
    eng::Node* title = child(YStoy_one::kTitleTag);
    EXPECT_EQ(p1->getChildByTag(YStoy_one::kHandTag), nullptr);
    at(3.8);
    EXPECT_FLOAT_EQ(title->positionX(), -893);
    EXPECT_FLOAT_EQ(p1->stripA->positionX(), 1155);
    EXPECT_FLOAT_EQ(p1->postMan->positionX(), 127 + 385);
    EXPECT_NE(p1->getChildByTag(YStoy_one::kHandTag), nullptr);  // swipes count from now on
    // Nothing moves until the first swipe.
    EXPECT_EQ(speedShownOverAFrame(), 0);
}

struct SwipeCase {
    float distance;
    int added;  // -1: the speed ends at the limit
};

class PageOneSwipe : public PageOne, public testing::WithParamInterface<std::tuple<SwipeCase, bool>> {};

TEST_P(PageOneSwipe, DistanceGivesSpeedEitherWay) {
    const auto [c, leftward] = GetParam();
    untilSwipesCount();
    // At rest the speed has fallen to -11 (one step below 0 on the first frame) and stays there;
    // a second swipe of 300 (270) before the frame makes even a gain of 0 move the landscape.
    if (leftward)
        swipe(1100, -c.distance);
    else
        swipe(100, c.distance);
    swipe(100, 300);
    const int moved = speedShownOverAFrame();
    if (c.added < 0)
        EXPECT_EQ(moved, YStoy_one::kSpeedLimit);
    else
        EXPECT_EQ(moved, -11 + c.added + 270);
}

INSTANTIATE_TEST_SUITE_P(Table, PageOneSwipe,
                         testing::Combine(testing::Values(SwipeCase{100, 60}, SwipeCase{149, 89},
                                                          SwipeCase{150, 135}, SwipeCase{300, 270},
                                                          SwipeCase{600, 720}, SwipeCase{1000, -1},
                                                          SwipeCase{1, 0}, SwipeCase{0, 0}),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<SwipeCase, bool>>& p) {
                             return "Swipe" + std::to_string(int(std::get<0>(p.param).distance)) +
                                    (std::get<1>(p.param) ? "Leftward" : "Rightward");
                         });

TEST_F(PageOne, TouchBegunBeforeTheGlideEndsCountsFromZero) {
    at(3);
    touchDown({700, kRoadY});
    at(4);
    touchUp({700, kRoadY});
    EXPECT_EQ(speedShownOverAFrame(), -11 + 840);  // 4 x 700 x 0.3, from rest
}

TEST_F(PageOne, LandscapeScrollsLeftAndDecelerates) {
    untilSwipesCount();
    swipe(100, 300);
    const float x = p1->stripA->positionX();
    frames(1);
    EXPECT_NEAR(p1->stripA->positionX(), x - 259 * 1.5f / 60, 1e-3);  // -11 + 270
    EXPECT_EQ(speedShownOverAFrame(), 259 - 11);
    run(1s);
    const float stopped = p1->stripA->positionX();
    run(1s);
    EXPECT_FLOAT_EQ(p1->stripA->positionX(), stopped);
}

TEST_F(PageOne, MotorSoundOncePerBurstStopsBelowThirty) {
    untilSwipesCount();
    clearLog();
    swipe(100, 300);  // speed 259: the motor starts on the next frame
    frames(1);
    ASSERT_EQ(timesPlayed("p1-moto.mp3"), 1);
    const int id = motorPlaying();
    EXPECT_GT(id, 0);
    // Another swipe while it runs does not start it again.
    frames(5);
    swipe(100, 300);
    frames(1);
    EXPECT_EQ(timesPlayed("p1-moto.mp3"), 1);
    // Falling through 29 stops it, on the frame that moves at that speed.
    for (int speed = speedShownOverAFrame(); speed > 29; speed = speedShownOverAFrame())
        EXPECT_TRUE(audio().isEffectPlaying(id)) << "speed " << speed;
    EXPECT_FALSE(audio().isEffectPlaying(id));
    run(1s);
    EXPECT_EQ(timesPlayed("p1-moto.mp3"), 1);
    // The next burst starts it afresh.
    swipe(100, 300);
    frames(1);
    EXPECT_EQ(timesPlayed("p1-moto.mp3"), 2);
    EXPECT_GT(motorPlaying(), id);
}

TEST_F(PageOne, StoneAfterMoreThanThreeSecondsFastOverSeveralSwipes) {
    untilSwipesCount();
    clearLog();
    // One swipe to the limit keeps the speed above 100 for 91 frames (about 1.52 s).
    swipe(100, 1000);
    run(2s);
    EXPECT_FALSE(logged("postManMeetStone"));
    EXPECT_EQ(timesPlayed("p1-dianbo.mp3"), 0);
    swipe(100, 1000);
    // 91 fast frames of the first burst and 90 of this one: more than 3 s on frame 181.
    int fast = 0;
    while (timesPlayed("p1-dianbo.mp3") == 0 && fast < 120) {
        frames(1);
        ++fast;
    }
    EXPECT_EQ(fast, 90);
    run(2s);
    EXPECT_TRUE(logged("postManMeetStone"));
    // Counted afresh after the bump: the rest of the burst sets off no second one.
    EXPECT_EQ(timesPlayed("p1-dianbo.mp3"), 1);
}

TEST_F(PageOne, StripsStayEndToEndAsTheyWrap) {
    untilSwipesCount();
    bool wrapped = false;
    for (int i = 0; i < 30; ++i) {
        swipe(100, 1000);
        for (int f = 0; f < 20; ++f) {
            const float a = p1->stripA->positionX();
            frames(1);
            wrapped = wrapped || p1->stripA->positionX() > a;
            std::array<float, 3> xs{p1->stripA->positionX(), p1->stripB->positionX(),
                                    p1->stripC->positionX()};
            std::sort(xs.begin(), xs.end());
            ASSERT_NEAR(xs[1] - xs[0], 2048, 0.5f);
            ASSERT_NEAR(xs[2] - xs[1], 2048, 0.5f);
            ASSERT_GT(xs[0], -2048 - 30);  // at most one frame's step past the edge
        }
    }
    EXPECT_TRUE(wrapped);
    // The title went off to the left and stays there.
    EXPECT_LT(child(YStoy_one::kTitleTag)->positionX(), -2048);
}

TEST_F(PageOne, HandHintGoesAtTheFirstTouchEndAfterItAppeared) {
    at(3);
    tap({640, kRoadY});
    at(3.8);
    ASSERT_NE(p1->getChildByTag(YStoy_one::kHandTag), nullptr);
    run(2s);
    ASSERT_NE(p1->getChildByTag(YStoy_one::kHandTag), nullptr);
    tap({640, kRoadY});
    frames(1);
    EXPECT_EQ(p1->getChildByTag(YStoy_one::kHandTag), nullptr);
}

TEST_F(PageOne, WordPictureClosedDuringItsPulse) {
    at(5);
    clearLog();
    tapNode(p1->word1Sprite);
    EXPECT_EQ(timesPlayed("zhongqiujie.mp3"), 1);
    run(2.3s);
    tapNode(p1->word1Sprite);
    EXPECT_EQ(timesPlayed("zhongqiujie.mp3"), 1);
    run(0.15s);
    tapNode(p1->word1Sprite);
    EXPECT_EQ(timesPlayed("zhongqiujie.mp3"), 2);
}

// A swipe that ends on the next arrow turns the page and still counts as a swipe.
TEST_F(PageOne, SwipeEndingOnTheNextArrowTurnsThePageAndCounts) {
    untilSwipesCount();
    clearLog();
    touchDown({930, 37});
    touchUp(kNextArrow);
    EXPECT_FALSE(p1->isTouchEnabled());
    EXPECT_EQ(p1->targetPage, 2);
    EXPECT_EQ(speedShownOverAFrame(), -11 + 270);
    EXPECT_EQ(p1->postMan->numberOfRunningActions(), 1u);  // the jolt
    run(0.45s);
    ASSERT_EQ(sceneEvents().size(), 1u);
    EXPECT_EQ(sceneEvents()[0].layer, "YStoy_two");
}

TEST_F(PageOne, NextArrowTurnsToPageTwoAndThePageIsFreed) {
    at(4);
    tap(kNextArrow);
    at(4.5);
    const auto scenes = sceneEvents();
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back().layer, "YStoy_two");
    EXPECT_EQ(scenes.back().transition, "pageTurn");
    EXPECT_FALSE(scenes.back().backwards);
    run(1.1s);
    EXPECT_EQ(screen(), "YStoy_two");
    EXPECT_EQ(analyticsCount("YStoy_one", 2), 1);
    EXPECT_FALSE(engine().frames().isLoaded("stoyoneImages.plist"));
    EXPECT_FALSE(engine().textures().contains("y1p1bg1.jpg"));
    EXPECT_FALSE(engine().textures().contains("y1p1bg2.jpg"));
    EXPECT_FALSE(engine().textures().contains("story_hand.png"));
}

}  // namespace
