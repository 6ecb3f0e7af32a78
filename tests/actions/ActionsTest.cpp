// Timed actions on simulated time (frames of 1/60 s): what each action does to its node,
// the easing curves, how sequences, spawns and repeats hand time on, stopping and isDone,
// moves that compose, and actions whose call-backs change the tree while a step runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "actions/StageFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"
#include "engine/scene/Sprite.hpp"

namespace {

using namespace std::chrono_literals;
using eng::Action;
using eng::Node;
using eng::Point;
using eng::Ptr;
using eng::Seconds;
using Strings = std::vector<std::string>;

class Actions : public pbtest::StageTest {};

// Part of a screen that notes when it goes.
class Watched : public Node {
  public:
    explicit Watched(Strings& journal) : journal_(journal) {}
    ~Watched() override { journal_.push_back("gone"); }

  private:
    Strings& journal_;
};

// --- what each action does to its node --------------------------------------------------

struct TweenCase {
    std::string name;
    std::function<void(Node&)> start;
    std::function<Ptr<Action>()> make;  // one second long
    std::function<std::vector<float>(const Node&)> read;
    std::vector<float> half, end;
};

void PrintTo(const TweenCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<float> scales(const Node& n) {
    return {n.scaleX(), n.scaleY()};
}
std::vector<float> place(const Node& n) {
    return {n.positionX(), n.positionY()};
}
std::vector<float> turn(const Node& n) {
    return {n.rotation()};
}
std::vector<float> alpha(const Node& n) {
    return {float(n.opacity())};
}
std::function<void(Node&)> at(float x, float y) {
    return [=](Node& n) { n.setPosition(x, y); };
}
std::function<void(Node&)> scaled(float s) {
    return [=](Node& n) { n.setScale(s); };
}
std::function<void(Node&)> turned(float r) {
    return [=](Node& n) { n.setRotation(r); };
}
std::function<void(Node&)> faded(int o) {
    return [=](Node& n) { n.setOpacity(o); };
}

const TweenCase kTweens[] = {
    {"ScaleToUniform", scaled(1), [] { return eng::scaleTo(1s, 2.0f); }, scales, {1.5f, 1.5f}, {2, 2}},
    {"ScaleToXY", scaled(1), [] { return eng::scaleTo(1s, 2.0f, 0.5f); }, scales, {1.5f, 0.75f}, {2, 0.5f}},
    {"ScaleBy", scaled(2), [] { return eng::scaleBy(1s, 1.5f); }, scales, {2.5f, 2.5f}, {3, 3}},
    {"MoveTo",
     at(10, 10),
     [] {
         return eng::moveTo(1s, {110, -40});
     },
     place,
     {60, -15},
     {110, -40}},
    {"MoveBy",
     at(10, 10),
     [] {
         return eng::moveBy(1s, {100, -50});
     },
     place,
     {60, -15},
     {110, -40}},
    {"JumpToOneHop",
     at(0, 0),
     [] {
         return eng::jumpTo(1s, {100, 0}, 50, 1);
     },
     place,
     {50, 50},
     {100, 0}},
    {"JumpByTwoHops",
     at(10, 10),
     [] {
         return eng::jumpBy(1s, {100, 20}, 30, 2);
     },
     place,
     {60, 20},
     {110, 30}},
    {"BezierTo",
     at(0, 0),
     [] {
         return eng::bezierTo(1s, {0, 100}, {100, 100}, {100, 0});
     },
     place,
     {50, 75},
     {100, 0}},
    {"BezierBy",
     at(10, 10),
     [] {
         return eng::bezierBy(1s, {0, 100}, {100, 100}, {100, 0});
     },
     place,
     {60, 85},
     {110, 10}},
    {"RotateTo", turned(0), [] { return eng::rotateTo(1s, 90); }, turn, {45}, {90}},
    {"RotateToTheShortWay", turned(10), [] { return eng::rotateTo(1s, 350); }, turn, {0}, {350}},
    {"RotateBy", turned(30), [] { return eng::rotateBy(1s, 720); }, turn, {390}, {750}},
    {"FadeInFromCurrent", faded(55), [] { return eng::fadeIn(1s); }, alpha, {155}, {255}},
    {"FadeOutFromCurrent", faded(100), [] { return eng::fadeOut(1s); }, alpha, {50}, {0}},
    {"FadeTo", faded(200), [] { return eng::fadeTo(1s, 100); }, alpha, {150}, {100}},
    {"Delay", scaled(1), [] { return eng::delay(1s); }, scales, {1, 1}, {1, 1}},
    {"SineInOutMove",
     at(0, 0),
     [] {
         return eng::ease(eng::Ease::SineInOut, eng::moveBy(1s, {100, 0}));
     },
     place,
     {50, 0},
     {100, 0}},
    {"BounceOutScale",
     scaled(1),
     [] { return eng::ease(eng::Ease::BounceOut, eng::scaleTo(1s, 2.0f)); },
     scales,
     {1.765625f, 1.765625f},
     {2, 2}},
    {"SineInRotate",
     turned(0),
     [] { return eng::ease(eng::Ease::SineIn, eng::rotateBy(1s, 90)); },
     turn,
     {90 * (1 - std::sqrt(0.5f))},
     {90}},
};

class TweenTable : public pbtest::StageTest, public ::testing::WithParamInterface<TweenCase> {};

TEST_P(TweenTable, ReachesItsMidpointAndEndsExactlyOnItsEndValue) {
    const TweenCase& c = GetParam();
    Node* node = added();
    c.start(*node);
    const Ptr<Action> action(node->runAction(c.make()));
    frames(30);
    const auto half = c.read(*node);
    ASSERT_EQ(half.size(), c.half.size());
    for (size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], c.half[i], 0.01) << "value " << i;
    frames(29);
    EXPECT_FALSE(action->isDone());
    frames(1);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(c.read(*node), c.end);
    frames(10);
    EXPECT_EQ(c.read(*node), c.end) << "a finished action changes nothing more";
}

INSTANTIATE_TEST_SUITE_P(Each, TweenTable, ::testing::ValuesIn(kTweens),
                         [](const auto& tp) { return tp.param.name; });

TEST_F(Actions, ShowAndHideAndCallBacksHandedTheNode) {
    Node* node = added();
    Node* seen = nullptr;
    node->runAction(eng::sequence(eng::hide(), eng::callFuncN([&](Node* n) { seen = n; })));
    frames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(seen, node);
    node->runAction(eng::show());
    frames(1);
    EXPECT_TRUE(node->isVisible());
}

// --- easing curves ----------------------------------------------------------------------

struct CurveCase {
    eng::Ease curve;
    const char* name;
    float half;
};

void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

class EasingCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EasingCurves, AreExactAtBothEndsAndKnownAtTheMiddle) {
    const auto& c = GetParam();
    EXPECT_EQ(eng::easeValue(c.curve, 0.0f), 0.0f);
    EXPECT_EQ(eng::easeValue(c.curve, 1.0f), 1.0f);
    EXPECT_NEAR(eng::easeValue(c.curve, 0.5f), c.half, 1e-5);
    EXPECT_EQ(eng::easeValue(c.curve, -0.5f), 0.0f);
    EXPECT_EQ(eng::easeValue(c.curve, 1.5f), 1.0f);
    for (int i = 0; i <= 100; ++i) {
        const float v = eng::easeValue(c.curve, float(i) / 100);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, EasingCurves,
                         ::testing::Values(CurveCase{eng::Ease::BounceOut, "BounceOut", 0.765625f},
                                           CurveCase{eng::Ease::SineIn, "SineIn", 1 - std::sqrt(0.5f)},
                                           CurveCase{eng::Ease::SineOut, "SineOut", std::sqrt(0.5f)},
                                           CurveCase{eng::Ease::SineInOut, "SineInOut", 0.5f},
                                           CurveCase{eng::Ease::Linear, "Linear", 0.5f}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// --- sequences: leftover time, instants, when new work starts ---------------------------

TEST_F(Actions, DelayThenCallBackFiresOnTheFrameWhereTheDelayIsReachedWhateverTheFrameLength) {
    struct Row {
        double dt;
        int frame;
    };
    for (const Row row : {Row{1 / 60.0, 18}, {1 / 30.0, 9}, {0.1, 3}, {0.07, 5}, {0.3, 1}, {0.5, 1}}) {
        int fired = 0, frame = 0;
        added()->runAction(eng::sequence(eng::delay(0.3s), eng::callFunc([&] { fired = frame; })));
        while (!fired && frame < 100) {
            ++frame;
            engine().director().mainLoop(Seconds{row.dt});
        }
        EXPECT_EQ(fired, row.frame) << "frames of " << row.dt << " s";
    }
}

TEST_F(Actions, LongChainsDoNotDrift) {
    std::vector<Ptr<Action>> steps;
    for (int i = 0; i < 100; ++i) steps.push_back(eng::delay(0.01s));  // shorter than a frame
    steps.push_back(note("end"));
    added()->runAction(eng::sequence(steps));
    frames(70);
    EXPECT_EQ(journal, Strings{"end@60"});
}

TEST_F(Actions, ConsecutiveInstantsRunInTheSameStep) {
    added()->runAction(
        eng::sequence(note("a"), note("b"), eng::delay(0s), note("c"), eng::delay(0.1s), note("d")));
    frames(10);
    EXPECT_EQ(journal, (Strings{"a@1", "b@1", "c@1", "d@6"}));
}

TEST_F(Actions, AnActionRunDuringAFrameTakesItsFirstStepInTheNextPass) {
    Node* first = added();
    Node* later = added();  // targets are stepped in the order their first work arrived
    first->runAction(eng::sequence(eng::delay(0.1s), eng::callFunc([&] {
                                       later->runAction(note("later"));
                                       first->runAction(note("self"));
                                   })));
    frames(10);
    EXPECT_EQ(journal, (Strings{"self@7", "later@7"}));
}

// --- spawns -----------------------------------------------------------------------------

// Page 12's puff: the call-back inside the spawn places the puff before the tweens beside it
// read their start values, so it rises from the same place twice.
TEST_F(Actions, ASpawnRunsItsInstantsBeforeItsTweensReadTheirStartValues) {
    Node* puff = added({100, 100});
    puff->setVisible(false);
    auto reset = eng::callFuncN([](Node* n) {
        n->setOpacity(255);
        n->setScale(0.2f);
        n->setPosition(492, 574);
    });
    auto rise = eng::sequence(eng::delay(0.3s), eng::show(),
                              eng::spawn(eng::fadeIn(0.4s), eng::scaleTo(0.4s, 1.0f),
                                         eng::moveTo(0.4s, {562, 535}), eng::delay(0.8s), reset),
                              eng::hide());
    puff->runAction(eng::repeat(rise, 2));
    for (double start : {0.3, 1.4}) {  // each repetition lasts 1.1 s
        run(Seconds{start + 0.2} - Seconds{now()});
        EXPECT_TRUE(puff->isVisible());
        EXPECT_NEAR(puff->positionX(), 527, 0.01) << "half way from (492, 574) at " << now();
        EXPECT_NEAR(puff->positionY(), 554.5, 0.01);
        EXPECT_NEAR(puff->scale(), 0.6, 1e-4);
        run(0.2s);
        EXPECT_EQ(puff->position(), Point(562, 535));
        EXPECT_EQ(puff->scale(), 1.0f);
    }
    run(2.2s - Seconds{now()});
    EXPECT_FALSE(puff->isVisible());
}

TEST_F(Actions, ASpawnEndsWithItsLongestChildAndHandsOnTheRest) {
    added()->runAction(
        eng::sequence(eng::spawn(eng::delay(0.1s), eng::delay(0.25s), note("in spawn")), note("after")));
    frames(20);
    EXPECT_EQ(journal, (Strings{"in spawn@1", "after@15"}));
}

// --- repeats ----------------------------------------------------------------------------

TEST_F(Actions, RepeatOfCallBackAndDelayCallsAtZeroPointTwoAndPointFour) {
    const Ptr<Action> r(added()->runAction(eng::repeat(eng::sequence(note("call"), eng::delay(0.2s)), 3)));
    frames(35);
    EXPECT_FALSE(r->isDone());
    frames(1);
    EXPECT_TRUE(r->isDone());
    frames(60);
    EXPECT_EQ(journal, (Strings{"call@1", "call@12", "call@24"}));
}

TEST_F(Actions, RepeatedMovesAddUpExactly) {
    Node* node = added();
    node->runAction(eng::repeat(eng::moveBy(0.5s, {10.25f, -3}), 4));
    run(1s);
    EXPECT_EQ(node->position(), Point(20.5f, -6));
    run(1.5s);
    EXPECT_EQ(node->position(), Point(41, -12));
}

// The story frame's next-arrow pulse, endless either way of writing it: every cycle of 6.04 s
// (362.4 frames) starts on the frame where its time is reached, however many came before.
struct EndlessCase {
    const char* name;
    Ptr<Action> (*make)(const Ptr<Action>&);
};

void PrintTo(const EndlessCase& c, std::ostream* os) {
    *os << c.name;
}

class EndlessRepeat : public pbtest::StageTest, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(EndlessRepeat, KeepsItsRhythmWithoutDrift) {
    Node* arrow = added();
    auto pulse =
        eng::sequence(note("cycle"), eng::delay(5s), eng::scaleTo(0.35s, 1.3f), eng::scaleTo(0.17s, 1.0f),
                      eng::scaleTo(0.35s, 1.3f), eng::scaleTo(0.17s, 1.0f));
    const Ptr<Action> forever(arrow->runAction(GetParam().make(pulse)));
    EXPECT_EQ(forever->duration().count(), std::numeric_limits<double>::infinity());
    const int cycles = 41;
    frames(14496 + 321);  // cycle 40 starts on frame 14496 = 40 * 362.4; its first peak 5.35 s later
    EXPECT_EQ(arrow->scale(), 1.3f);
    EXPECT_FALSE(forever->isDone());
    ASSERT_EQ(journal.size(), size_t(cycles));
    for (int k = 0; k < cycles; ++k) {
        const int frame = k == 0 ? 1 : (1812 * k + 4) / 5;  // ceil(362.4 k)
        EXPECT_EQ(journal[size_t(k)], "cycle@" + std::to_string(frame)) << "cycle " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndlessRepeat,
    ::testing::Values(EndlessCase{"RepeatForever",
                                  [](const Ptr<Action>& a) { return eng::repeatForever(a); }},
                      EndlessCase{"RepeatTwoToTheThirtyTwoMinusOne",
                                  [](const Ptr<Action>& a) { return eng::repeat(a, 0xFFFFFFFFu); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The game menu's hand: two bounces, a flight up, a second's wait, then it removes itself:
// 2.14 s in all, which falls inside frame 129.
TEST_F(Actions, TheGameMenusHandIsGoneAfterItsTimeline) {
    auto owned = eng::make<Watched>(journal);
    Node* hand = stage->addChild(owned);
    owned.reset();
    hand->runAction(
        eng::sequence(eng::repeat(eng::sequence(eng::scaleTo(0.3s, 1.1f), eng::scaleTo(0.17s, 1.0f)), 2),
                      eng::moveBy(0.2s, {0, 300}), eng::delay(1s),
                      eng::callFuncN([](Node* n) { n->removeFromParentAndCleanup(true); })));
    frames(128);
    EXPECT_EQ(hand->positionY(), 300);
    EXPECT_TRUE(journal.empty());
    frames(1);
    EXPECT_EQ(journal, Strings{"gone"});
    EXPECT_EQ(stage->childrenCount(), 0u);
}

// --- stopping, isDone -------------------------------------------------------------------

TEST_F(Actions, StoppingOneActionLeavesTheOthersRunning) {
    Node* node = added();
    const Ptr<Action> across(node->runAction(eng::moveBy(1s, {60, 0})));
    const Ptr<Action> up(node->runAction(eng::moveBy(1s, {0, 60})));
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    run(0.5s);
    node->stopAction(across);
    EXPECT_TRUE(across->isDone()) << "a stopped action will never run again";
    EXPECT_FALSE(up->isDone());
    run(1s);
    EXPECT_EQ(node->position(), Point(30, 60));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(Actions, StopAllActionsStopsEveryActionOfTheNodeOnly) {
    Node* node = added();
    Node* other = added();
    const Ptr<Action> a(node->runAction(eng::moveBy(1s, {60, 0})));
    const Ptr<Action> b(node->runAction(eng::sequence(eng::delay(0.5s), note("late"))));
    const Ptr<Action> c(other->runAction(eng::moveBy(1s, {60, 0})));
    run(0.25s);
    node->stopAllActions();
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(b->isDone());
    EXPECT_FALSE(c->isDone());
    run(1s);
    EXPECT_EQ(node->positionX(), 15);
    EXPECT_EQ(other->positionX(), 60);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Actions, ActionsFoundAndStoppedByTag) {
    Node* node = added();
    auto tagged = eng::moveBy(1s, {60, 0});
    tagged->setTag(7);
    node->runAction(tagged);
    node->runAction(eng::moveBy(1s, {0, 60}));
    EXPECT_EQ(node->getActionByTag(7), tagged.get());
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    run(0.5s);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    run(1s);
    EXPECT_EQ(node->position(), Point(30, 60));
}

// A game keeps an action to ask isDone() later (the feeding game's stealMove and
// cloudAction): it must report done however the action ended, or the game stalls.
TEST_F(Actions, AKeptActionIsDoneWhenItEndsIsStoppedOrItsNodeIsCleanedUp) {
    Node* finishes = added();
    Node* stopped = added();
    Node* removed = added();
    Ptr<Action> a = Ptr<Action>(finishes->runAction(eng::moveBy(0.5s, {0, 768})));
    Ptr<Action> b = Ptr<Action>(stopped->runAction(eng::moveBy(0.5s, {0, 768})));
    Ptr<Action> c = Ptr<Action>(removed->runAction(eng::moveBy(0.5s, {0, 768})));
    frames(5);
    EXPECT_FALSE(a->isDone() || b->isDone() || c->isDone());
    stopped->stopAllActions();
    removed->removeFromParentAndCleanup(true);
    EXPECT_TRUE(b->isDone());
    EXPECT_TRUE(c->isDone());
    EXPECT_FALSE(a->isDone());
    run(0.5s);
    EXPECT_TRUE(a->isDone());
}

TEST_F(Actions, ADoneActionRunAgainStartsAfresh) {
    Node* node = added();
    Ptr<Action> move = eng::moveBy(0.5s, {10, 0});
    node->runAction(move);
    run(1s);
    node->runAction(move);
    EXPECT_FALSE(move->isDone());
    run(1s);
    EXPECT_EQ(node->positionX(), 20);
    node->runAction(move);
    run(0.25s);
    node->stopAction(move.get());
    run(1s);
    EXPECT_EQ(node->positionX(), 25);
    node->runAction(move);
    run(1s);
    EXPECT_EQ(node->positionX(), 35) << "a stopped action may be run again too";
}

// --- moves compose ----------------------------------------------------------------------

TEST_F(Actions, ConcurrentMovesAddUp) {
    Node* node = added();
    node->runAction(eng::moveTo(1s, {100, 0}));
    node->runAction(eng::moveBy(1s, {0, 50}));
    node->runAction(eng::ease(eng::Ease::SineInOut, eng::moveBy(0.5s, {-20, 0})));
    run(0.5s);
    node->runAction(eng::jumpBy(1s, {30, 0}, 40, 3));
    run(1s);
    EXPECT_EQ(node->position(), Point(110, 50));
}

// Actions writing the same property take turns in the order they were started, so the one
// started last decides while both run (page 12's hill: a new scale-to beside its opening swell).
TEST_F(Actions, OnOnePropertyTheActionStartedLastWritesLast) {
    Node* hill = added();
    hill->runAction(eng::scaleTo(1s, 2.0f));
    hill->runAction(eng::scaleTo(0.5s, 0.5f));
    run(0.25s);
    // The second read its start after the first's step of frame 1: 1 + 1/60.
    EXPECT_NEAR(hill->scale(), (1 + 1 / 60.0 + 0.5) / 2, 1e-5);
    run(0.25s);
    EXPECT_EQ(hill->scale(), 0.5f) << "the second ends on its target";
    frames(1);
    EXPECT_NEAR(hill->scale(), 1 + 31 / 60.0, 1e-5) << "then the first one's own value again";
    frames(29);
    EXPECT_EQ(hill->scale(), 2.0f);
}

// The word-cake street: a run of 2 s shifts, each after an instant shift of -400 and beside
// eased moves down and up, must bring every animal to exactly x = 851.
TEST_F(Actions, ChainedAndConcurrentMovesLandExactlyOnTheirSum) {
    const float shifts[] = {-640, -684, -600, -800, -636};
    Node* street = added({0, 300});
    float sum = 0;
    std::vector<Node*> animals;
    for (int k = 0; k < 5; ++k) {
        sum += shifts[k] - (k > 0 ? 400 : 0);
        auto animal = Node::create();
        animal->setPosition(851 - sum, 120);
        animals.push_back(street->addChild(animal));
    }
    sum = 0;
    for (int k = 0; k < 5; ++k) {
        if (k > 0) street->setPositionX(street->positionX() - 400);
        street->runAction(eng::moveBy(2s, {shifts[k], 0}));
        street->runAction(eng::sequence(eng::delay(0.37s),
                                        eng::ease(eng::Ease::SineInOut, eng::moveBy(1s, {0, -200})),
                                        eng::ease(eng::Ease::BounceOut, eng::moveBy(0.63s, {0, 200}))));
        run(2s);
        sum += shifts[k] - (k > 0 ? 400 : 0);
        EXPECT_EQ(street->positionX(), sum) << "animal " << k;
        EXPECT_EQ(street->positionY(), 300);
        EXPECT_EQ(street->convertToWorldSpace(animals[size_t(k)]->position()).x, 851) << "animal " << k;
    }
}

// A bezier-to turns its end point into an offset when it starts; beside moves started after
// it, the curve and the moves add up, and a jump's hops are over when it ends.
TEST_F(Actions, ABezierBesideAJumpAndAMoveLandsOnTheirSum) {
    Node* node = added();
    node->runAction(eng::bezierTo(1s, {0, 100}, {100, 100}, {100, 20}));
    node->runAction(eng::jumpBy(1s, {30, 0}, 40, 2));
    node->runAction(eng::moveBy(1s, {0, 50}));
    run(1s);
    EXPECT_EQ(node->position(), Point(130, 70));
}

// --- frame animations -------------------------------------------------------------------

TEST_F(Actions, AnimateShowsEachFrameInTurnAndLeavesTheLastOne) {
    eng::Image image{4, 4, eng::PixelBuffer(64, 255)};
    auto texture = eng::Texture::create(image, "frames");
    std::vector<Ptr<eng::SpriteFrame>> pictures;
    for (const char* name : {"f0", "f1", "f2"})
        pictures.push_back(eng::SpriteFrame::createWithTexture(texture, name));
    auto original = eng::SpriteFrame::createWithTexture(texture, "original");
    auto sprite = eng::Sprite::createWithSpriteFrame(original);
    stage->addChild(sprite);
    auto shown = [&] { return sprite->displayFrame()->name(); };

    sprite->runAction(eng::animate(eng::Animation::create(pictures, 0.1s)));
    frames(1);
    EXPECT_EQ(shown(), "f0");
    frames(5);
    EXPECT_EQ(shown(), "f1");
    frames(6);
    EXPECT_EQ(shown(), "f2");
    frames(30);
    EXPECT_EQ(shown(), "f2");

    auto restoring = eng::Animation::create(pictures, 0.1s);
    restoring->setRestoreOriginalFrame(true);
    sprite->setDisplayFrame(original);
    sprite->runAction(eng::repeat(eng::animate(restoring), 2));
    run(0.35s);
    EXPECT_EQ(shown(), "f0") << "the second round starts from the first frame";
    run(0.3s);
    EXPECT_EQ(shown(), "original");
}

// --- call-backs that change the node or the tree -----------------------------------------

TEST_F(Actions, ACallBackMayStopItsOwnNodesActionsAndStartANewSequence) {
    Node* node = added();
    node->runAction(eng::moveBy(1s, {0, 60}));
    node->runAction(
        eng::sequence(eng::delay(0.5s), eng::callFunc([&] {
                          node->stopAllActions();
                          node->runAction(eng::sequence(eng::moveBy(0.5s, {10, 0}), note("new done")));
                      }),
                      note("same step"), eng::delay(0.1s), note("never")));
    run(2s);
    EXPECT_EQ(node->position(), Point(10, 30));
    EXPECT_EQ(journal, (Strings{"same step@30", "new done@60"}));
}

// A sequence that stops itself (a kept action it stops by name) still runs the instants due
// in that step and nothing after; stopping everything from a call-back inside a spawn keeps
// the spawn's tweens from taking a step.
TEST_F(Actions, ASequenceStoppedFromItsOwnCallBackRunsOnlyTheInstantsDueInThatStep) {
    Node* node = added();
    Ptr<Action> self;
    self = eng::sequence(eng::delay(0.1s), eng::callFunc([&] { node->stopAction(self.get()); }),
                         note("same step"), eng::delay(0.1s), note("never"));
    node->runAction(self);
    frames(30);
    EXPECT_TRUE(self->isDone());

    Node* spawner = added();
    spawner->runAction(eng::sequence(eng::delay(0.1s),
                                     eng::spawn(eng::callFunc([&] { spawner->stopAllActions(); }),
                                                note("twin"), eng::moveBy(1s, {100, 0})),
                                     note("after the spawn")));
    frames(90);
    EXPECT_EQ(journal, (Strings{"same step@6", "twin@36"}));
    EXPECT_EQ(spawner->positionX(), 0);
}

// The popup: a call-back removes the node with clean-up and the next one still runs in the
// same step, on a node that stays alive until that step is over.
TEST_F(Actions, ANodeRemovingItselfStaysAliveForTheRestOfTheStep) {
    auto owned = eng::make<Watched>(journal);
    Node* popup = stage->addChild(owned);
    owned.reset();
    popup->runAction(
        eng::sequence(eng::delay(0.1s), eng::callFuncN([](Node* n) { n->removeFromParentAndCleanup(true); }),
                      eng::callFuncN([this](Node* n) {
                          journal.push_back("sent at y " + std::to_string(std::lround(n->positionY())));
                      }),
                      eng::delay(0.1s), note("never")));
    popup->runAction(eng::moveBy(1s, {0, 60}));
    popup->runAction(eng::sequence(eng::delay(0.1s), note("started later, never")));
    frames(6);
    EXPECT_EQ(journal, (Strings{"sent at y 5", "gone"}))
        << "the move started after the sequence is stopped first";
    frames(30);
    EXPECT_EQ(journal.size(), 2u);
}

// The recommended-app popup: a countdown removes it after 6 s; a touch slides it out for
// 0.3 s, then removes it and sends the download message.
class Popup : public Node {
  public:
    explicit Popup(Strings& journal) : journal_(journal) {}
    void onEnter() override {
        Node::onEnter();
        schedule(&Popup::updateNumber, 1s);
    }
    void updateNumber(eng::Seconds) {
        if (countdown > 0) {
            --countdown;
            return;
        }
        unschedule(&Popup::updateNumber);
        removeFromParentAndCleanup(true);
    }
    void touch() {
        runAction(eng::sequence(eng::moveTo(0.3s, {512, 1548}),
                                eng::callFunc([this] { removeFromParentAndCleanup(true); }),
                                eng::callFunc([this] { journal_.push_back("download"); })));
    }
    int countdown = 5;

  private:
    Strings& journal_;
};

TEST_F(Actions, PopupCountdownAgainstItsSlideOut) {
    struct Row {
        std::vector<int> touchFrames;
        Strings expected;
    };
    const Row rows[] = {
        {{120}, {"download"}},
        {{120, 126}, {"download"}},  // a second touch during the slide-out
        {{342}, {"download"}},       // the slide-out ends on the countdown's frame: actions run first
        {{348}, {}},                 // less than 0.3 s before the end: the countdown removes it first
    };
    for (const Row& row : rows) {
        journal.clear();
        auto popup = eng::make<Popup>(journal);
        stage->addChild(popup);
        int frame = 0;
        for (int touch : row.touchFrames) {
            frames(touch - frame);
            frame = touch;
            if (popup->parent()) popup->touch();
        }
        frames(400 - frame);
        EXPECT_EQ(journal, row.expected) << "first touch after frame " << row.touchFrames[0];
        EXPECT_EQ(popup->parent(), nullptr);
        EXPECT_EQ(popup->refCount(), 1) << "nothing but the test holds it any more";
    }
}

// --- when work counts -------------------------------------------------------------------

TEST_F(Actions, ActionsOnANodeOffTheStageStartCountingWhenItEnters) {
    auto menu = Node::create();
    menu->runAction(eng::sequence(eng::delay(1s), note("ad check")));
    frames(30);
    stage->addChild(menu);
    frames(100);
    EXPECT_EQ(journal, Strings{"ad check@90"});
}

// A node put on the stage by a call-back starts counting in the next step, like work added
// then; a node moved to another parent within a step loses no time.
TEST_F(Actions, ANodeEnteringDuringAStepStartsInTheNextOneAndOneMovedBetweenParentsKeepsItsTime) {
    Node* trigger = added();
    Node* otherParent = added();
    Node* moved = added();
    auto entering = Node::create();
    trigger->runAction(eng::sequence(eng::delay(0.1s), eng::callFunc([&] {
                                         stage->addChild(entering);
                                         Ptr<Node> keep(moved);
                                         moved->removeFromParentAndCleanup(false);
                                         otherParent->addChild(keep);
                                     })));
    // Both come after the trigger in the step, so the step that changes them still reaches them.
    moved->runAction(eng::sequence(eng::delay(0.2s), note("moved")));
    entering->runAction(eng::sequence(eng::delay(0.1s), note("entering")));
    frames(30);
    EXPECT_EQ(journal, (Strings{"moved@12", "entering@12"}));
}

TEST_F(Actions, APausedNodeResumesWhereItStopped) {
    Node* node = added();
    node->runAction(eng::moveBy(1s, {60, 0}));
    run(0.5s);
    node->pauseSchedulerAndActions();
    run(0.5s);
    EXPECT_EQ(node->positionX(), 30);
    node->resumeSchedulerAndActions();
    run(0.25s);
    EXPECT_EQ(node->positionX(), 45);

    // Leaving the stage without clean-up pauses too; coming back resumes.
    Ptr<Node> keep(node);
    node->removeFromParentAndCleanup(false);
    run(1s);
    EXPECT_EQ(node->positionX(), 45);
    stage->addChild(keep);
    run(0.25s);
    EXPECT_EQ(node->positionX(), 60);
}

}  // namespace
