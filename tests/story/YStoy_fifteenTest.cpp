// Story page 15: the text's five lines, the animals arriving one by one with their sound, the
// scene change at 20 s (the framing pictures and the animals gone, the beams and their random
// blinking, the glows, the large light), the plain move to page 16 at 21.7 s, the next arrow's
// page-turn at any time (also during the light) and the other ways out.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenRegistry.hpp"
#include "StoryFixture.hpp"
#include "YStoy_fifteen.hpp"
#include "engine/base/Random.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr eng::Point kHome{50, 720};
constexpr double kFrame = 1 / 60.0;

class PageFifteen : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_fifteen");
        p15 = page<YStoy_fifteen>();
        ASSERT_NE(p15, nullptr);
    }
    eng::Sprite* text() const { return p15->getChildByTag<eng::Sprite>(YStoy_fifteen::kTextTag); }
    YStoy_fifteen* p15 = nullptr;
};

TEST_F(PageFifteen, TextShowsLinesOneToFiveOnceEachThenFadesAway) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy15Images.plist"));
    EXPECT_EQ(text()->opacity(), 0);
    // Each line is shown when the fade-out before it ends, and is fully in 0.5 s later.
    const double shown[] = {0.5, 7.5, 10.5, 13.5, 16.5};
    for (int line = 1; line <= YStoy_fifteen::kLines; ++line) {
        at(shown[line - 1] - kFrame);
        if (line == 1)
            EXPECT_EQ(text()->opacity(), 0);
        else
            EXPECT_EQ(text()->imageName(), "y1p15talk" + std::to_string(line - 1) + ".png")
                << "line " << line;
        at(shown[line - 1] + kFrame);
        EXPECT_EQ(text()->imageName(), "y1p15talk" + std::to_string(line) + ".png");
        at(shown[line - 1] + 0.5 + kFrame);
        EXPECT_EQ(text()->opacity(), 255) << "line " << line;
    }
    at(19.3);
    EXPECT_EQ(text()->opacity(), 255);
    at(19.8 + kFrame);
    EXPECT_EQ(text()->opacity(), 0);
    at(21.6);
    EXPECT_EQ(text()->imageName(), "y1p15talk5.png");  // never a sixth
}

TEST_F(PageFifteen, AnimalsArriveOneByOneEachWithItsSound) {
    struct Arrival {
        eng::Sprite* animal;
        double at;
        eng::Point to;
    };
    const Arrival arrivals[] = {{p15->mouse, 7, {760, 535}},
                                {p15->rabbit, 9, {486.5f, 534}},
                                {p15->elephant, 12, {437, 291}},
                                {p15->cat, 15, {590, 635}},
                                {p15->lion, 19, {687, 308}}};
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p15.mp3"});
    eng::Node* star = child(YStoy_fifteen::kStarTag);
    EXPECT_FALSE(star->isVisible());
    int n = 0;
    for (const auto& a : arrivals) {
        ++n;
        const eng::Point from = a.animal->position();
        at(a.at - kFrame);
        EXPECT_EQ(timesPlayed("p15-animal.mp3"), n - 1) << "arrival " << n;
        EXPECT_EQ(a.animal->position(), from) << "arrival " << n;
        at(a.at);
        EXPECT_EQ(timesPlayed("p15-animal.mp3"), n) << "arrival " << n;
        at(a.at + 0.3);
        EXPECT_NEAR(a.animal->positionX(), a.to.x, 1e-3) << "arrival " << n;
        EXPECT_NEAR(a.animal->positionY(), a.to.y, 1e-3) << "arrival " << n;
        if (n == 1) {
            EXPECT_TRUE(star->isVisible());
            at(7.4);
            EXPECT_NEAR(star->rotation(), 360, 1e-3);
        }
    }
}

