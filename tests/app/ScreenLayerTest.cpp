// The screen toolkit: layout rows, touch rules and their hit spaces, the exact stopwatch, the
// frame cycle, drop-in panels, pulses, and what a screen owns until it is destroyed (page views,
// counted atlases).
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenLayer.hpp"
#include "ScreenRegistry.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;
using eng::Point;
using Row = ScreenLayer::Row;
using Target = ScreenLayer::Target;
using Match = ScreenLayer::Match;

namespace {

// A bare screen the tests fill themselves.
class Probe : public Screen<Probe> {
  public:
    using ScreenLayer::addRow;
    using ScreenLayer::addRows;
    using ScreenLayer::dropIn;
    using ScreenLayer::freeUnusedTexturesWhenDone;
    using ScreenLayer::hits;
    using ScreenLayer::loadAtlas;
    using ScreenLayer::preload;
    using ScreenLayer::pulseThen;
    using ScreenLayer::reportPageView;
    using ScreenLayer::runRules;
    using ScreenLayer::stopPulse;
};

// The fixture owns a probe that is not yet in a scene. Tests that only look at rows, rules or
// ownership use it as it is, while tests that wait for actions call show() first.
class Toolkit : public pbtest::AppTest {
  protected:
    void SetUp() override {
        launchToMenu();
        // Created after the launch, when the engine is up. From here until show() the fixture's
        // pointer is what keeps the probe alive.
        probe = Probe::create();
        ASSERT_TRUE(probe);
    }
    // The probe as the running scene.
    void show() {
        auto scene = eng::Scene::create();
        scene->addChild(probe);
        // The change takes effect with the next frame, so one frame has to run before screen() can
        // report the probe.
        engine().director().replaceScene(scene);
        frames(1);
        // A failed ASSERT returns from show() only; the calling test goes on with its next line.
        ASSERT_EQ(screen(), Probe::className());
    }
    // An owning pointer. The page view and atlas tests set it to null to destroy the screen, which
    // works only while no scene holds the probe as well.
    eng::Ptr<Probe> probe;
};

TEST_F(Toolkit, RowsSetEveryFieldTheyName) {
    eng::Sprite* kept = nullptr;
    const auto made = probe->addRows({
        {.picture = "y1p1bg1.jpg",
         .from = ScreenLayer::From::File,
         .at = {10, 20},
         .anchor = {0, 0},
         .z = 4,
         .tag = 7},
        {.picture = "y1p1bg1.jpg",
         .from = ScreenLayer::From::File,
         .at = {100, 200},
         .z = 3,
         .scale = 2,
         .scaleX = 0.5f,
         .rotation = 45,
         .opacity = 128,
         .visible = false,
         .flipX = true,
         .keep = &kept},
        {.picture = "y1p1bg1.jpg", .from = ScreenLayer::From::File, .fill = ScreenLayer::Fill::Window},
    });
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->position(), Point(10, 20));
    EXPECT_EQ(made[0]->anchorPoint(), Point(0, 0));
    EXPECT_EQ(made[0]->zOrder(), 4);
    EXPECT_EQ(probe->getChildByTag(7), made[0]);

    EXPECT_EQ(kept, made[1]);
    EXPECT_FLOAT_EQ(made[1]->scaleX(), 1.0f);  // scale 2 times scale-x 0.5
    EXPECT_FLOAT_EQ(made[1]->scaleY(), 2.0f);
    EXPECT_FLOAT_EQ(made[1]->rotation(), 45);
    EXPECT_EQ(made[1]->opacity(), 128);
    EXPECT_FALSE(made[1]->isVisible());
    EXPECT_TRUE(made[1]->isFlipX());

    // Stretched over the window from its centre, each axis on its own.
    const eng::Size own = made[2]->contentSize();
    ASSERT_GT(own.width, 0);
    EXPECT_EQ(made[2]->position(), Point(640, 384));
    EXPECT_FLOAT_EQ(made[2]->scaleX(), 1280 / own.width);
    EXPECT_FLOAT_EQ(made[2]->scaleY(), 768 / own.height);
}

