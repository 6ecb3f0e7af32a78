// Story page 3: the timeline, every touch target with its gate and the time it opens again,
// the cheese, nuts and lamp reactions, the point in both rectangles, and leaving the page.
#include <gtest/gtest.h>

#include <functional>

#include "StoryFixture.hpp"
#include "YStoy_three.hpp"

using namespace std::chrono_literals;

namespace {

// The cheese and the nuts have hit rectangles that overlap. The first two points each lie in one
// of them alone, the third in both, so a test can set off either reaction or the two together.
constexpr eng::Point kCheeseOnly{505, 60};
constexpr eng::Point kNutsOnly{420, 110};
constexpr eng::Point kBothRects{475, 60};
constexpr eng::Point kNextArrow{1230, 37};

class PageThree : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_three");
        p3 = page<YStoy_three>();
        ASSERT_NE(p3, nullptr);
    }
    // Borrowed from the running scene, not owned. The last test turns the page and does not use it
    // afterwards.
    YStoy_three* p3 = nullptr;
};

TEST_F(PageThree, Timeline) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy3Images.plist"));
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p3.mp3"});
    EXPECT_EQ(effectOps("stopAll"), 1);
    at(1.8);
    EXPECT_EQ(child(YStoy_three::kFigureTag)->position(), (eng::Point{238, 242}));
    at(7);
    EXPECT_EQ(p3->mouseSprite->opacity(), 0);
    // Fading in, but not touchable before 8 s.
    at(7.5);
    tapNode(p3->mouseSprite);
    EXPECT_EQ(timesPlayed("p3-mouseeat.mp3"), 0);
    at(8);
    EXPECT_EQ(p3->mouseSprite->opacity(), 255);
    tapNode(p3->mouseSprite);
    EXPECT_EQ(timesPlayed("p3-mouseeat.mp3"), 1);
}

// The place to tap is a function because the table is built before any page exists; it is asked
// again for each tap and so follows a node that its reaction has moved.
struct GateCase {
    const char* name;
    std::function<eng::Point(YStoy_three&)> where;
    const char* sound;
    double reopensAfter;
};

eng::Point centre(const eng::Node* n) {
    const eng::Rect b = n->boundingBox();
    return {b.midX(), b.midY()};
}

// Cheese and nuts share one sound file, so their rows need the points that lie in a single
// rectangle; otherwise the counts would mix.
const GateCase kGates[] = {
    {"Word1", [](YStoy_three& p) { return centre(p.word1Sprite); }, "yuebing.mp3", 2.4},
    {"Word2", [](YStoy_three& p) { return centre(p.word2Sprite); }, "gaoxing.mp3", 2.4},
    {"Word3", [](YStoy_three& p) { return centre(p.word3Sprite); }, "mooncake-xiao.mp3", 2.4},
    {"Mouse", [](YStoy_three& p) { return centre(p.mouseSprite); }, "p3-mouseeat.mp3", 1.56},
    {"Cheese", [](YStoy_three&) { return kCheeseOnly; }, "p3-chijianguo.mp3", 0.45},
    {"Nuts", [](YStoy_three&) { return kNutsOnly; }, "p3-chijianguo.mp3", 1.0},
    {"Lamp", [](YStoy_three& p) { return centre(p.getChildByTag(YStoy_three::kLampTag)); }, "p3-light.mp3",
     6.06},
};

class PageThreeGate : public PageThree, public testing::WithParamInterface<GateCase> {};

// Times count from mark(), that is from the first touch. The sounds are counted just before the
// gate opens because one reaction may play several: the nuts have played 3 by 0.95 s, the tap
// there must leave 3, and the tap at 1.0 s must give more.
TEST_P(PageThreeGate, ClosedByATouchOpenAgainWhenTheReactionEnds) {
    const GateCase& c = GetParam();
    at(8.1);  // every set-up pulse is over and the mouse is open
    clearLog();
    mark();
    tap(c.where(*p3));
    at(c.reopensAfter - 0.05);
    const int played = timesPlayed(c.sound);
    EXPECT_GE(played, 1);
    tap(c.where(*p3));  // closed until the reaction ends
    EXPECT_EQ(timesPlayed(c.sound), played);
    at(c.reopensAfter);
    tap(c.where(*p3));  // open again
    frames(1);
    EXPECT_GT(timesPlayed(c.sound), played);
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Targets, PageThreeGate, testing::ValuesIn(kGates),
                         [](const testing::TestParamInfo<GateCase>& p) { return p.param.name; });

