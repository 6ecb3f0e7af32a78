// Story page 12: the opening scene that plays by itself, the animal opening at 17.5 s, the
// hill's size over the touches, the short replay with its panting, the gate, the reminder
// pulse a touch ends (at the animal's own size), and the ways out.
#include <gtest/gtest.h>

#include "StoryFixture.hpp"
#include "YStoy_twelve.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr const char* kPanting = "p12chuanqisheng.mp3";

class PageTwelve : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_twelve");
        p12 = page<YStoy_twelve>();
        ASSERT_NE(p12, nullptr);
    }
    eng::Node* hill() const { return child(YStoy_twelve::kHillTag); }
    eng::Node* puff() const { return child(YStoy_twelve::kPuffTag); }
    void touchAnimal() { tapNode(p12->animal); }
    YStoy_twelve* p12 = nullptr;
};

TEST_F(PageTwelve, OpeningScenePlaysByItselfWithoutPanting) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy12Images.plist"));
    EXPECT_FLOAT_EQ(hill()->positionX(), 1280 - hill()->contentSize().width / 2);
    EXPECT_FLOAT_EQ(p12->roller->scale(), 1.5f);
    EXPECT_EQ(puff()->opacity(), 0);
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p12.mp3"});
    EXPECT_EQ(effectOps("stopAll"), 1);
    at(1);
    EXPECT_EQ(p12->animal->numberOfRunningActions(), 2u);  // the animation and the waiting reminder
    EXPECT_EQ(p12->roller->numberOfRunningActions(), 1u);
    // The puff rises from 1.3 s: its call-back puts it back at its start, opaque, as it rises.
    at(1.3 + 1 / 60.0);
    EXPECT_TRUE(puff()->isVisible());
    EXPECT_EQ(puff()->opacity(), 255);
    at(1.7);
    EXPECT_NEAR(puff()->positionX(), YStoy_twelve::kPuffEnd.x, 1e-3);
    EXPECT_NEAR(puff()->scale(), 1.0f, 1e-4);
    at(2.1);
    EXPECT_FALSE(puff()->isVisible());
    at(8);
    EXPECT_NEAR(hill()->scale(), 1.3f, 1e-4);
    at(9.75);
    EXPECT_NEAR(hill()->scale(), 1.0f, 1e-4);

    at(17.4);
    touchAnimal();  // not open yet: the opening roll runs on to its end
    at(17.5);
    EXPECT_NEAR(p12->roller->rotation(), -216 * 11, 1e-2);
    EXPECT_EQ(p12->roller->numberOfRunningActions(), 0u);
    at(18.1);
    EXPECT_EQ(p12->animal->numberOfRunningActions(), 1u);  // the long animation is over; the pulse runs
    EXPECT_GT(p12->animal->scale(), 1.0f);
    EXPECT_EQ(timesPlayed(kPanting), 0);
    EXPECT_EQ(timesPlayed("p12.mp3"), 1);
}

TEST_F(PageTwelve, NextArrowPulsesFromSixteenSeconds) {
    eng::Node* next = child(TzStoyBaseScene::kNextArrowTag);
    at(16);
    EXPECT_FLOAT_EQ(next->scale(), 1.0f);
    EXPECT_GT(peakScaleOver(next, 0.5), 1.25f);
}

TEST_F(PageTwelve, HillFollowsTheTableOverSevenTouchesAndTheFifthResetsTheRoller) {
    const float sizes[] = {1.08f, 1.11f, 1.17f, 1.23f, 1.034f, 1.08f, 1.11f};
    at(19);
    int n = 0;
    for (float size : sizes) {
        ++n;
        clearLog();
        mark();
        touchAnimal();
        at(1.65);
        EXPECT_NEAR(hill()->scale(), size, 1e-4) << "touch " << n;
        // After the fifth touch the roller keeps its plain size for good.
        EXPECT_FLOAT_EQ(p12->roller->scale(), n >= 5 ? 1.0f : 1.5f) << "touch " << n;
        at(2.15);
        EXPECT_EQ(timesPlayed(kPanting), 2) << "touch " << n;
    }
}