TEST_F(Toolkit, ARowsActionStartsOnceItsSpriteIsAddedAndARowMayNameAParent) {
    show();
    eng::Sprite* parent =
        probe->addRow({.picture = "select2.png", .from = ScreenLayer::From::File, .at = {300, 300}});
    eng::Sprite* child = probe->addRow({.picture = "select2.png",
                                        .from = ScreenLayer::From::File,
                                        .parent = parent,
                                        .at = {5, 5},
                                        .action = eng::moveBy(1s, {60, 0})});
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    run(1s);
    EXPECT_NEAR(child->positionX(), 65, 1e-3);
}

// One run of the rule table: gateOpen is the gate's state before the touch, and fired lists the
// reactions expected, in order.
struct RuleCase {
    const char* name;
    Match match;
    bool gateOpen;
    std::vector<std::string> fired;
};

class RuleTable : public Toolkit, public testing::WithParamInterface<RuleCase> {};

// A gated rule, a rule whose condition fails, a rectangle, a miss and a missing child: each rule
// is tested on its own, or the first that fires ends the table.
TEST_P(RuleTable, TestsTheRulesInOrder) {
    const RuleCase& c = GetParam();
    probe->addRow({.picture = "select2.png", .from = ScreenLayer::From::File, .at = {640, 400}, .tag = 5});
    bool gate = c.gateOpen;
    std::vector<std::string> fired;
    const bool any = probe->runRules(
        {640, 400},
        {
            {Target::tag(5), &gate, nullptr,
             [&] {
                 EXPECT_FALSE(gate) << "the gate closes before the reaction";
                 fired.push_back("gated");
             }},
            {Target::rect(600, 380, 80, 40), nullptr, [] { return false; },
             [&] { fired.push_back("refused"); }},
            {Target::rect(600, 380, 80, 40), nullptr, nullptr, [&] { fired.push_back("rect"); }},
            {Target::rect(700, 380, 40, 20), nullptr, nullptr, [&] { fired.push_back("missed"); }},
            {Target::tag(12345), nullptr, nullptr, [&] { fired.push_back("no child"); }},
            {Target::anywhere(), nullptr, nullptr, [&] { fired.push_back("anywhere"); }},
        },
        c.match);
    EXPECT_EQ(fired, c.fired);
    EXPECT_TRUE(any);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTable,
    testing::Values(RuleCase{"EachGateOpen", Match::Each, true, {"gated", "rect", "anywhere"}},
                    RuleCase{"EachGateClosed", Match::Each, false, {"rect", "anywhere"}},
                    RuleCase{"FirstGateOpen", Match::First, true, {"gated"}},
                    RuleCase{"FirstGateClosed", Match::First, false, {"rect"}}),
    [](const auto& param) { return std::string(param.param.name); });

