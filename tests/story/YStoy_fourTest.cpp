// Story page 4: the box and the rabbit's first jump, the camera move and the rabbit's later
// jumps, touches while the page is moved, the radishes pulled once each, the bird's flight,
// and leaving the page.
#include <gtest/gtest.h>

#include <cmath>

#include "StoryFixture.hpp"
#include "YStoy_four.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kBackArrow{50, 37};

// Fixture for page 4. Many checks depend on the first jump, so untilFirstJump() moves the zero of
// at() to the frame on which the box is seen to be gone. Times in a test are page seconds before
// that call and jump seconds after it.
class PageFour : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_four");
        p4 = page<YStoy_four>();
        ASSERT_NE(p4, nullptr);
    }
    // Runs until the first jump has begun; at() then counts from the jump's start.
    void untilFirstJump() {
        // The vanishing box is the sign that the jump has begun. The limit of 600 frames, 10 s,
        // keeps a box that never goes from hanging the test; the assertion then reports it before
        // a new count starts.
        eng::Node* box = child(YStoy_four::kBoxTag);
        while (box->isVisible() && frameCount() < 60 * 10) frames(1);
        ASSERT_FALSE(box->isVisible());
        mark();
    }
    YStoy_four* p4 = nullptr;
};

TEST_F(PageFour, NarrationThenTheBoxGoesAtSixAndAHalfSeconds) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy4Images.plist"));
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p4.mp3"});
    at(6.4);
    tapTag(YStoy_four::kRabbitTag);  // the box still stands: nothing
    EXPECT_EQ(timesPlayed("p4-rabbit.mp3"), 0);
    EXPECT_TRUE(child(YStoy_four::kBoxTag)->isVisible());
    // The rabbit's sound is heard now because the jump itself plays it; the touch at 6.4 s left
    // the count at zero.
    at(6.55);
    EXPECT_FALSE(child(YStoy_four::kBoxTag)->isVisible());
    EXPECT_EQ(timesPlayed("p4-rabbit.mp3"), 1);
}

TEST_F(PageFour, TheViewFollowsTheRabbitUpAndDown) {
    untilFirstJump();
    eng::Node* rabbit = child(YStoy_four::kRabbitTag);
    // The page sinks while the rabbit rises, 85 points for the first jump and 170 for the second,
    // and is back at 0 after each. The rabbit's 609 is measured within the page, so the page's own
    // offset is not part of it.
    at(1.3);
    EXPECT_NEAR(p4->positionY(), -85, 1e-3);
    EXPECT_NEAR(rabbit->positionY(), 609, 1e-3);
    at(2.1);
    EXPECT_NEAR(p4->positionY(), 0, 1e-3);
    // 3.54 s is 212.4 frames, not a whole number, and the tolerance here is 0.1 instead of 0.001.
    at(3.54);
    EXPECT_NEAR(p4->positionY(), -170, 0.1);
    at(4.34);
    EXPECT_NEAR(p4->positionY(), 0, 1e-3);
    EXPECT_EQ(timesPlayed("p4-jump.mp3"), 2);
}

TEST_F(PageFour, RabbitJumpsAgainOnlyOnceTheCameraMoveIsOver) {
    untilFirstJump();
    at(0.1);  // the first jump's own sound has played
    clearLog();
    // The touches at 2 and 4.3 s both fall within the camera move, which ends at 4.34 s, so
    // neither may start a jump.
    at(2);
    tapTag(YStoy_four::kRabbitTag);
    at(4.3);
    tapTag(YStoy_four::kRabbitTag);
    EXPECT_EQ(timesPlayed("p4-rabbit.mp3"), 0);
    at(4.34);
    // The landing frames still show (the rabbit's own sequence lasts until 4.48 s).
    EXPECT_GT(child(YStoy_four::kRabbitTag)->numberOfRunningActions(), 0u);
    tapTag(YStoy_four::kRabbitTag);
    frames(1);
    EXPECT_EQ(timesPlayed("p4-rabbit.mp3"), 1);
}

TEST_F(PageFour, WordsAreTouchedWhereTheyAreDrawnWhileThePageIsDown) {
    at(6);  // the word pulses of 2.2 s and 5.5 s are over
    untilFirstJump();
    at(1.3);
    ASSERT_NEAR(p4->positionY(), -85, 1e-3);
    clearLog();
    // The page stands 85 points lower, so word 1 is now drawn at 711 - 85 = 626. A touch at the
    // old height must miss, which shows that touches follow the moved page.
    tap({366, 711});  // where word 1 stands when the page is at rest
    EXPECT_EQ(timesPlayed("yuebing.mp3"), 0);
    tap({366, 711 - 85});
    EXPECT_EQ(timesPlayed("yuebing.mp3"), 1);
    tapTag(15);
    EXPECT_EQ(timesPlayed("binggantu.mp3"), 1);
}

// A radish's number, the place it takes at once when touched, and its place in the cart 1.5 s
// later.
struct Pull {
    int radish;
    eng::Point start, end;
};

