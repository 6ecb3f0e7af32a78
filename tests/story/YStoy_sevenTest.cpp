// Story page 7: the third track, the narration and Nelo's animation, the three cakes appearing
// one by one with their sounds and wobbling when touched, Nelo's alternating faces, the words
// and the arrows (back into page 6 restores the first track).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PageChecks.hpp"
#include "YStoy_seven.hpp"
#include "engine/widgets/Waves.hpp"
#include "widgets/WidgetTestSupport.hpp"

using namespace std::chrono_literals;

namespace {

using storytest::kBackArrow;
using storytest::kNextArrow;

class PageSeven : public storytest::PageTest {
  protected:
    void SetUp() override {
        startPage("YStoy_seven");
        p7 = page<YStoy_seven>();
        ASSERT_NE(p7, nullptr);
    }
    eng::Sprite* nelo() const { return p7->neloSprite; }
    YStoy_seven* p7 = nullptr;
};

TEST_F(PageSeven, ThirdTrackNarrationAndNelosAnimation) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy7Images.plist"));
    EXPECT_TRUE(audio().track.ends_with("bgmusic3.mp3"));
    EXPECT_TRUE(audio().trackLoops);
    EXPECT_FLOAT_EQ(audio().volume, 0.5f);
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p7-1.mp3"});
    at(12.95);
    EXPECT_EQ(timesPlayed("p7-2.mp3"), 0);
    at(13);
    EXPECT_EQ(timesPlayed("p7-2.mp3"), 1);
    EXPECT_EQ(effectOps("stopAll"), 1);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0001.png");
    EXPECT_EQ(nelo()->numberOfRunningActions(), 0u);
    at(18.55);
    EXPECT_GT(nelo()->numberOfRunningActions(), 0u);
    at(20.8);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0010.png");
    at(21.3);  // the loop of frames 7 to 10
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0008.png");
}

TEST_F(PageSeven, CakesAppearOneByOneWithTheirSounds) {
    struct Appear {
        int tag;
        double at;
    };
    const Appear order[] = {{3, 23},    {6, 23.27}, {9, 23.45}, {2, 26},   {5, 26.27},
                            {8, 26.45}, {1, 30},    {4, 30.27}, {7, 30.45}};
    clearLog();
    for (const auto& a : order) {
        at(a.at - 0.02);
        EXPECT_FALSE(child(a.tag)->isVisible()) << "tag " << a.tag;
        at(a.at + 0.02);
        EXPECT_TRUE(child(a.tag)->isVisible()) << "tag " << a.tag;
    }
    const auto played = effectsPlayed();
    std::vector<std::string> cakes;
    for (const auto& f : played)
        if (f.starts_with("p7-cake")) cakes.push_back(f);
    EXPECT_EQ(cakes, (std::vector<std::string>{"p7-cake1.mp3", "p7-cake2.mp3", "p7-cake3.mp3"}));
}

TEST_F(PageSeven, CakeSoundsAtTheirTimes) {
    clearLog();
    const std::pair<double, const char*> sounds[] = {
        {23.3, "p7-cake1.mp3"}, {26.3, "p7-cake2.mp3"}, {30.3, "p7-cake3.mp3"}};
    for (const auto& [t, file] : sounds) {
        at(t - 0.02);
        EXPECT_EQ(timesPlayed(file), 0) << file;
        at(t + 0.02);
        EXPECT_EQ(timesPlayed(file), 1) << file;
    }
}

TEST_F(PageSeven, CakesWobbleOnlyOnceVisibleAndNeverThroughTheirStands) {
    eng::Node* left = child(9);
    at(22);
    clearLog();
    tapNode(left);  // not there yet
    EXPECT_EQ(timesPlayed("p7-doudong.mp3"), 0);
    at(23.5);
    tap({231 - 105, 519});  // the left stand's edge, outside the cake
    EXPECT_EQ(timesPlayed("p7-doudong.mp3"), 0);
    tapNode(left);
    frames(6);
    tapNode(left);  // a second wobble on top of the first
    EXPECT_EQ(timesPlayed("p7-doudong.mp3"), 2);
    frames(1);
    EXPECT_EQ(eng::activeGridEffectCount(*left), 2u);
    frames(30);
    EXPECT_EQ(eng::activeGridEffectCount(*left), 0u);
    tapNode(child(8));  // the middle cake is still hidden
    EXPECT_EQ(timesPlayed("p7-doudong.mp3"), 2);
}

