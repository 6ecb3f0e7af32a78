// The feeding game's rules without the engine: the learning order and the stages, a stage
// played again after a theft, the quiz draws in their order on many seeds, the spider's choice
// (one at a time, never the cake in the hand, always ending), the drops, the chase, the timers
// on frames of 1/60 s, and the animal's change.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <vector>

#include "FeedingRound.hpp"

namespace {

using Seconds = FeedingRound::Seconds;
constexpr Seconds kFrame{1.0 / 60};

// Draws from a seeded generator, counting them.
class SeededDraws : public FeedingRound::Draws {
  public:
    explicit SeededDraws(uint32_t seed) : gen_(seed) {}
    uint32_t arc4random() override {
        ++arc4;
        return uint32_t(gen_());
    }
    long lrand48() override {
        ++lrand;
        return long(gen_() >> 1);
    }
    int arc4 = 0, lrand = 0;

  private:
    std::mt19937 gen_;
};

// Hands out the values given, in order; then 1, 2, 3 ... (so drawing again always ends).
class ScriptedDraws : public FeedingRound::Draws {
  public:
    explicit ScriptedDraws(std::vector<uint32_t> values = {}) : values_(values.begin(), values.end()) {}
    void add(std::vector<uint32_t> values) { values_.insert(values_.end(), values.begin(), values.end()); }
    uint32_t arc4random() override {
        ++taken;
        if (values_.empty()) return uint32_t(++after_);
        const uint32_t v = values_.front();
        values_.pop_front();
        return v;
    }
    long lrand48() override {
        ++lrandTaken;
        return long(arc4random() & 0x7fffffff);
    }
    int taken = 0, lrandTaken = 0;

  private:
    std::deque<uint32_t> values_;
    uint32_t after_ = 0;
};

// Runs `round`'s three timers for `frames` frames, as the game's update does; answers the frame
// (1-based) on which the asked one first fired, 0 never.
enum class Which { Idle, SpiderWait, Steal };
int firstFiring(FeedingRound& round, Which which, int frames) {
    for (int f = 1; f <= frames; ++f) {
        const bool idle = round.idleTick(kFrame);
        const bool wait = round.spiderWaitTick(kFrame);
        const bool steal = round.stealTick(kFrame);
        if ((which == Which::Idle && idle) || (which == Which::SpiderWait && wait) ||
            (which == Which::Steal && steal))
            return f;
    }
    return 0;
}

// Learning stage 1 set up as the game does at set-up.
struct Learning {
    explicit Learning(FeedingRound::Draws& draws) : round(draws) {
        round.initLearn();
        stage = round.learnWord();
    }
    FeedingRound round;
    FeedingRound::Stage stage;
};

// A cake eaten: picked, moved, dropped on the animal, touch ended.
FeedingRound::Drop feed(FeedingRound& round, int holder) {
    round.pickCake(holder);
    round.moveCake();
    const auto drop = round.dropCake(true);
    round.touchEnded();
    return drop;
}

void feedAll(FeedingRound& round) {
    for (int i = 0; i < round.cakeCount(); ++i)
        if (round.onBoard(i)) feed(round, i);
}

// --- words and stages ---------------------------------------------------------------------

TEST(FeedingRound, TheLearningOrderIsEveryWordOnceOnEverySeed) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        SeededDraws draws(seed);
        FeedingRound round(draws);
        round.initLearn();
        EXPECT_TRUE(round.learnMode());
        std::vector<int> order(round.learnWords().begin(), round.learnWords().end());
        std::sort(order.begin(), order.end());
        ASSERT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << seed;
    }
}

