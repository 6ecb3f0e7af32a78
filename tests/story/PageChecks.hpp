#pragma once
// What the story pages from 5 on share in their tests: the word-picture reaction with its
// 2.4 s gate, a reminder pulse starting at its time, and leaving by an arrow.
#include <gtest/gtest.h>

#include <string>

#include "StoryFixture.hpp"

namespace storytest {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};

// A word picture's touch reaction: its peak scale and its sound.
struct WordCase {
    int tag;
    float scale;
    const char* sound;
};

class PageTest : public StoryTest {
  protected:
    // Touches the word now: the sound plays once, the word grows to its scale, stays closed
    // for the 2.4 s of its pulse (a touch at 2.35 s plays nothing) and opens again at 2.4 s.
    void expectWordReaction(const WordCase& w) {
        eng::Node* word = child(w.tag);
        clearLog();
        mark();
        tapTag(w.tag);
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>{w.sound}) << "word " << w.tag;
        at(0.2);
        EXPECT_NEAR(word->scale(), w.scale, 1e-4) << "word " << w.tag;
        at(2.35);
        tapTag(w.tag);
        EXPECT_EQ(timesPlayed(w.sound), 1) << "word " << w.tag << " closed";
        at(2.4);
        EXPECT_FLOAT_EQ(word->scale(), 1.0f);
        tapTag(w.tag);
        EXPECT_EQ(timesPlayed(w.sound), 2) << "word " << w.tag << " open again";
        at(5);  // let the second reaction end
    }
    // The node rests at scale 1 until `start` s after the page's set-up, then pulses to `peak`
    // within the next second.
    void expectPulseFrom(eng::Node* node, double start, float peak) {
        ASSERT_NE(node, nullptr);
        at(start);
        EXPECT_NEAR(node->scale(), 1.0f, 1e-4) << "before " << start << " s";
        EXPECT_NEAR(peakScaleOver(node, 1.0), peak, 0.02f) << "from " << start << " s";
    }
    // Taps the arrow and answers the scene change it asks for 0.4 s later (none: empty).
    std::vector<eng::SceneEvent> leaveBy(eng::Point arrow) {
        clearLog();
        tap(arrow);
        run(std::chrono::milliseconds(450));
        return sceneEvents();
    }
    // Leaving by the arrow turns to `to` (backwards or forwards, 1 s page turn); once the
    // turn is over `to` runs and the page's atlas is unloaded.
    void expectTurn(eng::Point arrow, const std::string& to, bool backwards, const std::string& atlas) {
        const auto scenes = leaveBy(arrow);
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, to);
        EXPECT_EQ(scenes[0].transition, "pageTurn");
        EXPECT_DOUBLE_EQ(scenes[0].duration, 1.0);
        EXPECT_EQ(scenes[0].backwards, backwards);
        run(std::chrono::milliseconds(1100));
        EXPECT_EQ(screen(), to);
        EXPECT_FALSE(engine().frames().isLoaded(atlas));
    }
};

}  // namespace storytest
