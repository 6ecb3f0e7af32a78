#pragma once
// What the story pages from 5 on share in their tests: the word-picture reaction with its
// 2.4 s gate, a reminder pulse starting at its time, and leaving by an arrow.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    // A reminder or word pulse: the node rests at scale 1 for the half second before `start`
    // (seconds since the mark), then pulses to `peak` within the next second.
    struct Pulse {
        eng::Node* node;
        double start;
        float peak;
    };
    // Runs the page frame by frame through all the pulses (they may overlap) and checks each.
    void expectPulses(const std::vector<Pulse>& pulses) {
        std::vector<float> before(pulses.size(), 1), during(pulses.size(), 0);
        double end = 0;
        for (const auto& p : pulses) end = std::max(end, p.start + 1.0);
        while (sinceMark() < end) {
            frames(1);
            for (size_t i = 0; i < pulses.size(); ++i) {
                ASSERT_NE(pulses[i].node, nullptr);
                const float s = pulses[i].node->scale();
                if (sinceMark() < pulses[i].start - 1e-6) {
                    if (sinceMark() >= pulses[i].start - 0.5) before[i] = std::max(before[i], s);
                }
                if (sinceMark() >= pulses[i].start - 1e-6 && sinceMark() <= pulses[i].start + 1.0)
                    during[i] = std::max(during[i], s);
            }
        }
        for (size_t i = 0; i < pulses.size(); ++i) {
            EXPECT_NEAR(before[i], 1.0f, 1e-4) << "pulse " << i << " before " << pulses[i].start << " s";
            EXPECT_NEAR(during[i], pulses[i].peak, 0.02f)
                << "pulse " << i << " from " << pulses[i].start << " s";
        }
    }
    void expectPulseFrom(eng::Node* node, double start, float peak) { expectPulses({{node, start, peak}}); }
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