TEST(FeedingRound, ADrawnWordAlreadyTakenIsDrawnAgain) {
    // 3, 3 (again), 5, 3 (again), 5 (again), 1 ... : ids are draw % 10 + 1.
    ScriptedDraws draws({2, 2, 4, 2, 4, 0, 1, 3, 5, 6, 7, 8, 9});
    FeedingRound round(draws);
    round.initLearn();
    EXPECT_EQ(round.learnWords(), (std::array<int, 10>{3, 5, 1, 2, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(draws.taken, 13);
}

struct StageRowCase {
    int number;
    int cakes;
    int firstWord;  // entry of the learning order on holder 0
};

TEST(FeedingRound, EachStageShowsItsCakesAndWordsThenLearningEnds) {
    const StageRowCase rows[] = {{1, 3, 0}, {2, 3, 3}, {3, 4, 6}};
    SeededDraws draws(3);
    Learning game(draws);
    FeedingRound& round = game.round;
    FeedingRound::Stage stage = game.stage;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(stage.number, row.number);
        EXPECT_TRUE(stage.announce);
        EXPECT_FALSE(stage.learningOver);
        EXPECT_EQ(stage.cakes, row.cakes);
        EXPECT_EQ(round.cakeCount(), row.cakes);
        EXPECT_EQ(round.cakesLeft(), row.cakes);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(round.onBoard(i));  // the parked ones too
            EXPECT_EQ(stage.words[size_t(i)],
                      i < row.cakes ? round.learnWords()[size_t(row.firstWord + i)] : 0);
        }
        // The word a cake speaks is the one it shows.
        for (int i = 0; i < row.cakes; ++i) {
            EXPECT_EQ(round.pickCake(i).word, stage.words[size_t(i)]);
            round.touchEnded();
        }
        feedAll(round);
        EXPECT_EQ(round.cakesLeft(), 0);
        EXPECT_EQ(round.animalDone(), FeedingRound::AfterAnimal::NextStage);
        stage = round.learnWord();
    }
    EXPECT_TRUE(stage.learningOver);
    EXPECT_FALSE(stage.announce);
    EXPECT_EQ(stage.cakes, 0);
    EXPECT_FALSE(round.learnMode());
}

// A stage is clean (no cake stolen) or not; the next learnWord gives the stage after a clean
// one and the same one again after a theft.
struct RepetitionCase {
    const char* name;
    std::vector<bool> thefts;  // per stage played: a cake was stolen in it
    std::vector<int> stages;   // the stage numbers played, in order
};

class FeedingRepetition : public ::testing::TestWithParam<RepetitionCase> {};

TEST_P(FeedingRepetition, AStageWithATheftIsPlayedAgainWithTheSameWords) {
    const RepetitionCase& c = GetParam();
    SeededDraws draws(11);
    Learning game(draws);
    FeedingRound& round = game.round;
    FeedingRound::Stage stage = game.stage;
    std::vector<int> played;
    for (bool theft : c.thefts) {
        played.push_back(stage.number);
        const FeedingRound::Words words = stage.words;
        if (theft) {
            // The spider wait fires, the spider comes and its steal timer runs out.
            const auto come = round.comeSpider();
            ASSERT_EQ(come.kind, FeedingRound::Come::Spider);
            const auto stolen = round.steal();
            EXPECT_TRUE(stolen.cakeTaken);
            EXPECT_EQ(stolen.spider, come.spider);
            EXPECT_FALSE(round.onBoard(come.spider));
            EXPECT_FALSE(round.stageClean());
        }
        feedAll(round);
        ASSERT_EQ(round.cakesLeft(), 0);
        // The next spider wait ends the stage.
        EXPECT_EQ(round.comeSpider().kind, FeedingRound::Come::StageOver);
        stage = round.learnWord();
        if (theft) {
            EXPECT_EQ(stage.number, played.back());
            EXPECT_EQ(stage.words, words);
        }
    }
    played.push_back(stage.number);
    EXPECT_EQ(played, c.stages);
}

const RepetitionCase kRepetitionCases[] = {
    {"AllClean", {false, false, false}, {1, 2, 3, 4}},
    {"TheftInOne", {true, false, false, false}, {1, 1, 2, 3, 4}},
    {"TwoTheftsInTwo", {false, true, true, false, false}, {1, 2, 2, 2, 3, 4}},
    {"TheftInThree", {false, false, true, false}, {1, 2, 3, 3, 4}},
};
INSTANTIATE_TEST_SUITE_P(Stages, FeedingRepetition, ::testing::ValuesIn(kRepetitionCases),
                         [](const auto& param) { return std::string(param.param.name); });

// --- the quiz ------------------------------------------------------------------------------

TEST(FeedingRound, AQuestionDrawsItsCakesWordsAndAnswerInThatOrderOnEverySeed) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        SeededDraws draws(seed);
        FeedingRound round(draws);
        // The same draws made by hand: cakes, four distinct words, the asked one.
        std::mt19937 reference(seed);
        const int cakes = int(uint32_t(reference()) % 3) + 2;
        std::vector<int> words;
        while (words.size() < 4) {
            const int id = int(uint32_t(reference()) % 10) + 1;
            if (std::find(words.begin(), words.end(), id) == words.end()) words.push_back(id);
        }
        const uint32_t a = uint32_t(reference());
        const int answer = cakes == 2 ? int(a & 1) : cakes == 3 ? int(a % 3) : int(a & 3);

        const auto q = round.playGame();
        EXPECT_FALSE(round.learnMode());
        EXPECT_EQ(q.cakes, cakes);
        EXPECT_EQ(round.cakeCount(), cakes);
        EXPECT_EQ(std::vector<int>(q.words.begin(), q.words.end()), words);
        EXPECT_EQ(q.answer, answer);
        EXPECT_LT(q.answer, q.cakes);
        EXPECT_EQ(round.answerIndex(), answer);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(round.onBoard(i));
    }
}