TEST_F(PageThree, CheeseIsBittenAndBothPicturesShowAfterwards) {
    eng::Node* first = child(YStoy_three::kCheese1Tag);
    eng::Node* second = child(YStoy_three::kCheese2Tag);
    mark();
    tap(kCheeseOnly);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    at(0.15);
    EXPECT_FALSE(second->isVisible());
    at(0.45);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(PageThree, NutsVanishOneAfterAnotherAndComeBack) {
    clearLog();
    mark();
    tap(kNutsOnly);
    // Listed by time, since the clock only runs forward. The tags alternate between 20 to 22 and
    // 23 to 25, one nut every 0.15 s.
    const std::pair<int, double> order[] = {{20, 0},    {23, 0.15}, {21, 0.3},
                                            {24, 0.45}, {22, 0.6},  {25, 0.75}};
    for (const auto& [tag, when] : order) {
        at(when);
        EXPECT_FALSE(child(tag)->isVisible()) << "nut " << tag << " at " << when;
    }
    EXPECT_EQ(timesPlayed("p3-chijianguo.mp3"), 3);  // at 0, 0.2 and 0.4 s
    at(1);
    for (int tag = 20; tag <= 25; ++tag) EXPECT_TRUE(child(tag)->isVisible()) << "nut " << tag;
}

TEST_F(PageThree, PointInBothRectanglesSetsOffCheeseAndNuts) {
    clearLog();
    mark();
    tap(kBothRects);
    tap(kBothRects);  // both closed: nothing more
    EXPECT_FALSE(child(YStoy_three::kCheese1Tag)->isVisible());
    EXPECT_FALSE(child(YStoy_three::kFirstNutTag)->isVisible());
    at(0.45);
    // One sound from the cheese and three from the nuts, the last at 0.4 s. Had the second tap
    // been accepted, there would be more.
    EXPECT_EQ(timesPlayed("p3-chijianguo.mp3"), 4);
}

TEST_F(PageThree, LampHangsFromItsTopFromTheFirstSwingOnAndStopsReminding) {
    eng::Node* lamp = child(YStoy_three::kLampTag);
    at(9);  // its reminder pulse (from 8.5 s) is running
    mark();
    tapNode(lamp);
    EXPECT_EQ(lamp->anchorPoint(), (eng::Point{0.4f, 1}));
    EXPECT_EQ(lamp->position(), (eng::Point{129, 678}));
    at(6.06);
    EXPECT_NEAR(lamp->rotation(), 2, 1e-3);
    // Twelve seconds without any growth show that the touch ended the reminder for good, not just
    // the pulse that was running.
    EXPECT_FLOAT_EQ(peakScaleOver(lamp, 12), 1.0f);
    tapNode(lamp);
    // The first touch moved the anchor and the position; a second touch must not shift the lamp
    // again.
    EXPECT_EQ(lamp->position(), (eng::Point{129, 678}));
    // Read after the tap that starts the second swing, so that only the next tap could raise it.
    const int swings = timesPlayed("p3-light.mp3");
    tapNode(lamp);  // closed until the swing ends
    EXPECT_EQ(timesPlayed("p3-light.mp3"), swings);
}

TEST_F(PageThree, NextArrowTurnsToPageFourAndThePageIsFreed) {
    tap(kNextArrow);
    run(0.45s);
    const auto scenes = sceneEvents();
    // The log was not cleared after set-up, so only the last scene event is looked at.
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back().layer, "YStoy_four");
    EXPECT_EQ(scenes.back().transition, "pageTurn");
    EXPECT_FALSE(scenes.back().backwards);
    // The new scene is requested by 0.45 s, but the page's images are checked only once the turn
    // has finished.
    run(1.1s);
    EXPECT_EQ(screen(), "YStoy_four");
    EXPECT_FALSE(engine().frames().isLoaded("stoy3Images.plist"));
    EXPECT_FALSE(engine().textures().contains("y1p3bg.jpg"));
    EXPECT_FALSE(engine().textures().contains("y1pub_gaoxing.png"));
}

}  // namespace
