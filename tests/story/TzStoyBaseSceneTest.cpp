// The story page frame: the navigation table, the arrow pulse that precedes every page change,
// the home button and back key, the music codes and the three reminder pulses. A probe page
// drives the frame; the pages it leads to are stand-ins, so only the frame's own doing shows.
#include <gtest/gtest.h>

#include "ScreenRegistry.hpp"
#include "StoryFixture.hpp"
#include "TzStoyBaseScene.hpp"
#include "engine/actions/Action.hpp"

using namespace std::chrono_literals;
using eng::Ptr;
using eng::Touch;
using Target = ScreenLayer::Target;

namespace {

constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr eng::Point kHome{50, 720};

// A page with a timer, an action of its own and a busy child: what goToNext / goToBack
// must stop (the layer's) and leave running (the child's).
class ProbePage : public TzStoyBaseScene {
  public:
    static constexpr int kChildTag = 5;
    std::string typeName() const override { return "StoryProbe"; }
    bool init() override {
        if (!TzStoyBaseScene::init()) return false;
        setTouchEnabled(true);
        auto dot = eng::Sprite::create("select2.png");
        dot->setPosition(640, 400);
        addChild(dot, 5, kChildTag);
        dot->runAction(eng::repeatForever(eng::rotateBy(1s, 90)));
        runAction(eng::repeatForever(eng::sequence(eng::delay(0.1s), eng::callFunc([this] { ++ticks; }))));
        scheduleUpdate();
        return true;
    }
    bool onTouchBegan(const Touch& touch) override {
        const eng::Point p = touchPoint(touch);
        if (hitsTag(kNextArrowTag, p)) goNextScene(nextPage);
        if (hitsTag(kBackArrowTag, p)) backFrontScene(backPage);
        return true;
    }
    void update(eng::Seconds) override { ++updates; }
    using TzStoyBaseScene::runRules;
    int nextPage = 2, backPage = 1;
    int ticks = 0, updates = 0;
};

class StoryFrame : public storytest::StoryTest {
  protected:
    void SetUp() override {
        for (int page = 1; page <= TzStoyBaseScene::kLastPage; ++page) {
            const std::string name = TzStoyBaseScene::pageClassName(page);
            standIns.push_back(std::make_unique<ScreenRegistry::Override>(name, [this, name] {
                made.push_back(name);
                return storytest::StandIn::scene(name);
            }));
        }
        launchToMenu();
        probe = eng::make<ProbePage>();
        ASSERT_TRUE(probe->init());
        auto scene = eng::Scene::create();
        scene->addChild(probe);
        engine().director().replaceScene(scene);
        frames(1);
        ASSERT_EQ(screen(), "StoryProbe");
        clearLog();
    }
    std::vector<std::unique_ptr<ScreenRegistry::Override>> standIns;
    Ptr<ProbePage> probe;
    std::vector<std::string> made;
};

struct NavCase {
    int page;
    bool forward;
    const char* transition;  // null: nothing happens
    double duration;
    const char* music;  // restarted before the turn; null: the music is left alone
};

std::string navName(const testing::TestParamInfo<NavCase>& info) {
    return std::string(info.param.forward ? "Next" : "Back") + "To" +
           (info.param.page < 0 ? "Minus" + std::to_string(-info.param.page)
                                : std::to_string(info.param.page));
}

std::vector<NavCase> navigationTable() {
    std::vector<NavCase> cases;
    for (int page = 1; page <= 16; ++page) {
        NavCase next{page, true, "pageTurn", 1.0, nullptr};
        if (page == 1) next.transition = nullptr;
        if (page == 3) next = {page, true, "slideInB", 1.5, nullptr};
        if (page == 16) next = {page, true, "none", 0, nullptr};
        cases.push_back(next);
        const char* music = page == 6 ? "bgmusic1.mp3" : page == 12 ? "bgmusic3.mp3" : nullptr;
        cases.push_back({page, false, "pageTurn", 1.0, music});
    }
    for (int page : {0, 17, -1}) {
        cases.push_back({page, true, nullptr, 0, nullptr});
        cases.push_back({page, false, nullptr, 0, nullptr});
    }
    return cases;
}

class StoryNavigation : public StoryFrame, public testing::WithParamInterface<NavCase> {};

TEST_P(StoryNavigation, ArrowPulseThenTheTableSaysWhere) {
    const NavCase c = GetParam();
    if (c.forward)
        probe->goNextScene(c.page);
    else
        probe->backFrontScene(c.page);

    // At once: touch off, effects stopped, the click.
    EXPECT_FALSE(probe->isTouchEnabled());
    EXPECT_EQ(probe->targetPage, c.page);
    EXPECT_EQ(effectOps("stopAll"), 1);
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"pubclick.mp3"});

    // The page's own timelines go on through the 0.4 s pulse.
    const int ticks = probe->ticks, updates = probe->updates;
    frames(23);
    EXPECT_GT(probe->ticks, ticks);
    EXPECT_GT(probe->updates, updates);
    EXPECT_TRUE(musicOps().empty());
    EXPECT_TRUE(made.empty());

    frames(1);  // 0.4 s: the pulse's call-back
    eng::Node* dot = probe->getChildByTag(ProbePage::kChildTag);
    EXPECT_EQ(probe->numberOfRunningActions(), 0u);
    EXPECT_EQ(dot->numberOfRunningActions(), 1u);
    EXPECT_EQ(effectOps("stopAll"), 2);
    const int stoppedTicks = probe->ticks, stoppedUpdates = probe->updates;
    frames(2);
    EXPECT_EQ(probe->ticks, stoppedTicks);
    EXPECT_EQ(probe->updates, stoppedUpdates);

    const auto scenes = sceneEvents();
    if (!c.transition) {
        EXPECT_TRUE(made.empty());
        EXPECT_TRUE(scenes.empty());
        EXPECT_EQ(screen(), "StoryProbe");
        EXPECT_FALSE(probe->isTouchEnabled());
    } else {
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, TzStoyBaseScene::pageClassName(c.page));
        EXPECT_EQ(scenes[0].transition, c.transition);
        EXPECT_DOUBLE_EQ(scenes[0].duration, c.duration);
        EXPECT_EQ(scenes[0].backwards, !c.forward && std::string(c.transition) == "pageTurn");
    }

    const auto music = musicOps();
    if (!c.music) {
        EXPECT_TRUE(music.empty());
    } else {
        ASSERT_EQ(music.size(), 3u);
        EXPECT_EQ(music[0].op, "stop");
        EXPECT_EQ(music[1].op, "play");
        EXPECT_EQ(music[1].file, c.music);
        EXPECT_EQ(music[1].loop, true);
        EXPECT_EQ(music[2].op, "volume");
        EXPECT_FLOAT_EQ(*music[2].volume, 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, StoryNavigation, testing::ValuesIn(navigationTable()), navName);

TEST_F(StoryFrame, SecondArrowTouchDuringThePulseIsNotDelivered) {
    tap(kNextArrow);
    frames(10);
    tap(kNextArrow);
    tap(kBackArrow);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
    run(0.5s);
    EXPECT_EQ(made, std::vector<std::string>{"YStoy_two"});
}

TEST_F(StoryFrame, FrameLaysOutHomeAndArrows) {
    eng::Node* next = probe->getChildByTag(TzStoyBaseScene::kNextArrowTag);
    eng::Node* back = probe->getChildByTag(TzStoyBaseScene::kBackArrowTag);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(next->zOrder(), 1000);
    EXPECT_TRUE(next->isFlipX());
    EXPECT_FALSE(back->isFlipX());
    // Flush with the window's edges.
    EXPECT_FLOAT_EQ(next->boundingBox().maxX(), 1280);
    EXPECT_FLOAT_EQ(back->boundingBox().minX(), 0);
    EXPECT_TRUE(next->isVisible() && back->isVisible());
    ASSERT_NE(probe->homeItem, nullptr);
    EXPECT_EQ(probe->homeItem->parent()->zOrder(), 1002);
}

// The home button and the back key: music and effects stop at once, the main menu follows
// 0.4 s later without a transition, and the page keeps its touch handling meanwhile.
class StoryHome : public StoryFrame, public testing::WithParamInterface<bool> {};

TEST_P(StoryHome, StopsTheSoundAndGoesToTheMainMenu) {
    if (GetParam())
        backKey();
    else
        tap(kHome);
    EXPECT_EQ(effectOps("stopAll"), 1);
    ASSERT_FALSE(musicOps().empty());
    EXPECT_EQ(musicOps().front().op, "stop");
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"pubclick.mp3"});
    EXPECT_TRUE(probe->isTouchEnabled());
    const int ticks = probe->ticks;
    frames(24);
    EXPECT_GT(probe->ticks, ticks);
    EXPECT_EQ(screen(), "StoryProbe");
    frames(1);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].transition, "none");
}