TEST_F(PageFifteen, SceneChangeAtTwentySeconds) {
    // The animals and the framing pictures lie where the test can see them go.
    eng::Node* layer = p15;
    const size_t animals = 5;
    at(20 - kFrame);
    ASSERT_NE(layer->getChildByTag(YStoy_fifteen::kFrontPictureTag), nullptr);
    EXPECT_TRUE(p15->lights.empty());
    clearLog();
    at(20);
    EXPECT_EQ(timesPlayed("p15-zhuanchang.mp3"), 1);
    EXPECT_EQ(layer->getChildByTag(YStoy_fifteen::kFrontPictureTag), nullptr);
    EXPECT_EQ(layer->getChildByTag(YStoy_fifteen::kBackPictureTag), nullptr);
    ASSERT_EQ(p15->lights.size(), size_t(YStoy_fifteen::kBeams));
    for (int i = 0; i < YStoy_fifteen::kBeams; ++i) {
        const eng::Sprite* beam = p15->lights[size_t(i)].get();
        const auto& want = YStoy_fifteen::kBeamTable[i];
        EXPECT_EQ(beam->parent(), layer) << "beam " << i + 1;
        EXPECT_EQ(beam->position(), (eng::Point{512, 382}));
        EXPECT_EQ(beam->zOrder(), 25);
        EXPECT_FLOAT_EQ(beam->rotation(), want.rotation) << "beam " << i + 1;
        EXPECT_FLOAT_EQ(beam->scaleX(), want.scaleX) << "beam " << i + 1;
        EXPECT_FLOAT_EQ(beam->scaleY(), want.scaleY) << "beam " << i + 1;
        EXPECT_EQ(beam->opacity(), want.opacity) << "beam " << i + 1;
    }
    EXPECT_FLOAT_EQ(YStoy_fifteen::kBeamTable[11].rotation, -230);
    frames(1);
    EXPECT_TRUE(p15->catPicture->isVisible());
    EXPECT_TRUE(p15->glow->isVisible());
    // The animals are gone at once, and the page holds no pointer to them any more.
    EXPECT_EQ(p15->mouse, nullptr);
    EXPECT_EQ(p15->rabbit, nullptr);
    EXPECT_EQ(p15->elephant, nullptr);
    EXPECT_EQ(p15->cat, nullptr);
    EXPECT_EQ(p15->lion, nullptr);
    size_t left = 0;
    for (eng::Node* c : layer->children()) left += c->zOrder() >= 1 && c->zOrder() <= 4;
    EXPECT_EQ(left, 0u) << "of " << animals << " animals";

    at(21.5);
    EXPECT_EQ(child(YStoy_fifteen::kLightTag)->opacity(), 255);
    at(22);  // the page leaves at 22.1 s, in the middle of the second spin
    EXPECT_NEAR(p15->glow->rotation(), 360, 1e-2);
    EXPECT_NEAR(p15->catPicture->scale(), 1.45f, 1e-4);
}

TEST_F(PageFifteen, BeamsBlinkAsTheSeededDrawsPickThem) {
    std::vector<std::vector<size_t>> picked;
    for (uint64_t seed : {7u, 8u}) {
        SCOPED_TRACE(seed);
        if (!picked.empty()) {  // a new visit
            ASSERT_TRUE(ScreenRegistry::replaceScene("YStoy_fifteen"));
            frames(1);
            mark();
            p15 = page<YStoy_fifteen>();
            ASSERT_NE(p15, nullptr);
        }
        at(19.9);
        engine().random().seed(seed);
        eng::Random same;
        same.seed(seed);
        std::vector<size_t> loops(YStoy_fifteen::kBeams, 0);
        for (int i = 0; i < YStoy_fifteen::kBeams; ++i) {
            const uint32_t m = same.arc4random() % YStoy_fifteen::kBeams;
            same.arc4random();
            same.arc4random();
            ++loops[m];
        }
        at(20);
        ASSERT_EQ(p15->lights.size(), size_t(YStoy_fifteen::kBeams));
        for (size_t i = 0; i < loops.size(); ++i)
            EXPECT_EQ(p15->lights[i]->numberOfRunningActions(), loops[i]) << "beam " << i + 1;
        // Every picked beam shows within 1 s and hides within 0.7 s after; the others never show.
        std::vector<bool> seen(loops.size(), false);
        for (int f = 0; f < 60 * 1.6; ++f) {
            frames(1);
            for (size_t i = 0; i < loops.size(); ++i) seen[i] = seen[i] || p15->lights[i]->isVisible();
        }
        for (size_t i = 0; i < loops.size(); ++i) EXPECT_EQ(seen[i], loops[i] > 0) << "beam " << i + 1;
        picked.push_back(loops);
    }
    EXPECT_NE(picked[0], picked[1]);
}

