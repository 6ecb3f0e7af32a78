// Story page 16, the last page: the zoom and what lives inside the background, the animals and
// words at their times, the hidden next arrow, the radio's gate and its seeded tunes, the moon's
// faces, the stars' rests, the hit test in the background's space, the reminder a touch ends at
// the radio's own size, a missing background, and the ways out.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ScreenRegistry.hpp"
#include "StoryFixture.hpp"
#include "YStoy_sixteen.hpp"
#include "engine/base/Random.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr eng::Point kHome{50, 720};
constexpr double kFrame = 1 / 60.0;

class PageSixteen : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage("YStoy_sixteen");
        p16 = page<YStoy_sixteen>();
        ASSERT_NE(p16, nullptr);
    }
    eng::Node* inBackground(int tag) const { return p16->background()->getChildByTag(tag); }
    eng::Sprite* radio() const { return static_cast<eng::Sprite*>(inBackground(YStoy_sixteen::kRadioTag)); }
    eng::Sprite* moon() const { return static_cast<eng::Sprite*>(inBackground(YStoy_sixteen::kMoonTag)); }
    eng::Sprite* companion() const {
        return static_cast<eng::Sprite*>(inBackground(YStoy_sixteen::kCompanionTag));
    }
    // The layer-space point in the middle of a background child's box in the background's own
    // space: where the page's hit test looks for it.
    static eng::Point boxMiddle(const eng::Node* n) {
        const eng::Rect box = n->boundingBox();
        return {box.midX(), box.midY()};
    }
    void touchRadio() { tap(boxMiddle(radio())); }
    void touchMoon() { tap(boxMiddle(moon())); }
    std::vector<std::string> tunesPlayed() {
        std::vector<std::string> out;
        for (const auto& f : effectsPlayed())
            if (f.starts_with("p16-audio")) out.push_back(f);
        return out;
    }
    YStoy_sixteen* p16 = nullptr;
};

TEST_F(PageSixteen, BackgroundZoomsOutAndItsChildrenAppearOnTime) {
    EXPECT_TRUE(engine().frames().isLoaded("stoy16Images.plist"));
    eng::Node* bg = p16->background();
    const float s = p16->fitScale();
    EXPECT_FLOAT_EQ(s, 1280 / bg->contentSize().width);
    EXPECT_FLOAT_EQ(bg->scale(), s * 1.3f);
    EXPECT_EQ(radio()->parent(), bg);
    EXPECT_EQ(moon()->opacity(), 0);
    at(0.3);
    EXPECT_FLOAT_EQ(bg->scale(), s * 1.3f);
    at(2.8);
    EXPECT_NEAR(bg->scale(), s, 1e-5);
    at(9);
    EXPECT_EQ(moon()->opacity(), 0);
    at(10);
    EXPECT_EQ(moon()->opacity(), 255);
    EXPECT_EQ(companion()->opacity(), 255);
}

TEST_F(PageSixteen, NarrationGlowsAnimalsAndWordsAtTheirTimes) {
    clearLog();
    at(0.5);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"p16.mp3"});
    EXPECT_EQ(effectOps("stopAll"), 1);
    struct Flash {
        int tag;
        double from;
    };
    for (const Flash f : {Flash{YStoy_sixteen::kElephantTag, 3}, Flash{YStoy_sixteen::kDogTag, 4},
                          Flash{YStoy_sixteen::kRabbitTag, 5}}) {
        at(f.from - kFrame);
        EXPECT_FALSE(child(f.tag)->isVisible()) << "tag " << f.tag;
        at(f.from + kFrame);
        EXPECT_TRUE(child(f.tag)->isVisible()) << "tag " << f.tag;
    }
    // Word 2 began pulsing at 4.5 s: its second pulse peaks at 5.37 s, within the frame
    // before this one.
    at(4.5 + 0.52 + 0.35);
    EXPECT_NEAR(child(YStoy_sixteen::kWord2Tag)->scale(), 1.2f, 0.02f);
    at(6 + kFrame);
    for (int tag : {YStoy_sixteen::kElephantTag, YStoy_sixteen::kDogTag, YStoy_sixteen::kRabbitTag})
        EXPECT_FALSE(child(tag)->isVisible()) << "tag " << tag;
    struct Pulse {
        int tag;
        double at;
    };
    mark();
    const double since = 6 + kFrame;
    for (const Pulse p : {Pulse{YStoy_sixteen::kWord1Tag, 6}, Pulse{YStoy_sixteen::kWord3Tag, 13.3}}) {
        at(p.at - since + 0.35);
        EXPECT_NEAR(child(p.tag)->scale(), 1.2f, 1e-3) << "tag " << p.tag;
    }
    at(16 - since);
    EXPECT_FLOAT_EQ(radio()->scale(), 1.0f);
    at(16.35 - since);
    EXPECT_NEAR(radio()->scale(), 1.2f, 1e-3);
}