TEST_F(PageFour, RadishesArePulledOnceEachFromEighteenAndAHalfSeconds) {
    const Pull pulls[] = {{1, {270, 271}, {578, 320}},
                          {2, {340, 206}, {598, 320}},
                          {3, {396, 250}, {604, 320}},
                          {4, {467, 215}, {616, 320}},
                          {5, {525, 208}, {584, 320}}};
    at(18.3);
    clearLog();
    // Tags run on from the first radish while the numbers begin at 1, so radish 3 has the first
    // tag plus 2. Touched at 18.3 s, all five must stay silent.
    for (const auto& p : pulls) tapTag(YStoy_four::kFirstRadishTag + p.radish - 1);
    EXPECT_EQ(timesPlayed("p4-baluobo.mp3"), 0);
    at(18.55);
    for (const auto& p : pulls) {
        auto* radish = static_cast<eng::Sprite*>(child(YStoy_four::kFirstRadishTag + p.radish - 1));
        // Taken before the touch, because the touch moves the radish to its start point at once.
        const eng::Point where = centreOf(radish);
        // Log and clock begin anew for each radish, so the count of 1 and the 1.5 s belong to this
        // pull alone.
        clearLog();
        mark();
        tap(where);
        EXPECT_EQ(timesPlayed("p4-baluobo.mp3"), 1) << "radish " << p.radish;
        EXPECT_EQ(radish->imageName(), "y1p4lb" + std::to_string(p.radish) + ".png");
        EXPECT_EQ(radish->position(), p.start);
        EXPECT_FLOAT_EQ(radish->scale(), 0.8f);
        at(1.5);
        EXPECT_NEAR(radish->positionX(), p.end.x, 1e-3);
        EXPECT_NEAR(radish->positionY(), p.end.y, 1e-3);
        EXPECT_NEAR(radish->scale(), 0.4f, 1e-4);
        tapNode(radish);  // in the cart now: still touchable, never pulled again
        frames(1);
        EXPECT_EQ(timesPlayed("p4-baluobo.mp3"), 1) << "radish " << p.radish;
    }
}

TEST_F(PageFour, BirdCrossesBackAndForthAtNewHeights) {
    eng::Node* bird = child(YStoy_four::kBirdTag);
    EXPECT_FALSE(bird->isFlipX());
    int turns = 0;
    float x = bird->positionX();
    bool right = true;
    for (int f = 0; f < 60 * 40; ++f) {
        frames(1);
        const float dx = bird->positionX() - x;
        // The bird moves by exactly one step on every frame, also on those where it turns, so it
        // never pauses or jumps. A turn is therefore seen as a change of sign in dx.
        ASSERT_NEAR(std::fabs(dx), YStoy_four::kBirdStep, 1e-3) << "frame " << f;
        if ((dx > 0) != right) {
            ++turns;
            right = dx > 0;
            // Unflipped, the bird faces right, so it must be flipped whenever it flies left. Its
            // height is checked at the turns, where it has to lie from 640 to 739.
            EXPECT_EQ(bird->isFlipX(), !right);
            EXPECT_GE(bird->positionY(), 640);
            EXPECT_LE(bird->positionY(), 739);
        }
        // Two steps of slack beyond -60 and 1084 leave room for the bird to pass the edge before
        // it turns.
        EXPECT_GE(bird->positionX(), -60 - 2 * YStoy_four::kBirdStep);
        EXPECT_LE(bird->positionX(), 1084 + 2 * YStoy_four::kBirdStep);
        x = bird->positionX();
    }
    // Turns alternate between the two sides, so three of them prove that both edges send the bird
    // back.
    EXPECT_GE(turns, 3);
}

TEST_F(PageFour, BackArrowTurnsToPageThreeAndThePageIsFreed) {
    // These pointers keep the two animations alive after the page has gone. A count of 1 at the
    // end then means that only the test still holds them, although the page was left in the middle
    // of a jump.
    eng::Ptr<eng::Animation> jumping = p4->jumpAnimation;
    eng::Ptr<eng::Animation> landing = p4->landAnimation;
    at(7);  // during the first jump
    tap(kBackArrow);
    run(0.45s);
    const auto scenes = sceneEvents();
    ASSERT_FALSE(scenes.empty());
    // The log was not cleared in this test, so the newest scene event is the one to look at.
    EXPECT_EQ(scenes.back().layer, "YStoy_three");
    EXPECT_TRUE(scenes.back().backwards);
    // The old page lives on during the turn; its frames, textures and animations can be checked
    // only after the turn is over.
    run(1.1s);
    EXPECT_EQ(screen(), "YStoy_three");
    EXPECT_FALSE(engine().frames().isLoaded("stoy4Images.plist"));
    EXPECT_FALSE(engine().textures().contains("y1p4bg.jpg"));
    EXPECT_EQ(jumping->refCount(), 1);
    EXPECT_EQ(landing->refCount(), 1);
}

}  // namespace
