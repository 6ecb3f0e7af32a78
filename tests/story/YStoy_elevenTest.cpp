// Story page 11: the narration in two pieces, the figure's animation every 4.5 s, the mirror
// that opens at 32 s and changes face with the sound of the face it leaves (the rule page 9
// shares), its 1.5 s rest, the ungated word, and the ways out.
#include <gtest/gtest.h>

#include "StoryFixture.hpp"
#include "YStoy_eleven.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};

class PageEleven : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_eleven");
        p11 = page<YStoy_eleven>();
        ASSERT_NE(p11, nullptr);
    }
    eng::Sprite* mirrorPicture() const {
        return p11->getChildByTag<eng::Sprite>(YStoy_eleven::kMirrorPictureTag);
    }
    YStoy_eleven* p11 = nullptr;
};

TEST_F(PageEleven, NarrationFigureArrowAndWordAtTheirTimes) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy11Images.plist"));
    EXPECT_EQ(analyticsCount("YStoy_eleven", 1), 0);  // no page views on this page
    const std::string track = audio().track;
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p11-1.mp3"});
    EXPECT_EQ(effectOps("stopAll"), 1);
    at(16.95);
    EXPECT_EQ(timesPlayed("p11-2.mp3"), 0);
    at(17);
    EXPECT_EQ(timesPlayed("p11-2.mp3"), 1);
    EXPECT_EQ(effectOps("stopAll"), 1);  // the second piece does not stop the first

    eng::Node* word = child(YStoy_eleven::kWordTag);
    at(31.3);
    EXPECT_FLOAT_EQ(word->scale(), 1.0f);
    at(31.3 + 0.35);
    EXPECT_NEAR(word->scale(), 1.2f, 1e-3);
    eng::Node* next = child(TzStoyBaseScene::kNextArrowTag);
    at(32);
    EXPECT_FLOAT_EQ(next->scale(), 1.0f);  // the arrow rests 5 s after 27 s
    EXPECT_GT(peakScaleOver(next, 0.6), 1.25f);
    EXPECT_EQ(audio().track, track);  // the page keeps the running music
}

TEST_F(PageEleven, FigureAnimatesEveryFourAndAHalfSeconds) {
    auto* figure = p11->getChildByTag<eng::Sprite>(YStoy_eleven::kFigureTag);
    // The 1.8 s animation starts each time more than 4.5 s have been counted since the last.
    std::vector<int> starts;
    size_t running = 0;
    while (sinceMark() < 14.5) {
        frames(1);
        if (figure->numberOfRunningActions() > running) starts.push_back(frameCount());
        running = figure->numberOfRunningActions();
        if (!starts.empty() && frameCount() == starts.back() + 36) {
            EXPECT_EQ(figure->imageName(), "y1p11tou2.png");
        }
        if (!starts.empty() && frameCount() == starts.back() + 108) {
            EXPECT_EQ(figure->imageName(), "y1p11tou1.png");
            EXPECT_EQ(figure->numberOfRunningActions(), 0u);
        }
    }
    ASSERT_EQ(starts.size(), 3u);
    int previous = frameCount() - int(sinceMark() * 60 + 0.5);
    for (int start : starts) {
        EXPECT_EQ(start - previous, 271);  // "more than 4.5 s": frame 271 of the count
        previous = start;
    }
}

TEST_F(PageEleven, MirrorOpensOnlyAfterThirtyTwoSeconds) {
    at(31.9);
    tapTag(YStoy_eleven::kMirrorTag);
    EXPECT_EQ(timesPlayed("p9nelo-heihei.mp3"), 0);
    EXPECT_EQ(mirrorPicture()->imageName(), "y1p11mirror2.png");
    at(32);
    tapTag(YStoy_eleven::kMirrorTag);
    EXPECT_EQ(mirrorPicture()->imageName(), "y1p11mirror2.png");
    at(32 + 1 / 60.0);  // more than 32 s
    tapTag(YStoy_eleven::kMirrorTag);
    EXPECT_EQ(timesPlayed("p9nelo-heihei.mp3"), 1);
    EXPECT_EQ(mirrorPicture()->imageName(), "y1p11mirror3.png");
}

struct Face {
    const char* picture;
    const char* sound;  // the sound of the face left
};

TEST_F(PageEleven, MirrorCyclesWithTheSoundOfTheFaceItLeaves) {
    const Face faces[] = {{"y1p11mirror3.png", "p9nelo-heihei.mp3"},
                          {"y1p11mirror4.png", "p9nelo-huhei.mp3"},
                          {"y1p11mirror2.png", "p9nelo-hhe.mp3"},
                          {"y1p11mirror3.png", "p9nelo-heihei.mp3"}};
    at(33);
    for (const auto& f : faces) {
        clearLog();
        tapTag(YStoy_eleven::kMirrorTag);
        EXPECT_EQ(mirrorPicture()->imageName(), f.picture);
        EXPECT_EQ(effectsPlayed(), std::vector<std::string>{f.sound});
        run(1.6s);
    }
}

TEST_F(PageEleven, MirrorRestsOneAndAHalfSecondsAfterEachTouch) {
    at(40);  // the reminder pulse enlarges the mirror: its box still answers
    mark();
    tapTag(YStoy_eleven::kMirrorTag);
    ASSERT_EQ(mirrorPicture()->imageName(), "y1p11mirror3.png");
    at(1.5);
    tapTag(YStoy_eleven::kMirrorTag);
    EXPECT_EQ(mirrorPicture()->imageName(), "y1p11mirror3.png");
    at(1.5 + 1 / 60.0);
    tapTag(YStoy_eleven::kMirrorTag);
    EXPECT_EQ(mirrorPicture()->imageName(), "y1p11mirror4.png");
}

TEST_F(PageEleven, WordHasNoGate) {
    at(2);
    tapTag(YStoy_eleven::kWordTag);
    run(0.1s);
    tapTag(YStoy_eleven::kWordTag);
    EXPECT_EQ(timesPlayed("kaixin.mp3"), 2);
    run(0.8s);
    EXPECT_FLOAT_EQ(child(YStoy_eleven::kWordTag)->scale(), 1.0f);
}

struct Way {
    eng::Point arrow;
    const char* to;
    bool backwards;
};

class PageElevenWays : public PageEleven, public testing::WithParamInterface<Way> {};

TEST_P(PageElevenWays, ArrowTurnsThePageAndFreesIt) {
    const Way w = GetParam();
    eng::Ptr<eng::Animation> figure = p11->figureAnimation;
    at(5);
    const std::string track = audio().track;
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
    EXPECT_FALSE(engine().frames().isLoaded("stoy11Images.plist"));
    EXPECT_EQ(figure->refCount(), 1);
    EXPECT_EQ(audio().track, track);
}

INSTANTIATE_TEST_SUITE_P(Arrows, PageElevenWays,
                         testing::Values(Way{kBackArrow, "YStoy_ten", true},
                                         Way{kNextArrow, "YStoy_twelve", false}),
                         [](const testing::TestParamInfo<Way>& p) { return std::string("To") + p.param.to; });

}  // namespace
