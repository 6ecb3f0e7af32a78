// The scheduler on simulated time (frames of 1/60 s): when timers fire, how rescheduling,
// unscheduling and pausing behave, the order of a frame's work, and when work set up off
// the stage or during a step starts counting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "actions/StageFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

namespace {

using namespace std::chrono_literals;
using eng::Node;
using eng::Ptr;
using eng::Seconds;
using Frames = std::vector<int>;
using Strings = std::vector<std::string>;

// A node whose methods note the frame they run in (frames count from 1).
class Ticker : public Node {
  public:
    explicit Ticker(std::function<int()> frame) : frame_(std::move(frame)) {}
    void tick(Seconds dt) {
        ticks.push_back(frame_());
        tickDts.push_back(float(dt.count()));
        if (onTick) onTick();
    }
    void tock(Seconds) { tocks.push_back(frame_()); }
    void open() { opens.push_back(frame_()); }
    void openAll() { openAlls.push_back(frame_()); }
    void update(Seconds dt) override {
        updates.push_back(frame_());
        updateDts.push_back(float(dt.count()));
        if (onUpdate) onUpdate();
    }
    Frames ticks, tocks, updates, opens, openAlls;
    std::vector<float> tickDts, updateDts;
    std::function<void()> onTick, onUpdate;

  private:
    std::function<int()> frame_;
};

class Scheduling : public pbtest::StageTest {
  protected:
    Ticker* ticker(bool onStage = true) {
        auto t = eng::make<Ticker>([this] { return frameCount() + 1; });
        kept_.push_back(t);
        if (onStage) stage->addChild(t);
        return t.get();
    }