struct AnswerDrawCase {
    uint32_t cakeDraw;
    uint32_t answerDraw;
    int cakes;
    int answer;
};

TEST(FeedingRound, TheAskedCakeIsTheAnswerDrawMaskedOrModuloTheCakes) {
    const AnswerDrawCase cases[] = {
        {0, 7, 2, 1}, {3, 6, 2, 0}, {1, 7, 3, 1}, {4, 5, 3, 2}, {2, 7, 4, 3}, {5, 6, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cakeDraw);
        ScriptedDraws draws({c.cakeDraw, 0, 1, 2, 3, c.answerDraw});
        FeedingRound round(draws);
        const auto q = round.playGame();
        EXPECT_EQ(q.cakes, c.cakes);
        EXPECT_EQ(q.words, (FeedingRound::Words{1, 2, 3, 4}));
        EXPECT_EQ(q.answer, c.answer);
    }
}

struct DropCase {
    const char* name;
    bool learning;
    bool onAnimal;
    bool asked;  // quiz: the asked cake
    FeedingRound::Drop drop;
    bool eaten;
    bool idleAfter;
};

class FeedingDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(FeedingDrop, ACakeLetGo) {
    const DropCase& c = GetParam();
    ScriptedDraws draws({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 0, 1, 2, 3, 2});  // quiz: 4 cakes, asks 2
    FeedingRound round(draws);
    round.initLearn();
    round.learnWord();
    if (!c.learning) round.playGame();
    const int holder = c.learning || c.asked ? 2 : 1;
    ASSERT_TRUE(round.pickCake(holder).taken);
    EXPECT_TRUE(round.moveCake());   // the first move opens the mouth
    EXPECT_FALSE(round.moveCake());  // once a touch
    EXPECT_FALSE(round.idleTimer().running());
    const int left = round.cakesLeft();
    EXPECT_EQ(round.dropCake(c.onAnimal), c.drop);
    EXPECT_EQ(round.onBoard(holder), !c.eaten);
    EXPECT_EQ(round.idleTimer().running(), c.idleAfter);
    if (c.learning) {
        EXPECT_EQ(round.cakesLeft(), left - (c.eaten ? 1 : 0));
    }
    EXPECT_EQ(round.stealTimer().running(), c.drop == FeedingRound::Drop::Wrong);
    round.touchEnded();
    EXPECT_EQ(round.held(), -1);
    EXPECT_TRUE(round.spiderWait().running());
    if (c.learning || !c.onAnimal) return;
    // The quiz takes one drop a question; the animal stays until the answer has played out.
    EXPECT_FALSE(round.pickCake(0).taken);
    EXPECT_FALSE(round.animalTouchable());
    if (c.drop == FeedingRound::Drop::Right) {
        EXPECT_EQ(round.animalDone(), FeedingRound::AfterAnimal::NextQuestion);
        EXPECT_EQ(round.animalDone(), FeedingRound::AfterAnimal::Nothing);
    }
    round.playGame();
    EXPECT_TRUE(round.pickCake(0).taken);
    EXPECT_TRUE(round.animalTouchable());
}

