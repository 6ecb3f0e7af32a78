// Story page 10: the narration and the pulses, the cat with its board, tongue and star (also
// touched before or while they appear), the random cat sound, the five burgers behind one gate,
// the words and the arrows.
#include <gtest/gtest.h>

#include <set>

#include "PageChecks.hpp"
#include "YStoy_ten.hpp"
#include "engine/base/Random.hpp"

using namespace std::chrono_literals;

namespace {

using storytest::kBackArrow;
using storytest::kNextArrow;

class PageTen : public storytest::PageTest {
  protected:
    void SetUp() override {
        startPage("YStoy_ten");
        p10 = page<YStoy_ten>();
        ASSERT_NE(p10, nullptr);
    }
    eng::Node* cat() const { return child(YStoy_ten::kCatTag); }
    eng::Node* star() const { return child(YStoy_ten::kStarTag); }
    int catSounds() { return timesPlayed("p10-cat.mp3") + timesPlayed("p10-cat1.mp3"); }
    YStoy_ten* p10 = nullptr;
};

TEST_F(PageTen, NarrationAndTheCatAppearing) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy10Images.plist"));
    ASSERT_EQ(p10->burgers.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p10->burgers[size_t(i)]->tag(), YStoy_ten::kFirstBurgerTag + i);
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p10-1.mp3"});
    at(16.95);
    EXPECT_EQ(timesPlayed("p10-2.mp3"), 0);
    at(17);
    EXPECT_EQ(timesPlayed("p10-2.mp3"), 1);
    EXPECT_EQ(effectOps("stopAll"), 1);
    at(28.5);
    EXPECT_EQ(cat()->opacity(), 0);
    EXPECT_FALSE(star()->isVisible());
    at(28.82);
    EXPECT_TRUE(star()->isVisible());
    EXPECT_LT(star()->rotation(), 0);
    at(29.1);
    EXPECT_NEAR(star()->rotation(), 0, 1e-3);
    at(29.4);
    EXPECT_NEAR(star()->scale(), 1.2f, 1e-4);
    at(29.6);
    EXPECT_FLOAT_EQ(star()->scale(), 1.0f);
    at(29.8);
    for (int tag : {YStoy_ten::kCatTag, YStoy_ten::kBoardTag, YStoy_ten::kTongueTag})
        EXPECT_EQ(child(tag)->opacity(), 255) << "tag " << tag;
}

TEST_F(PageTen, PulsesStartAtTheirTimes) {
    // The next arrow: goNextWarning(31), its first pulse 5 s later.
    expectPulses({{child(52), 8.2, 1.2f},
                  {child(51), 28.7, 1.2f},
                  {cat(), 29.5, 1.1f},
                  {p10->tongue, 29.5, 1.1f},
                  {child(4), 30.5, 1.3f},
                  {child(5), 30.5, 1.3f},
                  {child(6), 30.5, 1.3f},
                  {child(7), 31.5, 1.3f},
                  {child(8), 31.5, 1.3f},
                  {child(TzStoyBaseScene::kNextArrowTag), 36, 1.3f}});
}

TEST_F(PageTen, CatTouchedBeforeItAppearsShowsItAtOnceAndLicks) {
    at(10);
    clearLog();
    mark();
    tapNode(cat());
    for (int tag : {YStoy_ten::kCatTag, YStoy_ten::kBoardTag, YStoy_ten::kTongueTag})
        EXPECT_EQ(child(tag)->opacity(), 255) << "tag " << tag;
    EXPECT_FALSE(star()->isVisible());  // the star has not begun to appear: it waits for 28.5 s
    EXPECT_EQ(catSounds(), 1);
    at(0.15);
    EXPECT_EQ(p10->tongue->imageName(), "y1p10tongue2.png");
    tapNode(cat());  // closed
    EXPECT_EQ(catSounds(), 1);
    at(0.45);
    tapNode(cat());  // still closed
    EXPECT_EQ(catSounds(), 1);
    at(0.5);
    EXPECT_EQ(p10->tongue->imageName(), "y1p10tongue1.png");
    tapNode(cat());
    EXPECT_EQ(catSounds(), 2);
    // showCat still runs its fade-ins at 28.5 s (from full opacity), and the star appears then.
    at(28.4 - 10);
    EXPECT_EQ(cat()->numberOfRunningActions(), 0u);
    at(28.55 - 10);
    EXPECT_EQ(cat()->numberOfRunningActions(), 1u);
    at(29.8 - 10);
    EXPECT_EQ(cat()->opacity(), 255);
    EXPECT_TRUE(star()->isVisible());
    EXPECT_FLOAT_EQ(star()->rotation(), 0);
}

// Touched while the star appears (28.5 to 29.6 s): the star is left shown, upright, at scale 1
// and opaque, and stays so.
class PageTenStar : public PageTen, public testing::WithParamInterface<double> {};