// The wobble is a 10 x 10 grid whose vertices move by two waves of amplitude 3, up and down
// and left and right: the drawn grid matches that displacement at one moment of the effect.
TEST_F(PageSeven, CakeWobbleIsTwoWavesOfAmplitudeThreeOnATenByTenGrid) {
    eng::Node* left = child(9);
    at(23.5);
    tapNode(left);
    frames(8);
    const auto drawn = widgettest::drawNode(*left);
    ASSERT_EQ(drawn.calls.size(), 1u);
    const auto& vertices = drawn.calls[0].vertices;
    ASSERT_EQ(vertices.size(), 11u * 11u);
    const eng::Size size = left->contentSize();
    const eng::Point origin = left->position() - eng::Point(size.width / 2, size.height / 2);
    // The effect's own time lies on a frame boundary; find the one the drawing shows.
    auto worstMiss = [&](float t) {
        float worst = 0;
        for (int j = 0; j <= 10; ++j)
            for (int i = 0; i <= 10; ++i) {
                const eng::Point local(size.width * float(i) / 10, size.height * float(j) / 10);
                const eng::Point want = origin + local + eng::wavesDisplacement(local, t, 2, 3, true, true);
                const eng::Point got = vertices[size_t(j * 11 + i)].position;
                worst = std::max({worst, std::abs(got.x - want.x), std::abs(got.y - want.y)});
            }
        return worst;
    };
    float best = 1e9f;
    for (int k = 1; k < 30; ++k) best = std::min(best, worstMiss(float(k) / 30));
    EXPECT_LT(best, 1e-2f);
}

TEST_F(PageSeven, NeloOpensAtTwentyAndAHalfSecondsAndHisFacesAlternate) {
    at(20.45);
    tapNode(nelo());  // during his first animation, still closed
    at(20.5);
    tapNode(nelo());  // during his first animation, now open: face 1 replaces it
    frames(1);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0011.png");
    mark();
    at(0.3);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0001.png");  // loop of 1 to 4
    at(0.5);
    tapNode(nelo());  // closed for 1 s: no change of face
    frames(1);
    EXPECT_NE(nelo()->imageName(), "y1p7pirou0005.png");
    at(1.0);
    tapNode(nelo());
    frames(1);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0005.png");
    at(1.3);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0006.png");
    at(1.55);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0007.png");  // loop of 7 to 10
    at(2.05);
    tapNode(nelo());
    frames(1);
    EXPECT_EQ(nelo()->imageName(), "y1p7pirou0011.png");  // face 1 again
}

TEST_F(PageSeven, NeloIsClosedBeforeTwentyAndAHalfSeconds) {
    at(5);
    tapNode(nelo());
    EXPECT_EQ(nelo()->numberOfRunningActions(), 0u);
}

TEST_F(PageSeven, WordPulsesAndReactions) {
    // The next arrow: goNextWarning(26), its first pulse 5 s later.
    expectPulses({{child(51), 4.7, 1.2f},
                  {child(52), 11.2, 1.2f},
                  {child(53), 23, 1.2f},
                  {child(54), 26, 1.2f},
                  {child(55), 30.5, 1.2f},
                  {child(TzStoyBaseScene::kNextArrowTag), 31, 1.3f}});
    for (const auto& w :
         {storytest::WordCase{51, 1.07f, "nelo.mp3"}, storytest::WordCase{52, 1.1f, "yuebing.mp3"},
          storytest::WordCase{53, 1.13f, "yuebing.mp3"}, storytest::WordCase{54, 1.13f, "yuebing.mp3"},
          storytest::WordCase{55, 1.13f, "yuebing.mp3"}})
        expectWordReaction(w);
}

TEST_F(PageSeven, BackArrowToPageSixRestoresTheFirstTrack) {
    eng::Ptr<eng::Animation> loop = p7->neloLoop2;
    at(2);
    const int starts = audio().trackStarts;
    expectTurn(kBackArrow, "YStoy_six", true, "stoy7Images.plist");
    EXPECT_TRUE(audio().track.ends_with("bgmusic1.mp3"));
    EXPECT_EQ(audio().trackStarts, starts + 1);
    EXPECT_EQ(loop->refCount(), 1);
}

TEST_F(PageSeven, NextArrowToPageEightKeepsTheThirdTrack) {
    at(1);
    const int starts = audio().trackStarts;
    expectTurn(kNextArrow, "YStoy_eight", false, "stoy7Images.plist");
    EXPECT_TRUE(audio().track.ends_with("bgmusic3.mp3"));
    EXPECT_EQ(audio().trackStarts, starts);
}

}  // namespace
