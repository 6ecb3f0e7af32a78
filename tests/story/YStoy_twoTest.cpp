// Story page 2: the start-up run of sounds and the narration, the flash, house and person
// animations, the sweets' sparkle, the arrows and what the page frees.
#include <gtest/gtest.h>

#include "StoryFixture.hpp"
#include "YStoy_two.hpp"
#include "engine/widgets/ParticleSystem.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};

// `p2` is a bare pointer to the page on screen, so a test that leaves the page must take what it
// still needs from `p2` before the page goes.
class PageTwo : public storytest::StoryTest {
  protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests can use `p2`
    // without a null check.
    void SetUp() override {
        startPage("YStoy_two");
        p2 = page<YStoy_two>();
        ASSERT_NE(p2, nullptr);
    }
    // Looks at the page's direct children only. Each comparison adds 1 for a particle system and 0
    // for any other node.
    int sparkles() const {
        int n = 0;
        for (const auto& c : p2->children()) n += dynamic_cast<eng::ParticleSystem*>(c.get()) != nullptr;
        return n;
    }
    YStoy_two* p2 = nullptr;
};

TEST_F(PageTwo, StartsTheStoryMusicAndPlaysItsSoundsInTime) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy2Images.plist"));
    EXPECT_TRUE(audio().track.ends_with("bgmusic1.mp3"));
    EXPECT_FLOAT_EQ(audio().volume, 0.5f);
    // Clears what the page's start logged, so the lists and the `stopAll` count below begin at
    // zero.
    clearLog();
    struct Step {
        double at;
        std::vector<std::string> played;
    };
    // Each row holds everything played since `clearLog()`, not just the new sound, so a row also
    // fails when a sound comes early or twice. The empty row at 1.25 s shows that nothing plays
    // before the 1.3 s ring.
    const std::vector<Step> steps = {
        {1.25, {}},
        {1.3, {"p2-ring.mp3"}},
        {2.3, {"p2-ring.mp3", "p2-door.mp3"}},
        {2.5, {"p2-ring.mp3", "p2-door.mp3", "p2.mp3"}},
        {2.7, {"p2-ring.mp3", "p2-door.mp3", "p2.mp3", "p2-mouse.mp3"}},
    };
    for (const auto& s : steps) {
        at(s.at);
        EXPECT_EQ(effectsPlayed(), s.played) << "at " << s.at << " s";
    }
    // The narration stopped the bell and the door; the mouse plays alongside it.
    EXPECT_EQ(effectOps("stopAll"), 1);
}

TEST_F(PageTwo, FlashHouseAndPersonAnimations) {
    EXPECT_FALSE(p2->flashSprite->isVisible());
    at(1);
    EXPECT_TRUE(p2->flashSprite->isVisible());
    EXPECT_EQ(p2->person->imageName(), "y1p2ren1.png");
    at(1.8);
    EXPECT_EQ(p2->person->imageName(), "y1p2ren2.png");
    at(2);
    EXPECT_FALSE(p2->flashSprite->isVisible());
    EXPECT_EQ(p2->houseSprite->imageName(), "y1p2home1.png");
    at(2.2);
    EXPECT_EQ(p2->houseSprite->imageName(), "y1p2home2.png");
    at(3.4);
    EXPECT_EQ(p2->houseSprite->imageName(), "y1p2home4.png");
    EXPECT_EQ(p2->person->imageName(), "y1p2ren3.png");
    // Three more seconds with the same images show that both animations stop on their last picture
    // instead of looping or going back to the first.
    run(3s);
    EXPECT_EQ(p2->houseSprite->imageName(), "y1p2home4.png");
    EXPECT_EQ(p2->person->imageName(), "y1p2ren3.png");
}

