// The word-cake game's quiz on its own, without the engine: the words and their pieces, the
// words and blanks drawn on many seeds and in their draw order, the batches, every option draw,
// the answers and their gate, every threshold, each animal's count, the retry and the time bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "WordCakeQuiz.hpp"

namespace {

using namespace wordcake;

// A repeatable draw for a seed, apart from the engine's source.
Draw seeded(uint32_t seed) {
    return [gen = std::mt19937(seed)]() mutable { return uint32_t(gen()); };
}

// Draws the given values in turn, zero once they are used up, and counts the draws.
struct Scripted {
    std::vector<uint32_t> values;
    size_t used = 0;
    Draw draw() {
        return [this]() -> uint32_t {
            const size_t at = used++;
            return at < values.size() ? values[at] : 0;
        };
    }
};

bool holds(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// One word played to its end: drawn, its options risen, answered right or wrong (a wrong answer
// takes the first option that is not the blank).
Answer play(WordCakeQuiz& quiz, bool right) {
    quiz.nextWord();
    const Question q = quiz.question();
    quiz.openAnswers();
    const int wrong = q.pieces[q.rightSlot == 0 ? 1 : 0];
    return quiz.answer(right ? quiz.word().blank : wrong);
}

// A quiz with `served` animals served and `rights` right answers over the game, reached by
// playing (right answers first, the animals' gifts after).
WordCakeQuiz reached(int rights, int served, uint32_t seed = 1) {
    WordCakeQuiz quiz(seeded(seed));
    for (int i = 0; i < rights; ++i) play(quiz, true);
    for (int k = 0; k < served; ++k) quiz.animalServed();
    return quiz;
}

// --- words and pieces ----------------------------------------------------------------------

TEST(WordCakeWords, EveryPieceBelongsToItsWordAndNothingElseToAny) {
    const int wordOfPiece[] = {-1, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, -1};
    for (int piece = 0; piece <= 20; ++piece) EXPECT_EQ(wordOf(piece), wordOfPiece[piece]) << piece;
    EXPECT_EQ(wordOf(-3), -1);
    int pieces = 0;
    for (const WordPieces& w : kWordPieces) {
        EXPECT_TRUE(w.size() == 2 || w.size() == 3) << w.first;
        pieces += w.size();
    }
    EXPECT_EQ(pieces, kPieces);
}

TEST(WordCakeWords, ABatchAsksEveryWordOnceWithABlankOfItsOwnOnEverySeed) {
    std::map<int, std::set<int>> blanksSeen;  // by word
    std::set<std::vector<int>> orders;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        WordCakeQuiz quiz(seeded(seed));
        EXPECT_EQ(quiz.wordsLeft().size(), size_t(kWords));
        for (int batch = 0; batch < 3; ++batch) {
            std::vector<int> asked;
            for (int i = 0; i < kWords; ++i) {
                const Word w = quiz.nextWord();
                // The first word of a game comes from the batch built with the quiz.
                EXPECT_EQ(w.freshBatch, batch > 0 && i == 0) << "batch " << batch << " word " << i;
                EXPECT_FALSE(holds(asked, w.word)) << "word " << w.word << " asked twice in a batch";
                EXPECT_FALSE(holds(quiz.wordsLeft(), w.word));
                asked.push_back(w.word);
                EXPECT_EQ(wordOf(w.blank), w.word);
                blanksSeen[w.word].insert(w.blank);
            }
            EXPECT_TRUE(quiz.wordsLeft().empty());
            orders.insert(asked);
        }
        // The same seed asks the same words with the same blanks.
        WordCakeQuiz a(seeded(seed)), b(seeded(seed));
        for (int i = 0; i < 12; ++i) {
            const Word wa = a.nextWord(), wb = b.nextWord();
            EXPECT_EQ(std::pair(wa.word, wa.blank), std::pair(wb.word, wb.blank));
        }
    }
    EXPECT_GT(orders.size(), 500u) << "the order changes with the seed";
    // Every piece can be the blank but 10, 11 and 17, which stand back for the first of their word.
    const std::map<int, std::set<int>> expected{{0, {1, 2, 3}}, {1, {4, 5}},   {2, {6, 7, 8}}, {3, {9}},
                                                {4, {12, 13}},  {5, {14, 15}}, {6, {16}},      {7, {18, 19}}};
    EXPECT_EQ(blanksSeen, expected);
}

struct WordDraws {
    const char* name;
    std::vector<uint32_t> draws;  // word of those left, then its blank, for each word
    std::vector<std::pair<int, int>> words;
};

const WordDraws kWordDraws[] = {
    // 11 % 8 = 3: the word 9-11; any blank of it is 9.
    {"ThirdPieceOfNineToElevenIsNine", {11, 2}, {{3, 9}}},
    {"SecondPieceOfNineToElevenIsNine", {3, 1}, {{3, 9}}},
    {"SeventeenIsSixteen", {6, 1}, {{6, 16}}},
    {"SixteenStays", {6, 0}, {{6, 16}}},
    // Each word of those left: 0 -> word 0; then 0 of (1..7) -> word 1; 6 % 6 = 0 of (2..7).
    {"FromTheWordsLeftInOrder", {0, 2, 0, 1, 6, 2}, {{0, 3}, {1, 5}, {2, 8}}},
    {"LastOfThoseLeft", {7, 0, 6, 1}, {{7, 18}, {6, 16}}},
};

class WordCakeWordDraws : public ::testing::TestWithParam<WordDraws> {};

TEST_P(WordCakeWordDraws, TakeTheWordOfThoseLeftThenItsBlank) {
    const WordDraws& c = GetParam();
    Scripted script{c.draws};
    WordCakeQuiz quiz(script.draw());
    for (size_t i = 0; i < c.words.size(); ++i) {
        const Word w = quiz.nextWord();
        EXPECT_EQ(std::pair(w.word, w.blank), c.words[i]) << "word " << i;
        EXPECT_EQ(script.used, 2 * (i + 1)) << "two draws a word";
    }
}

INSTANTIATE_TEST_SUITE_P(Draws, WordCakeWordDraws, ::testing::ValuesIn(kWordDraws),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WordCakeWords, WhileTwentyEightAnswersAreRightEveryWordComesFromAFreshBatch) {
    WordCakeQuiz quiz = reached(WordCakeQuiz::kFreshEveryWordAt, 4);
    ASSERT_EQ(quiz.rightCount(), 28);
    for (int word = 0; word < 3; ++word) {
        SCOPED_TRACE(word);
        EXPECT_EQ(play(quiz, false), Answer::Wrong);
        EXPECT_TRUE(quiz.word().freshBatch);
        EXPECT_EQ(quiz.wordsLeft().size(), size_t(kWords - 1));
    }
    // One more right answer: the batch goes on.
    play(quiz, true);
    const Word w = quiz.nextWord();
    EXPECT_FALSE(w.freshBatch);
    EXPECT_EQ(quiz.wordsLeft().size(), size_t(kWords - 2));
}

TEST(WordCakeWords, EveryAnimalStartsOnAFreshBatch) {
    WordCakeQuiz quiz(seeded(5));
    for (int i = 0; i < 3; ++i) play(quiz, true);
    ASSERT_EQ(quiz.wordsLeft().size(), size_t(kWords - 3));
    quiz.animalServed();
    EXPECT_EQ(quiz.wordsLeft().size(), size_t(kWords));
    EXPECT_FALSE(quiz.nextWord().freshBatch);
    EXPECT_EQ(quiz.wordsLeft().size(), size_t(kWords - 1));
}

// --- options -------------------------------------------------------------------------------

// The wrong options a blank may get.
std::set<int> wrongFor(int blank) {
    const std::map<int, int> alsoOut{{4, 14}, {5, 6}, {6, 5}, {14, 4}};
    std::set<int> pieces;
    for (int piece = 1; piece <= kPieces; ++piece)
        if (piece != blank && piece != 6 && piece != 11 && piece != 14 &&
            !(alsoOut.count(blank) && alsoOut.at(blank) == piece))
            pieces.insert(piece);
    return pieces;
}

TEST(WordCakeOptions, EveryBlankOnManySeedsGetsTwoDifferentAllowedWrongOptionsAndItsOwnInAnySlot) {
    const std::vector<int> blanks{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 18, 19};
    for (int blank : blanks) {
        SCOPED_TRACE(blank);
        const std::set<int> allowed = wrongFor(blank);
        std::set<int> wrongSeen;
        std::map<int, int> rightSlots;
        for (uint32_t seed = 1; seed <= 400; ++seed) {
            // A word of the blank's, drawn by script, then the question on the seed.
            const int word = wordOf(blank);
            auto random = seeded(seed);
            int call = 0;
            WordCakeQuiz quiz([&]() -> uint32_t {
                const int n = call++;
                if (n == 0) return uint32_t(word);
                if (n == 1) return uint32_t(blank - kWordPieces[size_t(word)].first);
                return random();
            });
            ASSERT_EQ(quiz.nextWord().blank, blank);
            const Question q = quiz.question();
            EXPECT_EQ(call, 5) << "three draws a question";
            ASSERT_GE(q.rightSlot, 0);
            ASSERT_LT(q.rightSlot, kSlots);
            EXPECT_EQ(q.pieces[size_t(q.rightSlot)], blank);
            ++rightSlots[q.rightSlot];
            std::set<int> three(q.pieces.begin(), q.pieces.end());
            EXPECT_EQ(three.size(), 3u) << "seed " << seed;
            for (int slot = 0; slot < kSlots; ++slot)
                if (slot != q.rightSlot) {
                    const int wrong = q.pieces[size_t(slot)];
                    EXPECT_TRUE(allowed.count(wrong)) << "wrong option " << wrong << ", seed " << seed;
                    wrongSeen.insert(wrong);
                }
        }
        EXPECT_EQ(wrongSeen, allowed) << "every allowed wrong option comes up";
        for (int slot = 0; slot < kSlots; ++slot) EXPECT_GT(rightSlots[slot], 90) << "slot " << slot;
    }
}

struct OptionDraws {
    const char* name;
    std::vector<uint32_t> draws;  // the word and its blank, then first wrong, slot, second wrong
    std::array<int, kSlots> pieces;
    int rightSlot;
};

const OptionDraws kOptionDraws[] = {
    // Blank 1: the wrong pool is 2 3 4 5 7 8 9 10 12 13 15 16 17 18 19.
    {"RightLeft", {0, 0, 0, 0, 0}, {1, 2, 3}, 0},
    {"RightMiddle", {0, 0, 0, 1, 0}, {2, 1, 3}, 1},
    {"RightRight", {0, 0, 0, 2, 0}, {2, 3, 1}, 2},
    // 14 of 15 -> 19; the slot 5 % 3 = 2; then 13 of the 14 left -> 18.
    {"FromTheEndOfThePool", {0, 0, 14, 5, 13}, {19, 18, 1}, 2},
    // The second draw is taken from the pool without the first: 3 -> 5, then 3 -> 7.
    {"SecondFromThoseLeft", {0, 0, 3, 1, 3}, {5, 1, 7}, 1},
    // Blank 4 (word 4-5): 14 also out, the pool is 1 2 3 5 7 8 9 10 12 13 15 16 17 18 19.
    {"FourLeavesOutFourteen", {1, 0, 10, 0, 10}, {4, 15, 16}, 0},
    // Blank 14 (word 14-15): 4 also out, the pool is 1 2 3 5 7 8 9 10 12 13 15 16 17 18 19.
    {"FourteenLeavesOutFour", {5, 0, 3, 0, 3}, {14, 5, 7}, 0},
    // Blank 6 (word 6-8): 5 also out, the pool is 1 2 3 4 7 8 9 10 12 13 15 16 17 18 19.
    {"SixLeavesOutFive", {2, 0, 3, 2, 3}, {4, 7, 6}, 2},
};

class WordCakeOptionDraws : public ::testing::TestWithParam<OptionDraws> {};

TEST_P(WordCakeOptionDraws, TakeTheFirstWrongTheSlotAndTheSecondWrongInThatOrder) {
    const OptionDraws& c = GetParam();
    Scripted script{c.draws};
    WordCakeQuiz quiz(script.draw());
    quiz.nextWord();
    const Question q = quiz.question();
    EXPECT_EQ(q.pieces, c.pieces);
    EXPECT_EQ(q.rightSlot, c.rightSlot);
    EXPECT_EQ(script.used, 5u);
}

INSTANTIATE_TEST_SUITE_P(Draws, WordCakeOptionDraws, ::testing::ValuesIn(kOptionDraws),
                         [](const auto& param) { return std::string(param.param.name); });

// --- answers -------------------------------------------------------------------------------

TEST(WordCakeAnswers, CountOnlyOnceTheRightOptionHasRisenAndOnlyOnceAWord) {
    WordCakeQuiz quiz(seeded(3));
    const Word w = quiz.nextWord();
    quiz.question();
    EXPECT_FALSE(quiz.takesAnswers());
    EXPECT_EQ(quiz.answer(w.blank), Answer::None) << "the options are still rising";
    quiz.openAnswers();
    EXPECT_TRUE(quiz.takesAnswers());
    EXPECT_EQ(quiz.answer(w.blank), Answer::Right);
    EXPECT_EQ(quiz.answer(w.blank), Answer::None) << "a second tap on the same word";
    EXPECT_EQ(quiz.rightCount(), 1);

    quiz.nextWord();
    const Question next = quiz.question();
    quiz.openAnswers();
    const int wrong = next.pieces[next.rightSlot == 2 ? 0 : 2];
    EXPECT_EQ(quiz.answer(wrong), Answer::Wrong);
    EXPECT_EQ(quiz.answer(quiz.word().blank), Answer::None);
    EXPECT_EQ(quiz.rightCount(), 1);
}

TEST(WordCakeAnswers, ANewWordClosesAnOpenQuestionAndATimeOutStopsAnswersUntilRetry) {
    WordCakeQuiz quiz(seeded(4));
    quiz.nextWord();
    quiz.question();
    quiz.openAnswers();
    quiz.nextWord();
    EXPECT_FALSE(quiz.takesAnswers()) << "no tap counts before the new word's options have risen";

    quiz.question();
    quiz.openAnswers();
    quiz.timeOut();
    EXPECT_FALSE(quiz.takesAnswers());
    quiz.openAnswers();  // a rise cut short by the time-out still ends
    EXPECT_EQ(quiz.answer(quiz.word().blank), Answer::None);
    quiz.retry();
    EXPECT_TRUE(quiz.takesAnswers()) << "the gate itself is the next word's to close";
    quiz.nextWord();
    quiz.question();
    EXPECT_FALSE(quiz.takesAnswers());
    quiz.openAnswers();
    EXPECT_EQ(quiz.answer(quiz.word().blank), Answer::Right);
}

// --- thresholds ----------------------------------------------------------------------------

struct AfterCase {
    int rights;
    int served;
    Next next;
};

const AfterCase kAfter[] = {
    // Below, at and between the thresholds, for the animal whose quiz it is.
    {0, 0, Next::Word},
    {1, 0, Next::Word},
    {2, 0, Next::AnimalDone},
    {3, 1, Next::Word},
    {5, 1, Next::Word},
    {6, 1, Next::AnimalDone},
    {7, 2, Next::Word},
    {11, 2, Next::Word},
    {12, 2, Next::AnimalDone},
    {13, 3, Next::Word},
    {19, 3, Next::Word},
    {20, 3, Next::AnimalDone},
    {21, 4, Next::Word},
    {29, 4, Next::Word},
    {30, 4, Next::AnimalDone},
    // At the threshold passed before: the next animal has had only wrong answers.
    {2, 1, Next::Word},
    {6, 2, Next::Word},
    {12, 3, Next::Word},
    {20, 4, Next::Word},
    {30, 5, Next::Word},
    // At a threshold of another animal, or past the last: nothing follows.
    {2, 2, Next::Nothing},
    {6, 0, Next::Nothing},
    {12, 5, Next::Nothing},
    {30, 3, Next::Nothing},
    {31, 4, Next::Nothing},
    {35, 5, Next::Nothing},
};

TEST(WordCakeThresholds, WhatFollowsAnAnswerForEveryThresholdAndBetween) {
    for (const AfterCase& c : kAfter) {
        SCOPED_TRACE(testing::Message() << c.rights << " right, " << c.served << " served");
        const WordCakeQuiz quiz = reached(c.rights, c.served);
        ASSERT_EQ(quiz.rightCount(), c.rights);
        ASSERT_EQ(quiz.animalIndex(), c.served);
        EXPECT_EQ(quiz.afterAnswer(), c.next);
    }
}

TEST(WordCakeThresholds, TheAnimalsNeedTwoFourSixEightAndTenRightAnswersWhateverTheWrongOnes) {
    for (int wrongEvery : {0, 1, 3}) {
        SCOPED_TRACE(wrongEvery);
        WordCakeQuiz quiz(seeded(uint32_t(7 + wrongEvery)));
        std::vector<int> needed;
        int answers = 0;
        while (quiz.animalIndex() < kAnimals && answers < 200) {
            int rights = 0;
            for (;;) {
                const bool right = wrongEvery == 0 || ++answers % (wrongEvery + 1) != 0;
                rights += play(quiz, right) == Answer::Right;
                const Next next = quiz.afterAnswer();
                if (next == Next::AnimalDone) break;
                ASSERT_EQ(next, Next::Word) << "after " << quiz.rightCount() << " right";
            }
            needed.push_back(rights);
            quiz.animalServed();
        }
        EXPECT_EQ(needed, (std::vector<int>{2, 4, 6, 8, 10}));
        EXPECT_EQ(quiz.rightCount(), 30);
    }
}

// --- retry and time bar --------------------------------------------------------------------

struct RetryCase {
    int served;
    int rightsInTry;  // right answers of the current animal before its time ran out
    int countAfter;
    double allowed;  // seconds
};

const RetryCase kRetry[] = {
    {0, 1, 0, 47}, {1, 3, 2, 47}, {2, 5, 6, 47}, {3, 0, 12, 47}, {4, 9, 20, 55},
};

TEST(WordCakeRetry, TheCurrentAnimalStartsItsCountAgainAndItsBarOnceAtItsFirstWord) {
    for (const RetryCase& c : kRetry) {
        SCOPED_TRACE(c.served);
        WordCakeQuiz quiz = reached(countBefore(c.served), c.served);
        EXPECT_EQ(quiz.timeAllowed().count(), c.allowed);
        EXPECT_EQ(quiz.warningAfter().count(), c.allowed - 3);

        // The bar starts as the options of the animal's first word rise, and only then.
        quiz.nextWord();
        quiz.question();
        EXPECT_TRUE(quiz.startsTimeBar());
        EXPECT_TRUE(quiz.timeBarRunning());
        EXPECT_FALSE(quiz.startsTimeBar());
        for (int i = 0; i < c.rightsInTry; ++i) {
            quiz.openAnswers();
            ASSERT_EQ(quiz.answer(quiz.word().blank), Answer::Right);
            quiz.nextWord();
            quiz.question();
            EXPECT_FALSE(quiz.startsTimeBar()) << "word " << i + 2;
        }
        quiz.openAnswers();
        quiz.timeOut();
        EXPECT_FALSE(quiz.timeBarRunning());
        quiz.retry();
        EXPECT_EQ(quiz.rightCount(), c.countAfter);
        EXPECT_EQ(quiz.animalIndex(), c.served);
        quiz.nextWord();
        quiz.question();
        EXPECT_TRUE(quiz.startsTimeBar()) << "the new try's bar";
    }
}

TEST(WordCakeRetry, AfterTheFifthAnimalTheCountStays) {
    WordCakeQuiz quiz = reached(30, 5);
    quiz.timeOut();
    quiz.retry();
    EXPECT_EQ(quiz.rightCount(), 30);
    EXPECT_EQ(countBefore(5), -1);
    EXPECT_EQ(countBefore(-1), -1);
}

TEST(WordCakeTimeBar, EachAnimalsBarStartsAtItsFirstWordAndEndsWithItsGift) {
    WordCakeQuiz quiz(seeded(9));
    std::vector<int> startsAtWord;
    int word = 0;
    while (quiz.animalIndex() < kAnimals) {
        quiz.nextWord();
        quiz.question();
        ++word;
        if (quiz.startsTimeBar()) startsAtWord.push_back(word);
        quiz.openAnswers();
        quiz.answer(quiz.word().blank);
        if (quiz.afterAnswer() == Next::AnimalDone) {
            EXPECT_TRUE(quiz.timeBarRunning());
            quiz.animalServed();
            EXPECT_FALSE(quiz.timeBarRunning());
        }
    }
    EXPECT_EQ(startsAtWord, (std::vector<int>{1, 3, 7, 13, 21}));
}

}  // namespace