TEST_F(PageTwelve, TouchReplaysTheShortSceneWithPantingAtEachRise) {
    at(20);
    const float turned = p12->roller->rotation();
    clearLog();
    mark();
    touchAnimal();
    at(0.3 - 1 / 60.0);
    EXPECT_EQ(timesPlayed(kPanting), 0);
    at(0.3);
    EXPECT_EQ(timesPlayed(kPanting), 1);
    at(1.1);
    EXPECT_FALSE(puff()->isVisible());
    at(1.4 - 1 / 60.0);
    EXPECT_EQ(timesPlayed(kPanting), 1);
    at(1.4);
    EXPECT_EQ(timesPlayed(kPanting), 2);
    at(1.8);
    EXPECT_EQ(p12->animal->numberOfRunningActions(), 0u);  // four rounds of 0.45 s
    at(1.65 + 0.15);
    EXPECT_NEAR(p12->roller->rotation(), turned - 216, 1e-2);
    // Touches less than 2.15 s apart: only the first counts.
    at(2.1);
    touchAnimal();
    at(2.15);
    touchAnimal();
    // Counted as the second touch: the hill grows to the second touch's size from 2.15 s on, so
    // it is not there yet when a count from 2.1 s would have it there.
    at(2.1 + 1.65 + 1 / 60.0);
    EXPECT_LT(hill()->scale(), YStoy_twelve::kHillSizes[2] - 1e-4);
    at(2.15 + 1.65 + 1 / 60.0);
    EXPECT_NEAR(hill()->scale(), YStoy_twelve::kHillSizes[2], 1e-4);
}

TEST_F(PageTwelve, FirstTouchEndsTheRemindersForGoodAtTheAnimalsOwnSize) {
    at(18.2);  // the reminder pulse is halfway up
    ASSERT_GT(p12->animal->scale(), 1.005f);
    touchAnimal();
    EXPECT_FLOAT_EQ(p12->animal->scale(), 1.0f);
    EXPECT_FLOAT_EQ(peakScaleOver(p12->animal, 8), 1.0f);
}

TEST_F(PageTwelve, TheOpeningSwellRunsOnBesideTheFirstTouchsSize) {
    at(17.5);
    touchAnimal();
    ASSERT_EQ(p12->roller->numberOfRunningActions(), 1u);  // counted: the short roll runs
    // The swell shrinks the hill back to 1 until 18.5 s; the touch's scale-to ends at 19.15 s.
    at(18.5);
    EXPECT_EQ(hill()->numberOfRunningActions(), 1u);
    at(19.15);
    EXPECT_NEAR(hill()->scale(), 1.08f, 1e-4);
}

TEST_F(PageTwelve, LeavingDuringTheReplayPlaysNoPantingOverTheNextPage) {
    at(20);
    touchAnimal();
    run(0.5s);  // the first puff has panted
    clearLog();
    tap(kNextArrow);
    run(3s);
    EXPECT_EQ(screen(), "YStoy_thirteen");
    EXPECT_EQ(timesPlayed(kPanting), 0);
}

struct Way {
    eng::Point arrow;
    const char* to;
    bool backwards;
};

class PageTwelveWays : public PageTwelve, public testing::WithParamInterface<Way> {};

TEST_P(PageTwelveWays, ArrowTurnsThePage) {
    const Way w = GetParam();
    at(3);
    clearLog();
    tap(w.arrow);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
    run(0.45s);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, w.to);
    EXPECT_EQ(scenes[0].transition, "pageTurn");
    EXPECT_EQ(scenes[0].backwards, w.backwards);
    run(1.1s);
    EXPECT_EQ(screen(), w.to);
    EXPECT_FALSE(engine().frames().isLoaded("stoy12Images.plist"));
}

INSTANTIATE_TEST_SUITE_P(Arrows, PageTwelveWays,
                         testing::Values(Way{kBackArrow, "YStoy_eleven", true},
                                         Way{kNextArrow, "YStoy_thirteen", false}),
                         [](const testing::TestParamInfo<Way>& p) { return std::string("To") + p.param.to; });

}  // namespace