// Once an arrow has started the page turn, the home button and the back key do nothing: the
// music keeps playing and the arrow's page follows. Where the number had no page, they lead
// home again, so the page is never left without a way out.
TEST_P(StoryHome, IgnoredWhileAnArrowTurnsThePage) {
    auto press = [this] {
        if (GetParam())
            backKey();
        else
            tap(kHome);
    };
    tap(kNextArrow);
    frames(12);
    clearLog();
    press();
    EXPECT_TRUE(musicOps().empty());
    EXPECT_TRUE(effectsPlayed().empty());
    run(1.5s);
    EXPECT_EQ(made, std::vector<std::string>{"YStoy_two"});
    EXPECT_EQ(screen(), "YStoy_two");
    EXPECT_FALSE(logged("ignored"));
}

TEST_P(StoryHome, LeadsHomeAfterANumberWithoutAPage) {
    probe->goNextScene(17);
    run(0.5s);
    ASSERT_EQ(screen(), "StoryProbe");
    if (GetParam())
        backKey();
    else
        tap(kHome);
    run(0.45s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

// Leaving home is leaving: an arrow touched during the home button's pulse does nothing.
TEST_P(StoryHome, AnArrowDuringThePulseDoesNothing) {
    if (GetParam())
        backKey();
    else
        tap(kHome);
    frames(6);
    tap(kNextArrow);
    tap(kBackArrow);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
    run(0.5s);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

INSTANTIATE_TEST_SUITE_P(HomeAndBackKey, StoryHome, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "BackKey" : "HomeButton";
                         });

struct MusicCase {
    int code;
    const char* track;  // null: the music stays stopped
    float volume;
};

class StoryMusic : public StoryFrame, public testing::WithParamInterface<MusicCase> {};

TEST_P(StoryMusic, CodeSwitchesTheTrack) {
    const MusicCase c = GetParam();
    probe->playGroudMusc(c.code);
    const auto ops = musicOps();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.front().op, "stop");
    if (!c.track) {
        EXPECT_EQ(ops.size(), 1u);
        EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Stopped);
        return;
    }
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Playing);
    EXPECT_TRUE(audio().track.ends_with(c.track));
    EXPECT_TRUE(audio().trackLoops);
    EXPECT_FLOAT_EQ(audio().volume, c.volume);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StoryMusic,
    testing::Values(MusicCase{777, "bgmusic1.mp3", 0.5f}, MusicCase{778, "bgmusic2.mp3", 0.4f},
                    MusicCase{779, "bgmusic3.mp3", 0.5f}, MusicCase{780, "bgmusic4.mp3", 0.5f},
                    MusicCase{776, nullptr, 0}, MusicCase{781, nullptr, 0}),
    [](const testing::TestParamInfo<MusicCase>& p) { return std::to_string(p.param.code); });