TEST_F(PageSixteen, TheHiddenNextArrowLeadsNowhere) {
    EXPECT_FALSE(child(TzStoyBaseScene::kNextArrowTag)->isVisible());
    at(3);
    clearLog();
    tap(kNextArrow);
    run(2s);
    EXPECT_TRUE(sceneEvents().empty());
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 0);
    EXPECT_EQ(screen(), "YStoy_sixteen");
}

TEST_F(PageSixteen, RadioPlaysOneTuneAndRestsTwoPointNineSeconds) {
    at(4);
    clearLog();
    mark();
    touchRadio();
    EXPECT_EQ(tunesPlayed().size(), 1u);
    frames(1);
    EXPECT_TRUE(child(YStoy_sixteen::kSignalTag)->isVisible());
    EXPECT_TRUE(child(YStoy_sixteen::kFirstNoteTag)->isVisible());
    EXPECT_FALSE(child(YStoy_sixteen::kFirstNoteTag + 2)->isVisible());
    at(0.6 + kFrame);
    EXPECT_TRUE(child(YStoy_sixteen::kFirstNoteTag + 3)->isVisible());
    at(2.9 - kFrame);
    touchRadio();
    EXPECT_EQ(tunesPlayed().size(), 1u);
    at(2.9 + kFrame);
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(child(YStoy_sixteen::kFirstNoteTag + n)->isVisible());
    touchRadio();
    EXPECT_EQ(tunesPlayed().size(), 2u);  // a new tune does not stop the one before
    EXPECT_EQ(effectOps("stop"), 0);
    EXPECT_EQ(effectOps("stopAll"), 0);
}

TEST_F(PageSixteen, TunesFollowTheSeededDraws) {
    at(3);
    engine().random().seed(11);
    eng::Random same;
    same.seed(11);
    clearLog();
    std::vector<std::string> expected;
    for (int n = 0; n < 12; ++n) {
        expected.push_back(YStoy_sixteen::kTuneFiles[YStoy_sixteen::tuneFor(same.arc4random())]);
        touchRadio();
        run(3s);
    }
    EXPECT_EQ(tunesPlayed(), expected);
}

TEST(PageSixteenTunes, EveryDrawPicksOneOfThreeTunesAboutEvenly) {
    struct Case {
        uint32_t draw;
        int tune;
    };
    // Taken as signed: -1 % 3 = -1 -> 1; INT_MIN % 3 = -2 -> 2; -3 % 3 = 0.
    for (const Case c :
         {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{5, 2}, Case{0xFFFFFFFFu, 1}, Case{0xFFFFFFFEu, 2},
          Case{0xFFFFFFFDu, 0}, Case{0x80000000u, 2}, Case{0x7FFFFFFFu, 1}})
        EXPECT_EQ(YStoy_sixteen::tuneFor(c.draw), c.tune) << c.draw;
    eng::Random random;
    random.seed(3);
    int counts[YStoy_sixteen::kTunes] = {};
    for (int i = 0; i < 3000; ++i) {
        const int t = YStoy_sixteen::tuneFor(random.arc4random());
        ASSERT_GE(t, 0);
        ASSERT_LT(t, YStoy_sixteen::kTunes);
        ++counts[t];
    }
    for (int n : counts) EXPECT_NEAR(n, 1000, 100);
}

TEST_F(PageSixteen, TouchDuringTheRadiosPulseLeavesItAtItsOwnSize) {
    at(16.2);
    ASSERT_GT(radio()->scale(), 1.05f);
    touchRadio();
    EXPECT_FLOAT_EQ(radio()->scale(), 1.0f);
    EXPECT_FLOAT_EQ(peakScaleOver(radio(), 3), 1.0f);  // the pulse is over for good
}

TEST_F(PageSixteen, RadioIsHitInTheBackgroundsSpaceWhileTheZoomRuns) {
    at(0.25);  // the zoom has not begun: 1.3 times the fitting scale
    ASSERT_FLOAT_EQ(p16->background()->scale(), p16->fitScale() * 1.3f);
    // Where the radio is drawn now is not where the page looks for it.
    clearLog();
    tap(centreOf(radio()));
    EXPECT_TRUE(tunesPlayed().empty());
    touchRadio();
    EXPECT_EQ(tunesPlayed().size(), 1u);
}

TEST_F(PageSixteen, MoonAlternatesItsFacesWithItsSoundAlsoBeforeItShows) {
    clearLog();
    at(1);  // not faded in yet: the moon answers all the same
    touchMoon();
    EXPECT_EQ(moon()->imageName(), "y1p16_sun2.png");
    EXPECT_EQ(companion()->imageName(), "y1p16_sun4.png");
    touchMoon();
    EXPECT_EQ(moon()->imageName(), "y1p16_sun.png");
    EXPECT_EQ(companion()->imageName(), "y1p16_sun3.png");
    EXPECT_EQ(timesPlayed("p16-moon.mp3"), 2);
}

