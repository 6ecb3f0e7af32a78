// Story page 8: the sound timeline, the picture sliding in and Nelo walking in and looking into
// the mirror, the three bouncing pictures with their flashes and gates, the words and the
// arrows (back into page 7 restarts the third track).
#include <gtest/gtest.h>

#include "PageChecks.hpp"
#include "YStoy_eight.hpp"

using namespace std::chrono_literals;

namespace {

using storytest::kBackArrow;
using storytest::kNextArrow;

// A failed ASSERT_NE in SetUp ends the test before its body runs, so the bodies use p8 without a
// null check. They need the typed pointer for neloSprite, which they read as a member; the other
// nodes are found by tag.
class PageEight : public storytest::PageTest {
  protected:
    void SetUp() override {
        startPage("YStoy_eight");
        p8 = page<YStoy_eight>();
        ASSERT_NE(p8, nullptr);
    }
    YStoy_eight* p8 = nullptr;
};

TEST_F(PageEight, SoundsInTime) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy8Images.plist"));
    clearLog();
    const std::pair<double, const char*> sounds[] = {{0.5, "p8-1.mp3"},
                                                     {1, "p8-nelo.mp3"},
                                                     {2.1, "p8-chuxian.mp3"},
                                                     {10, "p8-mirror.mp3"},
                                                     {14, "p8-2.mp3"}};
    // Grows by one file per step and is compared as a whole, so an extra, missing or early sound
    // fails as well as a late one.
    std::vector<std::string> expected;
    for (const auto& [t, file] : sounds) {
        // A little more than one frame of 1/60 s before the sound is due: at 0.48 s the list must
        // still be empty, at 0.5 s it holds p8-1.mp3.
        at(t - 0.02);
        EXPECT_EQ(effectsPlayed(), expected) << "before " << file;
        at(t);
        expected.push_back(file);
        EXPECT_EQ(effectsPlayed(), expected) << file;
    }
    // One stopAll for five sounds: the later ones start without cutting off what is still playing.
    EXPECT_EQ(effectOps("stopAll"), 1);
}

TEST_F(PageEight, SlideInWalkInAndTheLookIntoTheMirror) {
    eng::Node* man = child(YStoy_eight::kManTag);
    eng::Node* mirror = child(YStoy_eight::kMirrorNeloTag);
    eng::Node* second = child(YStoy_eight::kSecondNeloTag);
    eng::Node* star = child(YStoy_eight::kStarTag);
    // Between this check and the one at 2 s the picture covers 600 points, from -305 to 295. Nelo
    // then covers 500 points to the left, from 1261 to 761, by 2.4 s.
    at(0.5);
    EXPECT_FLOAT_EQ(man->positionX(), -305);
    at(2);
    EXPECT_EQ(man->position(), (eng::Point{295, 306}));
    EXPECT_FLOAT_EQ(p8->neloSprite->positionX(), 1261);
    at(2.4);
    EXPECT_EQ(p8->neloSprite->position(), (eng::Point{761, 294}));
    at(10);
    EXPECT_TRUE(p8->neloSprite->isVisible());
    EXPECT_FALSE(mirror->isVisible());
    frames(1);  // the actions the mirror call-back started take their first step
    EXPECT_FALSE(p8->neloSprite->isVisible());
    EXPECT_TRUE(mirror->isVisible());
    EXPECT_FALSE(second->isVisible());
    at(10.15);
    EXPECT_TRUE(second->isVisible());
    at(10.55);
    EXPECT_EQ(star->opacity(), 255);
}

TEST_F(PageEight, PulsesStartAtTheirTimes) {
    // Each row gives the node, the second its pulse starts and the peak scale. The rows are in
    // order of time, and the three bouncing pictures follow each other 0.9 s apart.
    expectPulses({{child(51), 18, 1.2f},
                  {child(52), 23.5, 1.2f},
                  {child(YStoy_eight::kWa1Tag), 24, 1.3f},
                  {child(YStoy_eight::kWa5Tag), 24.9, 1.3f},
                  {child(YStoy_eight::kCloudTag), 25.8, 1.3f},
                  {child(TzStoyBaseScene::kNextArrowTag), 27, 1.3f}});
}

// The picture that is touched and the separate node that flashes for it.
struct WaCase {
    int tag;
    int companion;
};

class PageEightWa : public PageEight, public testing::WithParamInterface<WaCase> {};