TEST_P(PageTenStar, CatTouchLeavesTheStarInItsEndState) {
    at(GetParam());
    tapNode(cat());
    EXPECT_TRUE(star()->isVisible());
    EXPECT_FLOAT_EQ(star()->rotation(), 0);
    EXPECT_FLOAT_EQ(star()->scale(), 1.0f);
    EXPECT_EQ(star()->opacity(), 255);
    EXPECT_EQ(cat()->opacity(), 255);
    run(3s);
    EXPECT_TRUE(star()->isVisible());
    EXPECT_FLOAT_EQ(star()->rotation(), 0);
    EXPECT_FLOAT_EQ(star()->scale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(While, PageTenStar, testing::Values(28.6, 28.95, 29.3, 29.5));

TEST_F(PageTen, CatTouchDuringItsReminderPulseLeavesCatAndTongueAtScaleOne) {
    at(29.7);
    ASSERT_GT(cat()->scale(), 1.0f);
    ASSERT_GT(p10->tongue->scale(), 1.0f);
    tapNode(cat());
    EXPECT_FLOAT_EQ(cat()->scale(), 1.0f);
    EXPECT_FLOAT_EQ(p10->tongue->scale(), 1.0f);
    at(30.3);
    // Neither pulse comes back (the tongue's next lick is only a change of frame).
    EXPECT_FLOAT_EQ(peakScaleOver(cat(), 7), 1.0f);
    EXPECT_FLOAT_EQ(peakScaleOver(p10->tongue, 7), 1.0f);
}

TEST_F(PageTen, CatSoundIsOneSeededDrawPerAcceptedTouch) {
    eng::random().seed(7);
    eng::Random expected;
    expected.seed(7);
    at(30);
    clearLog();
    std::vector<std::string> heard;
    for (int i = 0; i < 12; ++i) {
        tapNode(cat());
        frames(10);
        tapNode(cat());  // closed: no draw
        heard.push_back(expected.arc4random() % 2 == 1 ? "p10-cat1.mp3" : "p10-cat.mp3");
        frames(20);
    }
    EXPECT_EQ(effectsPlayed(), heard);
    EXPECT_EQ(std::set<std::string>(heard.begin(), heard.end()).size(), 2u);
}

TEST_F(PageTen, BurgersShareOneGate) {
    at(3);
    clearLog();
    mark();
    tapTag(5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p10-hanbao.mp3"});
    at(0.3);
    EXPECT_NEAR(child(5)->scale(), 1.25f, 1e-4);
    for (int tag = 4; tag <= 8; ++tag) tapTag(tag);  // all closed
    EXPECT_EQ(timesPlayed("p10-hanbao.mp3"), 1);
    at(0.95);
    tapTag(7);  // still closed
    EXPECT_EQ(timesPlayed("p10-hanbao.mp3"), 1);
    at(0.96);
    EXPECT_FLOAT_EQ(child(5)->scale(), 1.0f);
    tapTag(8);
    EXPECT_EQ(timesPlayed("p10-hanbao.mp3"), 2);
    // Touched before their pulse began (30.5 and 31.5 s from set-up, 27.5 and 28.5 s from the
    // mark): burgers 2 and 5 never pulse; burger 1 does.
    at(27);
    expectPulses({{child(4), 27.5, 1.3f}});
    EXPECT_FLOAT_EQ(peakScaleOver(child(5), 2), 1.0f);
    EXPECT_FLOAT_EQ(peakScaleOver(child(8), 2), 1.0f);
}

TEST_F(PageTen, OneTouchOnOverlappingBurgersBouncesOnlyTheFirstInListOrder) {
    at(3);
    child(6)->setPosition(child(4)->position());  // burger 3 over burger 1
    clearLog();
    tapTag(4);
    EXPECT_EQ(timesPlayed("p10-hanbao.mp3"), 1);
    frames(10);
    EXPECT_GT(child(4)->scale(), 1.0f);
    EXPECT_FLOAT_EQ(child(6)->scale(), 1.0f);
}

TEST_F(PageTen, WordsReactAndReopen) {
    at(10);
    for (const auto& w :
         {storytest::WordCase{51, 1.07f, "kaixin.mp3"}, storytest::WordCase{52, 1.1f, "xiaomimi.mp3"}})
        expectWordReaction(w);
}

TEST_F(PageTen, BackArrowToPageNine) {
    expectTurn(kBackArrow, "YStoy_nine", true, "stoy10Images.plist");
}

TEST_F(PageTen, NextArrowToPageEleven) {
    at(1);
    const std::string track = audio().track;
    expectTurn(kNextArrow, "YStoy_eleven", false, "stoy10Images.plist");
    EXPECT_EQ(audio().track, track);
}

}  // namespace