TEST_F(PageSixteen, WordsAnswerOnceUntilTheirPulseIsOver) {
    struct Word {
        int tag;
        float scale;
        const char* sound;
    };
    at(15);  // the set-up pulses are over
    for (const Word w : {Word{YStoy_sixteen::kWord1Tag, 1.07f, "yueliang.mp3"},
                         Word{YStoy_sixteen::kWord2Tag, 1.1f, "yuebing.mp3"},
                         Word{YStoy_sixteen::kWord3Tag, 1.13f, "xiaomimi.mp3"}}) {
        clearLog();
        mark();
        tapTag(w.tag);
        tapTag(w.tag);
        EXPECT_EQ(timesPlayed(w.sound), 1) << w.sound;
        at(0.2);
        EXPECT_NEAR(child(w.tag)->scale(), w.scale, 1e-4) << w.sound;
        at(2.4);
        tapTag(w.tag);
        EXPECT_EQ(timesPlayed(w.sound), 2) << w.sound;
        run(2.5s);
    }
}

TEST_F(PageSixteen, BackArrowTurnsToPageFifteenAndHomeLeadsToTheMenu) {
    at(3);
    clearLog();
    tap(kBackArrow);
    run(0.45s);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "YStoy_fifteen");
    EXPECT_EQ(scenes[0].transition, "pageTurn");
    EXPECT_TRUE(scenes[0].backwards);
    run(1.1s);
    ASSERT_EQ(screen(), "YStoy_fifteen");
    EXPECT_FALSE(engine().frames().isLoaded("stoy16Images.plist"));
}

TEST_F(PageSixteen, HomeButtonLeadsToTheMainMenu) {
    at(3);
    tap(kHome);
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Stopped);
    run(0.45s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

class PageSixteenStars : public storytest::StoryTest {};

TEST_F(PageSixteenStars, EachStarRestsForItsOwnDrawnTime) {
    launchToMenu();
    engine().random().seed(5);
    eng::Random same;
    same.seed(5);
    ASSERT_TRUE(ScreenRegistry::replaceScene("YStoy_sixteen"));
    frames(1);
    auto* p16 = page<YStoy_sixteen>();
    ASSERT_NE(p16, nullptr);
    const float s = p16->fitScale();
    const int start = frameCount() - 1;  // the first frame has run
    const float starting[] = {0.9f, 1, 1.1f, 0.9f, 0.86f};
    std::vector<eng::Node*> stars;
    std::vector<int> period;
    for (int i = 0; i < YStoy_sixteen::kStars; ++i) {
        stars.push_back(p16->background()->getChildByTag(YStoy_sixteen::kFirstStarTag + i));
        ASSERT_NE(stars.back(), nullptr);
        // One frame into the first pulse, which starts from the star's own scale.
        EXPECT_NEAR(stars.back()->scale(), starting[i] + (s * 1.25f - starting[i]) / 18, 1e-4)
            << "star " << i;
        period.push_back(int(std::lround(60 * (1.2 + (same.arc4random() % 5 + 10) * 0.1))));
    }
    // The second pulse ends at 1.2 s at the fitting scale; the next round rises one rest later.
    std::vector<int> firstRise(stars.size(), -1);
    std::vector<float> last(stars.size());
    for (size_t i = 0; i < stars.size(); ++i) last[i] = stars[i]->scale();
    while (frameCount() - start < 60 * 3) {
        frames(1);
        for (size_t i = 0; i < stars.size(); ++i) {
            const float now = stars[i]->scale();
            // A rise from the fitting scale after the first two pulses: the next round.
            if (firstRise[i] < 0 && frameCount() - start > 75 && now > last[i] + 1e-5f)
                firstRise[i] = frameCount() - start;
            last[i] = now;
        }
    }
    for (size_t i = 0; i < stars.size(); ++i) EXPECT_NEAR(firstRise[i], period[i], 2) << "star " << i;
}

// The background's picture missing: the page still fits and zooms (at scale 1), nothing divides
// by zero.
TEST_F(PageSixteenStars, WithoutItsBackgroundPictureThePageUsesScaleOne) {
    launchToMenu();
    pbtest::TempDir assets;
    const std::string root = engine().files().assetRoot();
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().filename() == "y1p16_bj.jpg") continue;
        std::filesystem::create_symlink(std::filesystem::absolute(entry.path()),
                                        assets.path() + entry.path().filename().string());
    }
    engine().files().setAssetRoot(assets.path());
    ASSERT_TRUE(ScreenRegistry::replaceScene("YStoy_sixteen"));
    frames(1);
    auto* p16 = page<YStoy_sixteen>();
    ASSERT_NE(p16, nullptr);
    EXPECT_FLOAT_EQ(p16->fitScale(), 1.0f);
    EXPECT_FLOAT_EQ(p16->background()->scale(), 1.3f);
    run(3s);
    EXPECT_FLOAT_EQ(p16->background()->scale(), 1.0f);
    for (int i = 0; i < YStoy_sixteen::kStars; ++i) {
        const float scale = p16->background()->getChildByTag(YStoy_sixteen::kFirstStarTag + i)->scale();
        EXPECT_TRUE(scale >= 1.0f && scale <= 1.25f) << "star " << i << ": " << scale;
    }
    engine().files().setAssetRoot(root);
}

}  // namespace
