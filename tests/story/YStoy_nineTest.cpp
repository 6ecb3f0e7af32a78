// Story page 9: the narration, the star and the pulses, the bird's flap and flash, Nelo's face
// (closed before 14 s and for 1.5 s after each change, faces and sounds by the old index),
// and the arrows.
#include <gtest/gtest.h>

#include "PageChecks.hpp"
#include "YStoy_nine.hpp"

using namespace std::chrono_literals;

namespace {

using storytest::kBackArrow;
using storytest::kNextArrow;
constexpr eng::Point kFaceArea{795, 380};
// Frames after set-up (or after an accepted touch) on which the counters first fire.
constexpr int kFaceReadyFrame = 14 * 60 + 1;
constexpr int kFaceReopenFrames = 90 + 1;

class PageNine : public storytest::PageTest {
  protected:
    void SetUp() override {
        startPage("YStoy_nine");
        p9 = page<YStoy_nine>();
        ASSERT_NE(p9, nullptr);
    }
    eng::Sprite* face() const { return static_cast<eng::Sprite*>(child(YStoy_nine::kFaceTag)); }
    YStoy_nine* p9 = nullptr;
};

TEST_F(PageNine, NarrationStarAndPulses) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy9Images.plist"));
    // The face has the background's stretch (both 1280 x 768 here: none) and its own place.
    EXPECT_FLOAT_EQ(face()->scaleX(), child(YStoy_nine::kBackgroundTag)->scaleX());
    EXPECT_FLOAT_EQ(face()->scaleY(), child(YStoy_nine::kBackgroundTag)->scaleY());
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p9.mp3"});
    auto* star = static_cast<eng::Sprite*>(child(YStoy_nine::kStarTag));
    at(14);
    EXPECT_EQ(star->opacity(), 0);
    // The next arrow: goNextWarning(10), its first pulse 5 s later.
    expectPulses(
        {{child(YStoy_nine::kBirdTag), 15, 1.3f}, {child(TzStoyBaseScene::kNextArrowTag), 15, 1.3f}});
    at(16);
    EXPECT_EQ(star->opacity(), 255);
    EXPECT_EQ(star->imageName(), "y1p9star1.png");
    at(16.5);
    EXPECT_EQ(star->imageName(), "y1p9star2.png");
    at(18.45);
    EXPECT_EQ(star->imageName(), "y1p9star2.png");
    EXPECT_EQ(star->numberOfRunningActions(), 0u);
}

TEST_F(PageNine, FaceOpensOnlyAfterFourteenSeconds) {
    // at(s): the page has had s * 60 per-frame updates since its set-up.
    at((kFaceReopenFrames - 1) / 60.0);
    EXPECT_FALSE(p9->faceOpen);
    frames(1);
    EXPECT_TRUE(p9->faceOpen);
    at(5);
    clearLog();
    tap(kFaceArea);  // open but not ready
    EXPECT_TRUE(p9->faceOpen);
    EXPECT_EQ(face()->imageName(), "y1p9face1.png");
    at((kFaceReadyFrame - 1) / 60.0);
    tap(kFaceArea);
    EXPECT_EQ(face()->imageName(), "y1p9face1.png");
    EXPECT_TRUE(effectsPlayed().empty());
    frames(1);
    tap(kFaceArea);  // ready now
    EXPECT_EQ(face()->imageName(), "y1p9face2.png");
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p9nelo-heihei.mp3"});
}

TEST_F(PageNine, FacesCycleWithTheSoundOfTheFaceLeftAtMostEveryOneAndAHalfSeconds) {
    at(15);
    clearLog();
    const char* sounds[] = {"p9nelo-heihei.mp3", "p9nelo-huhei.mp3", "p9nelo-hhe.mp3", "p9nelo-heihei.mp3"};
    const int faces[] = {2, 3, 1, 2};
    std::vector<std::string> heard;
    for (int i = 0; i < 4; ++i) {
        tap(kFaceArea);
        heard.push_back(sounds[i]);
        EXPECT_EQ(face()->imageName(), "y1p9face" + std::to_string(faces[i]) + ".png");
        frames(kFaceReopenFrames - 1);
        tap(kFaceArea);  // less than 1.5 s later: nothing
        EXPECT_EQ(face()->imageName(), "y1p9face" + std::to_string(faces[i]) + ".png") << "touch " << i;
        EXPECT_EQ(effectsPlayed(), heard);
        frames(1);
    }
}

TEST_F(PageNine, FaceAreaIsFixedInDesignSpace) {
    at(15);
    tap({740 + 115, 380});  // on the face's picture, outside the rectangle
    EXPECT_EQ(face()->imageName(), "y1p9face1.png");
    tap({741, 321});
    EXPECT_EQ(face()->imageName(), "y1p9face2.png");
}

TEST_F(PageNine, BirdFlapsAndFlashesOnEveryTouch) {
    eng::Sprite* bird = static_cast<eng::Sprite*>(child(YStoy_nine::kBirdTag));
    eng::Node* flash = child(YStoy_nine::kBirdFlashTag);
    at(2);
    clearLog();
    mark();
    tapNode(bird);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p8-wa.mp3"});
    EXPECT_FLOAT_EQ(flash->scale(), 0.85f);
    frames(1);
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(bird->imageName(), "y1p9bird2.png");
    at(0.4);
    tapNode(bird);  // on top: another flap and another flash
    EXPECT_EQ(timesPlayed("p8-wa.mp3"), 2);
    at(0.6);
    EXPECT_EQ(bird->imageName(), "y1p9bird1.png");
    at(0.85);
    // The first flash has hidden the picture; the second, still growing, showed it at its own
    // start and does not show it again.
    EXPECT_FALSE(flash->isVisible());
    EXPECT_LT(flash->scale(), 1.0f);
    at(1.25);
    EXPECT_FALSE(flash->isVisible());
    EXPECT_FLOAT_EQ(flash->scale(), 1.0f);
    EXPECT_EQ(bird->imageName(), "y1p9bird1.png");
    expectPulseFrom(bird, 15 - 2, 1.3f);  // the reminder pulse is not stopped by touches
}

TEST_F(PageNine, BackArrowToPageEight) {
    expectTurn(kBackArrow, "YStoy_eight", true, "stoy9Images.plist");
}

TEST_F(PageNine, NextArrowToPageTen) {
    at(1);
    const std::string track = audio().track;
    expectTurn(kNextArrow, "YStoy_ten", false, "stoy9Images.plist");
    EXPECT_EQ(audio().track, track);
}

}  // namespace