TEST_F(PageTwo, EveryTouchOnASweetSparklesAgain) {
    at(3);
    clearLog();
    eng::Node* sweet = child(YStoy_two::kSweet1Tag);
    // The taps are 6 frames, or 0.1 s, apart, so each one lands while the sequence of the one
    // before is still running. After the loop only 0.3 s have passed since the first tap, less
    // than the 1.5 s a sparkle lasts, so all three systems are still there to count.
    for (int i = 0; i < 3; ++i) {
        tapNode(sweet);
        frames(6);
    }
    EXPECT_EQ(timesPlayed("p2-candy.mp3"), 3);
    EXPECT_EQ(sparkles(), 3);
    for (const auto& c : p2->children())
        if (auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get())) {
            EXPECT_EQ(ps->zOrder(), YStoy_two::kSparkleZ);
            EXPECT_EQ(ps->position(), sweet->position());
            EXPECT_DOUBLE_EQ(ps->duration().count(), 1.5);
        }
    EXPECT_GT(sweet->scale(), 1.0f);
    // The last sequence ends 1.9 s after the last touch; the sweet then rests at 1.
    run(1.9s);
    // This is read at about 5.2 s (3 + 0.3 + 1.9), well before the reminders start at 8.5 s, so no
    // reminder pulse can disturb the size.
    EXPECT_FLOAT_EQ(sweet->scale(), 1.0f);
    tapNode(child(YStoy_two::kSweet2Tag));
    EXPECT_EQ(timesPlayed("p2-candy.mp3"), 4);
}

TEST_F(PageTwo, SweetsRemindFromEightAndAHalfSeconds) {
    eng::Node* first = child(YStoy_two::kSweet1Tag);
    eng::Node* second = child(YStoy_two::kSweet2Tag);
    at(8.5);
    EXPECT_FLOAT_EQ(first->scale(), 1.0f);
    // Measuring the peak also runs the clock for 1 s, from 8.5 s to 9.5 s. The order of these
    // checks therefore matters: the second sweet is read just as its own pulse is due.
    EXPECT_NEAR(peakScaleOver(first, 1.0), 1.4f, 0.02f);
    EXPECT_FLOAT_EQ(second->scale(), 1.0f);  // its pulse starts at 9.5 s
    EXPECT_NEAR(peakScaleOver(second, 1.0), 1.4f, 0.02f);
}

TEST_F(PageTwo, NextArrowBeforeTwoSecondsMeansNoNarration) {
    at(1.5);
    clearLog();
    tap(kNextArrow);
    // The narration sends a `stopAll` of its own at 2.5 s, so the count is taken now, while the
    // arrow's is the only one possible.
    EXPECT_EQ(effectOps("stopAll"), 1);
    at(1.9);
    // The frame stops the page's timelines at 1.9 s, before the narration's call-back.
    at(3);
    // At 3 s both sounds would be overdue (2.5 s and 2.7 s), so their absence means they were
    // cancelled and not just still waiting.
    EXPECT_EQ(timesPlayed("p2.mp3"), 0);
    EXPECT_EQ(timesPlayed("p2-mouse.mp3"), 0);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "YStoy_three");
    EXPECT_EQ(scenes[0].transition, "slideInB");
    EXPECT_DOUBLE_EQ(scenes[0].duration, 1.5);
}

TEST_F(PageTwo, BackArrowTurnsBackToPageOneAndThePageIsFreed) {
    // The test takes its own references while the page is alive. They keep the animations readable
    // after the page is gone, so the counts at the end can show whether anything else still holds
    // them.
    eng::Ptr<eng::Animation> house = p2->houseAnimation;
    at(4);  // the person's animation has been built
    eng::Ptr<eng::Animation> person = p2->personAnimation;
    ASSERT_TRUE(house && person);
    tap(kBackArrow);
    at(4.45);
    const auto scenes = sceneEvents();
    ASSERT_FALSE(scenes.empty());
    // The log is not cleared in this test and may hold earlier scene changes, so only the last
    // entry is checked.
    EXPECT_EQ(scenes.back().layer, "YStoy_one");
    EXPECT_EQ(scenes.back().transition, "pageTurn");
    EXPECT_TRUE(scenes.back().backwards);
    run(1.1s);
    EXPECT_EQ(screen(), "YStoy_one");
    EXPECT_FALSE(engine().frames().isLoaded("stoy2Images.plist"));
    EXPECT_FALSE(engine().textures().contains("y1p2bg.jpg"));
    // Only the test holds the animations now.
    EXPECT_EQ(house->refCount(), 1);
    EXPECT_EQ(person->refCount(), 1);
}

}  // namespace