const DropCase kDropCases[] = {
    {"LearningOnTheAnimal", true, true, false, FeedingRound::Drop::Eaten, true, false},
    {"LearningElsewhere", true, false, false, FeedingRound::Drop::Back, false, true},
    {"QuizAskedCake", false, true, true, FeedingRound::Drop::Right, true, false},
    {"QuizOtherCake", false, true, false, FeedingRound::Drop::Wrong, false, true},
    {"QuizElsewhere", false, false, true, FeedingRound::Drop::Back, false, true},
};
INSTANTIATE_TEST_SUITE_P(Drops, FeedingDrop, ::testing::ValuesIn(kDropCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FeedingRound, AWrongCakeDrawsADelayForEverySpiderWhateverTheCakes) {
    for (uint32_t seed = 0; seed < 50; ++seed) {
        SeededDraws draws(seed);
        FeedingRound round(draws);
        round.playGame();
        const int before = draws.lrand;
        const auto delays = round.spidersCome();
        // Four, the unused spiders' too, so the next question's draws stay in order.
        EXPECT_EQ(draws.lrand - before, 4);
        for (Seconds d : delays) {
            EXPECT_GE(d.count(), 0);
            EXPECT_LT(d.count(), 0.5);
        }
        EXPECT_TRUE(round.stealTimer().running());
        EXPECT_EQ(round.idleTimer().elapsed().count(), 0);
    }
    // No cakes in play: no draws.
    SeededDraws draws(1);
    FeedingRound round(draws);
    round.spidersCome();
    EXPECT_EQ(draws.lrand, 0);
}

TEST(FeedingRound, TheQuizStealTakesEveryCake) {
    SeededDraws draws(5);
    FeedingRound round(draws);
    round.playGame();
    round.spidersCome();
    EXPECT_EQ(firstFiring(round, Which::Steal, 200), 109);  // more than 1.8 s
    const auto stolen = round.steal();
    EXPECT_FALSE(stolen.learning);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(round.onBoard(i));
    EXPECT_FALSE(round.stealTimer().running());
    EXPECT_TRUE(round.spiderWait().running());
    EXPECT_FALSE(round.idleTimer().running());
}

// --- the spider ----------------------------------------------------------------------------

struct SpiderChoiceCase {
    const char* name;
    std::vector<int> eaten;  // stage 1 cakes fed first
    int held;                // the cake in the child's hand, -1 none
    std::vector<uint32_t> draws;
    FeedingRound::Come::Kind kind;
    int spider;
    int drawsTaken;
};

class FeedingSpiderChoice : public ::testing::TestWithParam<SpiderChoiceCase> {};

TEST_P(FeedingSpiderChoice, TheSpidersCake) {
    const SpiderChoiceCase& c = GetParam();
    ScriptedDraws draws({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Learning game(draws);
    FeedingRound& round = game.round;
    for (int i : c.eaten) feed(round, i);
    if (c.held >= 0) round.pickCake(c.held);
    draws.add(c.draws);
    const int before = draws.taken;
    const auto come = round.comeSpider();
    EXPECT_EQ(come.kind, c.kind);
    EXPECT_EQ(come.spider, c.spider);
    EXPECT_EQ(draws.taken - before, c.drawsTaken);
    EXPECT_EQ(round.stealTimer().running(), c.kind == FeedingRound::Come::Spider);
    EXPECT_EQ(round.spiderOut(), c.spider);
}

const SpiderChoiceCase kSpiderChoiceCases[] = {
    {"FirstDraw", {}, -1, {4}, FeedingRound::Come::Spider, 1, 1},
    {"AnEatenCakeIsDrawnAgain", {0, 2}, -1, {0, 3, 2, 7}, FeedingRound::Come::Spider, 1, 4},
    {"NeverTheCakeInTheHand", {}, 2, {2, 5, 3}, FeedingRound::Come::Spider, 0, 3},
    {"TheOnlyCakeInTheHand", {0, 1}, 2, {2}, FeedingRound::Come::None, -1, 0},
    // 64 draws that all miss, then the first cake that can be taken.
    {"BoundedThenTheFirstFree", {0}, -1, std::vector<uint32_t>(64, 0), FeedingRound::Come::Spider, 1, 64},
    {"EveryCakeGone", {0, 1, 2}, -1, {}, FeedingRound::Come::StageOver, -1, 0},
};
INSTANTIATE_TEST_SUITE_P(Choices, FeedingSpiderChoice, ::testing::ValuesIn(kSpiderChoiceCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FeedingRound, OneSpiderAtATimeAndAChasedOneKeepsItsCakeUntilTheNext) {
    SeededDraws draws(9);
    Learning game(draws);
    FeedingRound& round = game.round;
    const auto first = round.comeSpider();
    ASSERT_EQ(first.kind, FeedingRound::Come::Spider);
    const int taken = draws.arc4;
    EXPECT_EQ(round.comeSpider().kind, FeedingRound::Come::None);  // the first is still out
    EXPECT_EQ(draws.arc4, taken);

    // Touching another spider chases nothing; touching this one, or its cake, chases it.
    EXPECT_FALSE(round.touchSpider((first.spider + 1) % 3));
    EXPECT_TRUE(round.stealTimer().running());
    EXPECT_TRUE(round.touchSpider(first.spider));
    EXPECT_FALSE(round.stealTimer().running());
    round.touchEnded();
    const auto again = round.pickCake(first.spider);
    EXPECT_TRUE(again.chased);
    EXPECT_NE(again.word, 0);
    round.touchEnded();
    EXPECT_EQ(round.spiderOut(), first.spider);
    EXPECT_TRUE(round.stageClean());
    // The next one may come.
    EXPECT_EQ(round.comeSpider().kind, FeedingRound::Come::Spider);
}

TEST(FeedingRound, InTheQuizASpiderIsNeverChased) {
    SeededDraws draws(4);
    Learning game(draws);
    FeedingRound& round = game.round;
    // Stage 3 with a chased spider, then the quiz.
    feedAll(round);
    round.learnWord();
    feedAll(round);
    round.learnWord();
    const auto come = round.comeSpider();
    ASSERT_EQ(come.kind, FeedingRound::Come::Spider);
    round.touchSpider(come.spider);
    feedAll(round);
    ASSERT_TRUE(round.learnWord().learningOver);
    round.playGame();
    round.pickCake(round.answerIndex() == 0 ? 1 : 0);
    ASSERT_EQ(round.dropCake(true), FeedingRound::Drop::Wrong);
    round.spidersCome();
    round.touchEnded();
    EXPECT_FALSE(round.touchSpider(come.spider));
    EXPECT_TRUE(round.stealTimer().running());
    // And the spider wait sends none.
    EXPECT_EQ(firstFiring(round, Which::SpiderWait, 200), 0);
}

// --- timers --------------------------------------------------------------------------------

TEST(FeedingRound, TheTimersFireOnTheFrameAfterTheirLimits) {
    SeededDraws draws(2);
    Learning game(draws);
    FeedingRound& round = game.round;
    // From set-up: the spider wait fires on frame 91, the animal wants to eat on frame 121.
    EXPECT_EQ(firstFiring(round, Which::SpiderWait, 200), 91);
    FeedingRound fresh(draws);
    fresh.initLearn();
    fresh.learnWord();
    EXPECT_EQ(firstFiring(fresh, Which::Idle, 200), 121);
    EXPECT_FALSE(fresh.idleTimer().running());  // until the animal idles again
    EXPECT_EQ(firstFiring(fresh, Which::Idle, 200), 0);

    // The learning steal fires 5 s after the spider came, that frame counted.
    ASSERT_EQ(round.comeSpider().kind, FeedingRound::Come::Spider);
    EXPECT_EQ(round.stealTimer().elapsed().count(), 0);
    EXPECT_EQ(firstFiring(round, Which::Steal, 400), 301);
}

TEST(FeedingRound, ATouchHoldsTheSpiderWaitAndItsEndStartsItAnew) {
    SeededDraws draws(6);
    Learning game(draws);
    FeedingRound& round = game.round;
    firstFiring(round, Which::Idle, 60);
    round.pickCake(0);
    EXPECT_FALSE(round.spiderWait().running());
    EXPECT_EQ(firstFiring(round, Which::SpiderWait, 200), 0);
    round.touchEnded();
    EXPECT_EQ(firstFiring(round, Which::SpiderWait, 200), 91);
}

// --- the animal ----------------------------------------------------------------------------

TEST(FeedingRound, TheNextAnimalIsNeverTheOneShown) {
    for (uint32_t seed = 0; seed < 50; ++seed) {
        SeededDraws draws(seed);
        FeedingRound round(draws);
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            const int before = round.animal();
            round.idle(false);
            const int next = round.nextAnimal();
            ASSERT_NE(next, before);
            ASSERT_GE(next, 0);
            ASSERT_LT(next, 5);
            EXPECT_TRUE(round.idleTimer().running());
            seen.insert(next);
        }
        EXPECT_EQ(seen.size(), 5u) << seed;
    }
}

TEST(FeedingRound, WordSounds) {
    EXPECT_EQ(FeedingRound::wordSound(1), "mooncake-zhong.mp3");
    EXPECT_EQ(FeedingRound::wordSound(10), "mooncake-qiu.mp3");
    EXPECT_EQ(FeedingRound::wordSound(0), "");
    EXPECT_EQ(FeedingRound::wordSound(11), "");
}

}  // namespace