TEST_F(StoryFrame, WordScaleEndsAtScaleOneWhateverTheStart) {
    eng::Node* dot = probe->getChildByTag(ProbePage::kChildTag);
    dot->stopAllActions();
    dot->setScale(1.6f);
    mark();
    probe->wordScale(dot, 0.5s, 1.2f);
    at(0.5);
    EXPECT_FLOAT_EQ(dot->scale(), 1.6f);
    at(0.85);  // first peak
    EXPECT_NEAR(dot->scale(), 1.2f, 1e-4);
    at(1.54);  // second pulse over
    EXPECT_FLOAT_EQ(dot->scale(), 1.0f);
    EXPECT_EQ(dot->numberOfRunningActions(), 0u);
}

TEST_F(StoryFrame, SmallWarningScalePulsesTwiceThenRestsForAsLongAsThePageShows) {
    eng::Node* dot = probe->getChildByTag(ProbePage::kChildTag);
    dot->stopAllActions();
    mark();
    probe->smallWarningScale(ProbePage::kChildTag, 2s, 1.4f);
    EXPECT_FLOAT_EQ(probe->warningScale, 1.4f);
    at(2);
    EXPECT_FLOAT_EQ(dot->scale(), 1.0f);
    // Each 6 s cycle: two pulses to 1.4 within its first second, then 5 s at rest.
    for (int cycle = 0; cycle < 10; ++cycle) {
        EXPECT_NEAR(peakScaleOver(dot, 1.0), 1.4f, 0.01f) << "cycle " << cycle;
        EXPECT_FLOAT_EQ(peakScaleOver(dot, 5.0), 1.0f) << "cycle " << cycle;
    }
}