  private:
    std::vector<Ptr<Ticker>> kept_;
};

// The scheduler's records and the other bookkeeping members take a key that only the
// engine's sources can make.
static_assert(!std::is_default_constructible_v<eng::EngineKey>);

// --- when timers fire -------------------------------------------------------------------

// The word-cake count-down: interval 0.8 s, three repeats, a first delay of 6.5 s.
TEST_F(Scheduling, AnIntervalTimerWithRepeatsAndAFirstDelayRunsAtExactlyItsTimes) {
    Ticker* t = ticker();
    t->schedule(&Ticker::tick, 0.8s, 3, 6.5s);
    frames(1000);
    EXPECT_EQ(t->ticks, (Frames{390, 438, 486, 534})) << "6.5, 7.3, 8.1 and 8.9 s";
    ASSERT_EQ(t->tickDts.size(), 4u);
    EXPECT_NEAR(t->tickDts[0], 6.5, 1e-4) << "the first run is handed the time since scheduling";
    EXPECT_NEAR(t->tickDts[3], 0.8, 1e-4) << "later ones the time since the previous run";
}

struct RhythmCase {
    std::string name;
    bool once;
    double interval;
    unsigned repeat;
    double delay;
    int frames;
    Frames expected;
};

void PrintTo(const RhythmCase& c, std::ostream* os) {
    *os << c.name;
}

const RhythmCase kRhythms[] = {
    {"OnceAfterADelay", true, 0, 0, 1.0, 200, {60}},
    {"OnceWithoutDelayRunsInTheNextFrame", true, 0, 0, 0, 10, {1}},
    {"EveryQuarterSecond", false, 0.25, Node::kRepeatForever, 0, 60, {15, 30, 45, 60}},
    {"EveryFrame", false, 0, Node::kRepeatForever, 0, 3, {1, 2, 3}},
    {"EveryFrameAfterADelay", false, 0, Node::kRepeatForever, 0.05, 5, {3, 4, 5}},
    {"LatenessIsCarriedOver", false, 0.025, Node::kRepeatForever, 0, 6, {2, 3, 5, 6}},
    {"ShorterThanAFrameCatchesUp", false, 0.01, Node::kRepeatForever, 0, 3, {1, 2, 2, 3, 3}},
    {"RepeatCountsTheExtraRuns", false, 0.5, 2, 0, 300, {30, 60, 90}},
    {"FirstDelayThenTheInterval", false, 1.0, Node::kRepeatForever, 0.5, 160, {30, 90, 150}},
};

class TimerRhythm : public Scheduling, public ::testing::WithParamInterface<RhythmCase> {};

TEST_P(TimerRhythm, FiresWhenItsAccumulatedTimeReachesItsThreshold) {
    const RhythmCase& c = GetParam();
    Ticker* t = ticker();
    if (c.once)
        t->scheduleOnce(&Ticker::tick, Seconds{c.delay});
    else
        t->schedule(&Ticker::tick, Seconds{c.interval}, c.repeat, Seconds{c.delay});
    frames(c.frames);
    EXPECT_EQ(t->ticks, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Each, TimerRhythm, ::testing::ValuesIn(kRhythms),
                         [](const auto& tp) { return tp.param.name; });

// --- rescheduling and unscheduling --------------------------------------------------------

TEST_F(Scheduling, SchedulingAMethodAgainUpdatesItsTimerInsteadOfAddingOne) {
    Ticker* t = ticker();
    t->schedule(&Ticker::tick, 0.7s);
    frames(30);
    t->schedule(&Ticker::tick, 0.25s);
    frames(60);
    EXPECT_EQ(t->ticks, (Frames{45, 60, 75, 90})) << "no run at 0.7 s from the first schedule";

    // From its own call-back: the new rhythm counts from there.
    Ticker* self = ticker();
    self->schedule(&Ticker::tick, 1s);
    self->onTick = [self] { self->schedule(&Ticker::tick, 0.5s); };
    frames(120);
    EXPECT_EQ(self->ticks, (Frames{150, 180, 210})) << "1 s, then every 0.5 s";
}

TEST_F(Scheduling, UnschedulingOneLeavesTheRestAndUnschedulingAllStopsEverything) {
    Ticker* t = ticker();
    t->schedule(&Ticker::tick, 0s);
    t->schedule(&Ticker::tock, 0s);
    t->scheduleUpdate();
    frames(2);
    t->unschedule(&Ticker::tick);
    EXPECT_FALSE(t->isScheduled(eng::TimerKey::of(&Ticker::tick)));
    EXPECT_TRUE(t->isScheduled(eng::TimerKey::of(&Ticker::tock)));
    frames(2);
    t->unscheduleUpdate();
    frames(2);
    t->unscheduleAllSelectors();
    frames(2);
    EXPECT_EQ(t->ticks, (Frames{1, 2}));
    EXPECT_EQ(t->updates, (Frames{1, 2, 3, 4}));
    EXPECT_EQ(t->tocks, (Frames{1, 2, 3, 4, 5, 6}));
}

// The card game cancels everything of its layer from its per-frame update and schedules the
// update again: from then on it still runs exactly once a frame.
TEST_F(Scheduling, UnschedulingAllFromTheUpdateAndSchedulingItAgainGivesOneUpdatePerFrame) {
    Ticker* t = ticker();
    t->scheduleUpdate();
    t->schedule(&Ticker::tick, 0.1s);
    t->onUpdate = [&] {
        if (frameCount() + 1 != 10) return;
        t->unscheduleAllSelectors();
        t->scheduleUpdate();
    };
    frames(20);
    Frames everyFrame;
    for (int f = 1; f <= 20; ++f) everyFrame.push_back(f);
    EXPECT_EQ(t->updates, everyFrame);
    EXPECT_EQ(t->ticks, Frames{6}) << "the timer went with the rest";
}

// --- a frame's order ------------------------------------------------------------------------

TEST_F(Scheduling, AFrameRunsAllActionsThenAllUpdatesThenAllTimers) {
    Strings order;
    Ticker* a = ticker();
    Ticker* b = ticker();
    a->scheduleUpdate();
    b->schedule(&Ticker::tick, 0s);
    b->scheduleUpdate();
    a->schedule(&Ticker::tick, 0s);
    for (Ticker* t : {b, a})
        t->runAction(eng::repeatForever(
            eng::callFunc([&order, t, a] { order.push_back(t == a ? "action a" : "action b"); })));
    a->onUpdate = [&] { order.push_back("update a"); };
    b->onUpdate = [&] { order.push_back("update b"); };
    a->onTick = [&] { order.push_back("timer a"); };
    b->onTick = [&] { order.push_back("timer b"); };
    frames(1);
    // Within each pass, nodes in the order their first work arrived.
    EXPECT_EQ(order, (Strings{"action a", "action b", "update a", "update b", "timer a", "timer b"}));
}

TEST_F(Scheduling, TheUpdateIsHandedTheFrameLength) {
    Ticker* t = ticker();
    t->scheduleUpdate();
    frames(1);
    engine().director().mainLoop(Seconds{0.05});
    EXPECT_EQ(t->updateDts, (std::vector<float>{float(1 / 60.0), 0.05f}));
}

// The game frame's delayed openTouch and the card game's openAllClick: plain methods.
TEST_F(Scheduling, APlainMethodScheduledOnceRunsOnceAfterItsDelay) {
    Ticker* t = ticker();
    t->scheduleOnce(&Ticker::open, 0.5s);
    t->scheduleOnce(&Ticker::openAll, 1s);
    t->schedule(&Ticker::tick, 0.25s);
    EXPECT_TRUE(t->isScheduled(&Ticker::open));
    frames(120);
    EXPECT_EQ(t->opens, Frames{30});
    EXPECT_EQ(t->openAlls, Frames{60});
    EXPECT_EQ(t->ticks.size(), 8u) << "a plain method's timer is not the interval method's";
    EXPECT_FALSE(t->isScheduled(&Ticker::open)) << "gone once it has run";

    // Scheduled again (from a touch, say) its delay starts over.
    t->scheduleOnce(&Ticker::open, 0.5s);
    frames(15);
    t->scheduleOnce(&Ticker::open, 0.5s);
    frames(60);
    EXPECT_EQ(t->opens, (Frames{30, 165}));
}

TEST_F(Scheduling, APlainMethodScheduledOnceIsCancelledOnItsOwnOrWithEveryTimer) {
    Ticker* t = ticker();
    t->scheduleOnce(&Ticker::open, 0.5s);
    t->scheduleOnce(&Ticker::openAll, 0.5s);
    frames(10);
    t->unschedule(&Ticker::open);
    frames(60);
    EXPECT_TRUE(t->opens.empty());
    EXPECT_EQ(t->openAlls, Frames{30}) << "unscheduling one method leaves the other";

    t->scheduleOnce(&Ticker::open, 0.5s);
    t->scheduleOnce(&Ticker::openAll, 0.5s);
    t->schedule(&Ticker::tick, 0.25s);
    frames(10);
    t->unscheduleAllSelectors();
    frames(60);
    EXPECT_TRUE(t->opens.empty());
    EXPECT_EQ(t->openAlls, Frames{30});
    EXPECT_TRUE(t->ticks.empty());
}

// --- when work starts counting -------------------------------------------------------------

TEST_F(Scheduling, WorkAddedDuringAStepStartsInTheNextOne) {
    Ticker* t = ticker();
    t->scheduleOnce(&Ticker::tick, 0.1s);
    t->onTick = [t] { t->scheduleUpdate(); };
    t->onUpdate = [t] {
        if (t->updates.size() == 1) t->scheduleOnce(&Ticker::tock, 0s);
    };
    frames(10);
    EXPECT_EQ(t->ticks, Frames{6});
    EXPECT_EQ(t->updates.front(), 7);
    EXPECT_EQ(t->tocks, Frames{8}) << "scheduled during frame 7's update pass";
}

// The main menu is built during the intro movie; its 1 s ad check counts from when it runs.
TEST_F(Scheduling, TimersAndUpdatesSetUpOffTheStageStartWhenTheNodeEnters) {
    Ticker* t = ticker(false);
    t->scheduleOnce(&Ticker::tick, 1s);
    t->scheduleUpdate();
    frames(30);
    stage->addChild(Ptr<Node>(t));
    frames(100);
    EXPECT_EQ(t->ticks, Frames{90});
    EXPECT_EQ(t->updates.front(), 31);
}

TEST_F(Scheduling, APausedTargetSkipsItsWorkAndResumesWithoutCountingThePause) {
    Ticker* t = ticker();
    Ticker* other = ticker();
    t->schedule(&Ticker::tick, 1s);
    t->scheduleUpdate();
    other->schedule(&Ticker::tick, 1s);
    frames(30);
    t->pauseSchedulerAndActions();
    frames(60);
    EXPECT_EQ(t->updates.size(), 30u);
    t->resumeSchedulerAndActions();
    t->resumeSchedulerAndActions();  // harmless when not paused
    frames(60);
    EXPECT_EQ(t->ticks, Frames{120}) << "the half second before the pause counts, the pause does not";
    EXPECT_EQ(other->ticks, (Frames{60, 120})) << "other targets are not paused";
    EXPECT_EQ(t->updates.size(), 90u);
}

TEST_F(Scheduling, CleanUpStopsTimersAndUpdatesForGood) {
    Ticker* t = ticker();
    Ptr<Node> keep(t);
    t->schedule(&Ticker::tick, 0s);
    t->scheduleUpdate();
    frames(2);
    t->removeFromParentAndCleanup(true);
    stage->addChild(keep);
    frames(2);
    EXPECT_EQ(t->ticks, (Frames{1, 2}));
    EXPECT_EQ(t->updates, (Frames{1, 2}));

    // Without clean-up they only wait while the node is off the stage.
    t->scheduleUpdate();
    frames(1);
    t->removeFromParentAndCleanup(false);
    frames(3);
    stage->addChild(keep);
    frames(1);
    EXPECT_EQ(t->updates, (Frames{1, 2, 5, 9}));
}

}  // namespace

namespace {

// A node whose destructor needs the engine, as screens do (analytics, unloading atlases).
class NeedsEngine : public eng::Node {
  public:
    explicit NeedsEngine(bool& sawEngine) : sawEngine_(sawEngine) {}
    ~NeedsEngine() override { sawEngine_ = eng::Engine::currentOrNull() != nullptr; }

  private:
    bool& sawEngine_;
};

TEST(SchedulerShutDown, NodesKeptAliveOnlyByTheirWorkGoWhileTheEngineIsStillCurrent) {
    bool sawEngine = false;
    {
        eng::Engine engine;
        auto node = eng::make<NeedsEngine>(sawEngine);
        node->runAction(eng::moveBy(1s, {10, 0}));  // off the stage: waits, holding the node
        node->runAction(eng::callFunc([keep = Ptr<Node>(node)] {}));
    }
    EXPECT_TRUE(sawEngine);
}

}  // namespace
