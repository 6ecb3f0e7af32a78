// Story page 14: the narration, the laugh at 10 s, the two groups fading in at 11 s and 13 s,
// the turns every 4 s counted from the lower group's fade, and the ways out with the music.
#include <gtest/gtest.h>

#include "StoryFixture.hpp"
#include "YStoy_fourteen.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr double kFrame = 1 / 60.0;

class PageFourteen : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_fourteen");
        p14 = page<YStoy_fourteen>();
        ASSERT_NE(p14, nullptr);
    }
    YStoy_fourteen* p14 = nullptr;
};

TEST_F(PageFourteen, NarrationAndTheLaughAtTenSeconds) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy14Images.plist"));
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p14-1.mp3"});
    EXPECT_EQ(effectOps("stopAll"), 1);
    at(10 - kFrame);
    EXPECT_EQ(timesPlayed("p14-haha.mp3"), 0);
    at(10);
    EXPECT_EQ(timesPlayed("p14-haha.mp3"), 1);
    auto* animal = p14->getChildByTag<eng::Sprite>(YStoy_fourteen::kLaughingTag);
    at(10.5 + kFrame);
    EXPECT_EQ(animal->imageName(), "y1p14eyu2.png");
    at(11.5);
    eng::Node* laugh = child(YStoy_fourteen::kLaughTag);
    EXPECT_EQ(laugh->opacity(), 255);
    EXPECT_NEAR(laugh->scale(), 0.9f, 1e-4);
    at(13 - kFrame);
    EXPECT_EQ(timesPlayed("p14-2.mp3"), 0);
    at(13);
    EXPECT_EQ(timesPlayed("p14-2.mp3"), 1);
    EXPECT_EQ(effectOps("stopAll"), 1);
    eng::Node* next = child(TzStoyBaseScene::kNextArrowTag);
    at(20);
    EXPECT_FLOAT_EQ(next->scale(), 1.0f);
    EXPECT_GT(peakScaleOver(next, 0.5), 1.25f);
}

TEST_F(PageFourteen, UpperThenLowerGroupFadeIn) {
    eng::Node* upper[] = {child(YStoy_fourteen::kUpperPanelTag), p14->lion1, p14->cayman};
    eng::Node* lower[] = {child(YStoy_fourteen::kLowerPanelTag), p14->lion2};
    at(11 - kFrame);
    for (eng::Node* n : upper) {
        EXPECT_EQ(n->opacity(), 0);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }
    at(11 + kFrame);
    for (eng::Node* n : upper) EXPECT_EQ(n->numberOfRunningActions(), 1u);  // fading in
    at(12.5 + 2 * kFrame);
    for (eng::Node* n : upper) EXPECT_EQ(n->opacity(), 255);
    for (eng::Node* n : lower) {
        EXPECT_EQ(n->opacity(), 0);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }
    at(13 + kFrame);
    for (eng::Node* n : lower) EXPECT_EQ(n->numberOfRunningActions(), 1u);  // the turns count from here
    at(14.5 + 2 * kFrame);
    for (eng::Node* n : lower) EXPECT_EQ(n->opacity(), 255);
}

TEST_F(PageFourteen, TurnsGoRoundEveryFourSecondsFromTheLowerGroupsFade) {
    struct Turn {
        const eng::Sprite* who;
        const char* sound;  // null: none
        const char* frame;  // the second frame, shown from one frame's time on
        double frameTime;
        int length;  // frames the whole turn lasts (the lions 2 x 1.2 s, the cayman 3 x 0.6 s)
    };
    const Turn order[] = {{p14->lion1, "p14-nelo1.mp3", "y1p14lion1_2.png", 0.6, 144},
                          {p14->cayman, nullptr, "y1p14cayman2.png", 0.3, 108},
                          {p14->lion2, "p14-nelo2.mp3", "y1p14lion2_2.png", 0.6, 144}};
    at(15);  // every fade is over
    clearLog();
    // The lower group's fade began on frame 781, whose step the turn timer counts too: the
    // first turn is 240 frames later, each next one 241 frames after the one before.
    int lastStart = 13 * 60 + 1;
    for (int n = 0; n < 9; ++n) {
        const Turn& t = order[n % 3];
        const size_t before = effectsPlayed().size();
        while (t.who->numberOfRunningActions() == 0 && sinceMark() < 60) frames(1);
        const int start = int(std::lround(sinceMark() * 60));
        EXPECT_EQ(start - lastStart, n == 0 ? 240 : 241) << "turn " << n;
        lastStart = start;
        const auto played = effectsPlayed();
        if (t.sound) {
            ASSERT_EQ(played.size(), before + 1) << "turn " << n;
            EXPECT_EQ(played.back(), t.sound);
        } else {
            EXPECT_EQ(played.size(), before) << "turn " << n;
        }
        for (const Turn& other : order) {
            if (other.who == t.who) continue;
            EXPECT_EQ(other.who->numberOfRunningActions(), 0u) << "turn " << n;
        }
        run(eng::Seconds(t.frameTime + 0.05));
        EXPECT_EQ(t.who->imageName(), t.frame) << "turn " << n;
        // The turn runs its whole repeat count, and no longer.
        frames(start + t.length - 2 - int(std::lround(sinceMark() * 60)));
        EXPECT_EQ(t.who->numberOfRunningActions(), 1u) << "turn " << n;
        frames(4);
        EXPECT_EQ(t.who->numberOfRunningActions(), 0u) << "turn " << n;
    }
    EXPECT_EQ(timesPlayed("p14-nelo1.mp3"), 3);
    EXPECT_EQ(timesPlayed("p14-nelo2.mp3"), 3);
    // The first turn came at 17 s: 4 s after the lower group, not after set-up.
    EXPECT_EQ(lastStart, 1021 + 8 * 241);
}

TEST_F(PageFourteen, BackToPageThirteenPlaysTheFourthTrackAgain) {
    at(3);
    const int starts = audio().trackStarts;
    tap(kBackArrow);
    run(1.5s);
    ASSERT_EQ(screen(), "YStoy_thirteen");
    EXPECT_EQ(audio().trackStarts, starts + 1);
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));
    EXPECT_FALSE(engine().frames().isLoaded("stoy14Images.plist"));
}

TEST_F(PageFourteen, NextArrowTurnsToPageFifteenKeepingTheMusic) {
    at(3);
    clearLog();
    tap(kNextArrow);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
    run(0.45s);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "YStoy_fifteen");
    EXPECT_EQ(scenes[0].transition, "pageTurn");
    EXPECT_FALSE(scenes[0].backwards);
    run(1.1s);
    EXPECT_EQ(screen(), "YStoy_fifteen");
    EXPECT_TRUE(musicOps().empty());
}

}  // namespace