// A child of a moved, enlarged node: Layer compares the layer-space point with the child's box
// in its parent's space as it is; Parent converts the point first.
TEST_F(Toolkit, ATargetSaysInWhichSpaceItIsHit) {
    eng::Sprite* holder =
        probe->addRow({.picture = "select2.png", .from = ScreenLayer::From::File, .at = {400, 300}});
    holder->setScale(2);
    eng::Sprite* inner = probe->addRow({.picture = "select2.png",
                                        .from = ScreenLayer::From::File,
                                        .parent = holder,
                                        .at = {10, 10},
                                        .anchor = {0, 0},
                                        .tag = 3});
    const eng::Rect box = inner->boundingBox();  // in the holder's space
    const Point insideBox{box.origin.x + 1, box.origin.y + 1};
    const Point drawnAt = holder->convertToWorldSpace({box.origin.x + 1, box.origin.y + 1});
    struct Case {
        Target target;
        Point p;
        bool hit;
    };
    const Case cases[] = {
        {Target::node(inner), insideBox, true},
        {Target::node(inner), drawnAt, false},
        {Target::node(inner, Target::Space::Parent), drawnAt, true},
        {Target::node(inner, Target::Space::Parent), insideBox, false},
        {Target::tagIn(holder, 3, Target::Space::Layer), insideBox, true},
        {Target::tagIn(holder, 3, Target::Space::Parent), drawnAt, true},
        {Target::tagIn(holder, 4, Target::Space::Parent), drawnAt, false},
        {Target::node(nullptr), insideBox, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(probe->hits(cases[i].target, cases[i].p), cases[i].hit) << "case " << i;
}

// At 60 frames a second, "more than N s" first holds on frame 60N + 1 and "N s reached" on
// frame 60N, also for long counts where a float sum would have drifted by a frame.
TEST(StopwatchTest, CountsWholeFramesExactly) {
    // Each value times 60 is a whole number of frames: 0.5 s is reached on frame 30 and exceeded
    // on frame 31, 18.5 s on frames 1110 and 1111.
    for (double n : {0.5, 1.0, 3.0, 6.5, 18.5, 100.0, 600.0}) {
        Stopwatch watch;
        int firstOver = 0, firstReached = 0;
        // Five frames beyond the mark leave room to record an answer that comes late instead of
        // leaving it at 0.
        for (int frame = 1; frame <= int(n * 60) + 5; ++frame) {
            watch.add(eng::kFrame);
            // Zero stands for "not seen yet", which works because frames are counted from 1.
            if (!firstReached && watch.reached(eng::Seconds(n))) firstReached = frame;
            if (!firstOver && watch.over(eng::Seconds(n))) firstOver = frame;
        }
        EXPECT_EQ(firstReached, int(std::lround(n * 60))) << n << " s";
        EXPECT_EQ(firstOver, int(std::lround(n * 60)) + 1) << n << " s";
    }
    Stopwatch watch;
    EXPECT_FALSE(watch.advance(2s, 3s));
    // The time is added before the question is answered: 2 s and 1.5 s make 3.5 s, past the limit
    // of 3 s.
    EXPECT_TRUE(watch.advance(1.5s, 3s));
    watch.reset();
    EXPECT_EQ(watch.elapsed(), 0s);
}

TEST_F(Toolkit, AFrameCycleWrapsAndChoosesItsSoundByTheOldOrTheNewIndex) {
    struct Case {
        FrameCycle::Sound by;
        std::vector<std::string> sounds;
    };
    // The index goes 1, 2, 3, 1, 2 over four steps. ByOld plays for the index being left (1, 2, 3,
    // 1), ByNew for the one arrived at (2, 3, 1, 2).
    const Case cases[] = {
        {FrameCycle::Sound::ByOld, {"a.mp3", "b.mp3", "c.mp3", "a.mp3"}},
        {FrameCycle::Sound::ByNew, {"b.mp3", "c.mp3", "a.mp3", "b.mp3"}},
    };
    for (const auto& c : cases) {
        // Drops the sounds of the previous case, which would otherwise be counted again below.
        events().clear();
        FrameCycle cycle("y1p9face%d.png", 1, 3, c.by, {"a.mp3", "b.mp3", "c.mp3"});
        EXPECT_EQ(cycle.frameName(2), "y1p9face2.png");
        std::vector<int> shown;
        // Stepping without a sprite still moves the index on and plays the sound.
        for (int i = 0; i < 4; ++i) shown.push_back(cycle.step(nullptr));
        EXPECT_EQ(shown, (std::vector<int>{2, 3, 1, 2}));
        std::vector<std::string> played;
        for (const auto& e : events().all<eng::EffectEvent>())
            if (e.op == "play") played.push_back(e.file);
        EXPECT_EQ(played, c.sounds);
    }
}

TEST_F(Toolkit, PiecesDropInWithABounceThenTheCallBackRunsAfterTheRest) {
    show();
    eng::Sprite* board =
        probe->addRow({.picture = "y10001.png", .from = ScreenLayer::From::File, .at = {640, 1048}});
    eng::Sprite* button =
        probe->addRow({.picture = "y1go.png", .from = ScreenLayer::From::File, .at = {768, 945}});
    int calledAt = -1;
    const int start = frameCount();
    Probe::dropIn(
        {{board, {640, 487}}, {button, {0, -561}, true}, {nullptr, {1, 1}}}, 0.65s,
        [&] { calledAt = frameCount() - start + 1; }, 0.5s);  // the frame it runs in
    run(0.65s);
    EXPECT_NEAR(board->positionY(), 487, 1e-3);
    EXPECT_NEAR(button->positionY(), 945 - 561, 1e-3);
    EXPECT_EQ(calledAt, -1);
    run(0.5s);
    EXPECT_EQ(calledAt, 69);  // the frame that reaches 1.15 s
}

TEST_F(Toolkit, AStoppedPulseLeavesTheNodeAtScaleOne) {
    show();
    eng::Sprite* node = probe->addRow({.picture = "select2.png", .from = ScreenLayer::From::File});
    int done = 0;
    Probe::pulseThen(node, 1.2f, 0.2s, [&] { ++done; });
    // Stops part-way on purpose, with the node visibly enlarged, so that the return to scale 1
    // below is the work of stopPulse.
    run(0.1s);
    EXPECT_GT(node->scale(), 1.0f);
    Probe::stopPulse(node);
    EXPECT_FLOAT_EQ(node->scale(), 1.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Gives a call-back that survived the stop time to show itself.
    run(1s);
    EXPECT_EQ(done, 0);
}

// Type 1 marks the beginning of a page view and type 2 its end. The probe is never shown here, so
// the end comes from its destruction and not from leaving the stage.
TEST_F(Toolkit, PageViewsEndWhenTheScreenIsDestroyed) {
    probe->reportPageView("Probe");
    EXPECT_EQ(analytics().back().text, "Probe");
    EXPECT_EQ(analytics().back().type, 1);
    // Releases the last reference, which destroys the screen on this line; no frame has to run.
    probe = nullptr;
    EXPECT_EQ(analytics().back().text, "Probe");
    EXPECT_EQ(analytics().back().type, 2);
}

// A screen built before the one it replaces is destroyed (a replayed game) shares the atlas:
// the first to go must not take it from the other. A kept atlas stays for the run.
TEST_F(Toolkit, AtlasLoadsAreCountedAcrossScreens) {
    // This local name hides the fixture's frames() helper for the rest of the test.
    auto& frames = engine().frames();
    const char* atlas = "stoy4Images.plist";
    auto second = Probe::create();
    probe->loadAtlas(atlas);
    second->loadAtlas(atlas);
    EXPECT_TRUE(frames.isLoaded(atlas));
    // The holds go from two to one here and to none when the second screen goes, and only then is
    // the atlas unloaded.
    probe = nullptr;
    EXPECT_TRUE(frames.isLoaded(atlas));
    second = nullptr;
    EXPECT_FALSE(frames.isLoaded(atlas));

    // Runs after the atlas was seen to be unloaded, so finding it loaded at the end can only be
    // due to Keep.
    auto keeper = Probe::create();
    keeper->loadAtlas(atlas, ScreenLayer::AtlasUse::Keep);
    keeper = nullptr;
    EXPECT_TRUE(frames.isLoaded(atlas));
}

// A picture preloaded at set-up stays decoded until its screen shows it, also when the screen
// it replaced frees the unused textures on leaving (the purge after that screen's end).
TEST_F(Toolkit, APreloadedPictureOutlivesThePurgeOfTheScreenBefore) {
    probe->freeUnusedTexturesWhenDone();
    show();
    auto next = Probe::create();
    next->preload({"story_hand.png"});
    next->freeUnusedTexturesWhenDone();
    // Taken as a sprite made later would take it, then let go of.
    ASSERT_TRUE(engine().textures().addImage("story_hand.png"));
    auto scene = eng::Scene::create();
    scene->addChild(next);
    engine().director().replaceScene(scene);
    scene = nullptr;
    probe = nullptr;
    frames(2);
    ASSERT_EQ(screenLayer(), next.get());
    EXPECT_TRUE(engine().textures().contains("story_hand.png"));
    // Only the screen held it: it goes with the screen.
    next = nullptr;
    ScreenRegistry::replaceScene("TzParentReadScene");
    frames(2);
    EXPECT_FALSE(engine().textures().contains("story_hand.png"));
}

}  // namespace