TEST_F(StoryFrame, NextArrowReminderEvery604SecondsFirstAfterFive) {
    eng::Node* next = probe->getChildByTag(TzStoyBaseScene::kNextArrowTag);
    mark();
    probe->goNextWarning(1s);
    EXPECT_FLOAT_EQ(peakScaleOver(next, 6.0), 1.0f);
    at(6.35);
    EXPECT_NEAR(next->scale(), 1.3f, 1e-4);
    at(7.04);
    EXPECT_NEAR(next->scale(), 1.0f, 1e-4);
    EXPECT_FLOAT_EQ(peakScaleOver(next, 4.9), 1.0f);  // resting until 12.04
    EXPECT_NEAR(peakScaleOver(next, 0.6), 1.3f, 0.02f);
}

// One touch may set off several rules; a closed gate or a failed condition skips its rule
// only, and the gate is closed before the reaction runs.
TEST_F(StoryFrame, TouchTableRunsEveryHitRuleInOrder) {
    bool open = true, closed = false;
    std::vector<std::string> order;
    const eng::Point p{640, 400};
    probe->runRules(
        p, {
               {Target::tag(ProbePage::kChildTag), &open, nullptr,
                [&] {
                    EXPECT_FALSE(open);
                    order.push_back("gated");
                }},
               {Target::tag(ProbePage::kChildTag), &closed, nullptr, [&] { order.push_back("closed"); }},
               {Target::rect(600, 380, 80, 40), nullptr, [] { return false; },
                [&] { order.push_back("refused"); }},
               {Target::rect(600, 380, 40, 20), nullptr, nullptr, [&] { order.push_back("rect"); }},
               {Target::rect(700, 380, 40, 20), nullptr, nullptr, [&] { order.push_back("missed"); }},
               {Target::tag(12345), nullptr, nullptr, [&] { order.push_back("no child"); }},
           });
    EXPECT_EQ(order, (std::vector<std::string>{"gated", "rect"}));
}

// A real page's narration, started by its own timeline during the home button's pulse, does not
// play on over the main menu: the page's timers, actions and effects stop before the change.
class StoryLeavingHome : public storytest::StoryTest, public testing::WithParamInterface<bool> {};

TEST_P(StoryLeavingHome, ThePagesOwnTimelineStopsWithIt) {
    startPage("YStoy_four");
    run(0.3s);
    if (GetParam())
        backKey();
    else
        tap(kHome);
    run(0.3s);
    EXPECT_EQ(timesPlayed("p4.mp3"), 1);  // the narration started during the pulse
    run(0.2s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    for (const auto& effect : audio().effects)
        EXPECT_FALSE(effect.path.ends_with("p4.mp3")) << "still playing";
}

INSTANTIATE_TEST_SUITE_P(HomeAndBackKey, StoryLeavingHome, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "BackKey" : "HomeButton";
                         });

}  // namespace