// Bounce, a 0.5 s flash 0.25 s later, closed for 0.75 s; the reminder pulse never comes,
// also when the touch was before it began.
TEST_P(PageEightWa, BouncesFlashesItsCompanionAndReopens) {
    const WaCase c = GetParam();
    eng::Node* picture = child(c.tag);
    eng::Node* flash = child(c.companion);
    at(5);
    clearLog();
    // Times now count from the touch, which comes 5 s into the page and so well before the first
    // reminder at 24 s.
    mark();
    tapTag(c.tag);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p8-wa.mp3"});
    at(0.23);
    EXPECT_FALSE(flash->isVisible());
    at(0.25);
    EXPECT_NEAR(picture->scale(), 1.1f, 1e-4);
    EXPECT_TRUE(flash->isVisible());
    // The flash lasts from 0.25 s to 0.75 s, so it is still showing here, and the refused touch
    // must neither hide it nor play the sound.
    at(0.7);
    tapTag(c.tag);  // closed
    EXPECT_EQ(timesPlayed("p8-wa.mp3"), 1);
    EXPECT_TRUE(flash->isVisible());
    at(0.8);
    EXPECT_FALSE(flash->isVisible());
    EXPECT_FLOAT_EQ(picture->scale(), 1.0f);
    tapTag(c.tag);
    EXPECT_EQ(timesPlayed("p8-wa.mp3"), 2);
    // Second 22 of the page, as the clock was restarted at 5 s. The six seconds watched below run
    // to 28 s and so cover the reminder starts at 24, 24.9 and 25.8 s.
    at(22 - 5);
    EXPECT_EQ(picture->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(peakScaleOver(picture, 6), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PageEightWa,
                         testing::Values(WaCase{YStoy_eight::kWa1Tag, YStoy_eight::kFlash6Tag},
                                         WaCase{YStoy_eight::kCloudTag, YStoy_eight::kFlash7Tag},
                                         WaCase{YStoy_eight::kWa5Tag, YStoy_eight::kFlash8Tag}));

TEST_F(PageEight, EachPictureHasItsOwnGate) {
    at(3);
    tapTag(YStoy_eight::kCloudTag);
    // Drops the sound of the first touch, so the count of two below comes from the other two
    // pictures alone.
    clearLog();
    tapTag(YStoy_eight::kCloudTag);  // closed
    tapTag(YStoy_eight::kWa1Tag);
    tapTag(YStoy_eight::kWa5Tag);  // over its companion (tag 8), which has no test of its own
    EXPECT_EQ(timesPlayed("p8-wa.mp3"), 2);
    tapTag(YStoy_eight::kWa1Tag);  // both closed now
    tapTag(YStoy_eight::kWa5Tag);
    EXPECT_EQ(timesPlayed("p8-wa.mp3"), 2);
    // A third of a second at 60 frames a second: past the 0.25 s delay and before the flashes end
    // at 0.75 s.
    frames(20);
    EXPECT_TRUE(child(YStoy_eight::kFlash8Tag)->isVisible());
    EXPECT_TRUE(child(YStoy_eight::kFlash7Tag)->isVisible());
}

TEST_F(PageEight, WordsReactAndReopen) {
    // Early enough that the reminder pulses of the words, at 18 s and 23.5 s, cannot mix with the
    // reaction's own scale.
    at(3);
    for (const auto& w :
         {storytest::WordCase{51, 1.07f, "xiaomimi.mp3"}, storytest::WordCase{52, 1.1f, "xiaomimi.mp3"}})
        expectWordReaction(w);
}

TEST_F(PageEight, BackArrowIntoPageSevenRestartsTheThirdTrack) {
    at(3);
    // The track's name alone would not prove a restart, so the number of starts is taken before
    // the turn and must rise by exactly one.
    const int starts = audio().trackStarts;
    expectTurn(kBackArrow, "YStoy_seven", true, "stoy8Images.plist");
    EXPECT_TRUE(audio().track.ends_with("bgmusic3.mp3"));
    EXPECT_EQ(audio().trackStarts, starts + 1);
}

TEST_F(PageEight, NextArrowToPageNine) {
    at(1);
    // Unlike the way back, this turn must leave the same track running.
    const std::string track = audio().track;
    expectTurn(kNextArrow, "YStoy_nine", false, "stoy8Images.plist");
    EXPECT_EQ(audio().track, track);
}

}  // namespace