TEST_F(PageFifteen, GoesOnToPageSixteenByItselfWithoutATransition) {
    at(21.7 - 2 * kFrame);
    clearLog();
    frames(1);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 0);  // not leaving yet
    at(21.7 + kFrame);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);  // goNextScene: the click and the arrow's pulse
    EXPECT_GT(peakScaleOver(child(TzStoyBaseScene::kNextArrowTag), 0.2), 1.15f);
    run(0.3s);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "YStoy_sixteen");
    EXPECT_EQ(scenes[0].transition, "none");
    frames(1);
    EXPECT_EQ(screen(), "YStoy_sixteen");
    EXPECT_FALSE(engine().frames().isLoaded("stoy15Images.plist"));
}

class PageFifteenNext : public PageFifteen, public testing::WithParamInterface<double> {};

TEST_P(PageFifteenNext, NextArrowTurnsToPageSixteenAtOnceAndNothingFollows) {
    at(GetParam());
    clearLog();
    const size_t timeline = p15->numberOfRunningActions();
    tap(kNextArrow);
    // Nothing of the page is stopped: its sounds play on and its timeline runs on, silent.
    EXPECT_EQ(effectOps("stopAll"), 0);
    EXPECT_EQ(p15->numberOfRunningActions(), timeline);
    frames(1);
    auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "YStoy_sixteen");
    EXPECT_EQ(scenes[0].transition, "pageTurn");
    EXPECT_DOUBLE_EQ(scenes[0].duration, 1);
    EXPECT_FALSE(scenes[0].backwards);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 0);
    const int stops = effectOps("stopAll");
    // The page's own timeline (the move at 21.7 s included) does nothing more: no effect is
    // stopped before page 16 starts its narration.
    run(0.45s);
    EXPECT_EQ(effectOps("stopAll"), stops);
    run(2.55s);
    EXPECT_EQ(screen(), "YStoy_sixteen");
    EXPECT_EQ(sceneEvents().size(), 1u);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 0);
    EXPECT_EQ(timesPlayed("p15-animal.mp3"), 0);
    EXPECT_EQ(timesPlayed("p15-zhuanchang.mp3"), 0);
}

// Before the animals, while one arrives, during the large light's fade and just before the move.
INSTANTIATE_TEST_SUITE_P(Times, PageFifteenNext, testing::Values(2.0, 6.95, 20.5, 21.6),
                         [](const testing::TestParamInfo<double>& p) {
                             return "At" + std::to_string(int(p.param * 100)) + "cs";
                         });

TEST_F(PageFifteen, BackArrowDuringTheLightWinsOverTheTimedMove) {
    at(21.5);
    clearLog();
    tap(kBackArrow);
    run(0.45s);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
    EXPECT_EQ(effectOps("stopAll"), 2);  // the arrow's and the turn's, none from the page
    run(1.5s);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "YStoy_fourteen");
    EXPECT_TRUE(scenes[0].backwards);
    EXPECT_EQ(screen(), "YStoy_fourteen");
}

TEST_F(PageFifteen, HomeDuringTheLightWinsOverTheTimedMove) {
    at(21.5);
    clearLog();
    tap(kHome);
    run(2s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_EQ(sceneChanges(), std::vector<std::string>{"TzMainMenuScene"});
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
}

// The page goes on during the home button's pulse as every page does: the narration due at
// 0.5 s starts inside it, and stops when the main menu replaces the page.
TEST_F(PageFifteen, HomeBeforeTheNarrationLetsItStartAndStopsItAtTheReplacement) {
    at(0.3);
    clearLog();
    tap(kHome);
    run(0.3s);  // the narration's call at 0.5 s falls inside the home button's pulse
    EXPECT_EQ(timesPlayed("p15.mp3"), 1);
    run(0.3s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    for (const auto& effect : audio().effects)
        EXPECT_FALSE(effect.path.ends_with("p15.mp3")) << "still playing";
}

}  // namespace
