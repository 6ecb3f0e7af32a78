#pragma once
// The rules of the word-cake game's quiz, apart from anything drawn: the eight words and their
// pieces, the batch of words not yet asked, the word on show with its missing piece, the three
// options of a question, the right answers counted over the whole game, the thresholds at which
// each animal's quiz is complete, the retry, and each animal's time bar. No nodes, no tags, no
// engine: MooncakeLayer shows what these rules answer.
//
// One word, call by call:
//
//     call           when                              answers                   then
//     nextWord       a word is due                     word, blank, fresh batch  answers closed
//     question       1 s later                         pieces by slot            -
//     startsTimeBar  the options rise                  the bar starts now?       bar running
//     openAnswers    the right option has risen        -                         answers open
//     answer(piece)  open and allowed                  Right (the blank) or      answers closed;
//                                                      Wrong (any other)         Right counts
//                    closed, or not allowed            None                      unchanged
//     afterAnswer    1.5 s after the answer            Word, AnimalDone, Nothing
//
// After an answer, with c right answers so far and k = animalIndex() animals served:
//
//     c                              next
//     kThresholds[k]                 AnimalDone: the animal's quiz is complete
//     kThresholds[k - 1]             Word (passed before; only wrong answers since)
//     another threshold              Nothing
//     above the last threshold       Nothing
//     anything else                  Word
//
// Draws, each draw() % n as the engine's arc4random: per word the word (of those left in the
// batch) and then its blank; per question the first wrong option, the slot of the right one
// and the second wrong option.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace wordcake {

inline constexpr int kAnimals = 5;
inline constexpr int kPieces = 19;  // pieces 1-19
inline constexpr int kWords = 8;    // words 0-7
inline constexpr int kSlots = 3;    // left, middle, right

// The engine's random source, one arc4random() a call.
using Draw = std::function<uint32_t()>;
using Seconds = std::chrono::duration<double>;

// A word is the run of pieces first..last (two or three), shown on as many boards.
struct WordPieces {
    int first;
    int last;
    int size() const { return last - first + 1; }
};
inline constexpr std::array<WordPieces, kWords> kWordPieces{
    {{1, 3}, {4, 5}, {6, 8}, {9, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19}}};
// The word that holds a piece; -1 for a number outside 1-19.
int wordOf(int piece);

// Right answers over the game at which the quiz of animal k (animalIndex k, 0-4) is complete:
// the five animals need 2, 4, 6, 8 and 10.
inline constexpr std::array<int, kAnimals> kThresholds{2, 6, 12, 20, 30};
// Right answers reached before the quiz of animal k: 0, then the thresholds. Outside 0-4: -1.
int countBefore(int animalIndex);

struct Word {
    int word = -1;  // 0-7
    int blank = 0;  // the missing piece
    // The batch was used up (or the count is at kFreshEveryWordAt): a fresh one was begun
    // before this word was drawn.
    bool freshBatch = false;
};

// The three options of a question by slot, left to right; the right one (the blank) stands in
// `rightSlot`, the two wrong ones fill the other slots in the order they were drawn.
struct Question {
    std::array<int, kSlots> pieces{};
    int rightSlot = 0;
};

enum class Answer { None, Right, Wrong };
enum class Next { Word, AnimalDone, Nothing };

class WordCakeQuiz {
  public:
    // While this many answers are right, every word comes from a fresh batch.
    static constexpr int kFreshEveryWordAt = 28;
    static constexpr Seconds kTimeAllowed{47};
    static constexpr Seconds kLastAnimalTimeAllowed{55};
    // The clock warns this long before the bar is full.
    static constexpr Seconds kWarningBefore{3};

    explicit WordCakeQuiz(Draw draw) : draw_(std::move(draw)) { freshBatch(); }

    // --- words and questions ---------------------------------------------------------------
    // The next word: a fresh batch first when the batch is used up or the count is at
    // kFreshEveryWordAt; then one of the words left (each is asked at most once a batch) and
    // its blank, one of its pieces, where the words 9-11 and 16-17 always miss their first
    // (pieces 10, 11 and 17 are never missing; the draw is made all the same). Closes the
    // answers: nothing counts before this word's options have risen.
    Word nextWord();
    // The options of the word on show: the blank and two different wrong pieces, never 6, 11
    // or 14, nor for the blanks 4, 5, 6 and 14 the pieces 14, 6, 5 and 4.
    Question question();
    // The right option has risen: an answer counts from now.
    void openAnswers() { open_ = true; }
    // A tap on the option showing `piece`.
    Answer answer(int piece);
    // What follows the answer (see the table above).
    Next afterAnswer() const;
    bool takesAnswers() const { return open_ && allowed_; }

    // --- animals -----------------------------------------------------------------------------
    // The animal's quiz is complete and it gets its gift: the next animal, a fresh batch, and
    // the bar of the one served is over.
    void animalServed();
    // The time bar is full: no answer counts, the bar is over.
    void timeOut();
    // The end board's retry: the current animal needs its full count again; answers count.
    void retry();

    // --- the time bar ------------------------------------------------------------------------
    // Called as a question's options rise: true once per animal and try, at its first word
    // (the count is at 0 or a threshold below the last and the bar is not running).
    bool startsTimeBar();
    // The time the current animal's bar allows; the clock's warning comes kWarningBefore
    // sooner.
    Seconds timeAllowed() const { return animal_ == kAnimals - 1 ? kLastAnimalTimeAllowed : kTimeAllowed; }
    Seconds warningAfter() const { return timeAllowed() - kWarningBefore; }

    // --- the state ---------------------------------------------------------------------------
    // Animals served, 0-5; it also names the animal being visited (animalIndex() + 1).
    int animalIndex() const { return animal_; }
    int rightCount() const { return right_; }
    const Word& word() const { return word_; }
    // The words of the batch not yet asked, in their order.
    const std::vector<int>& wordsLeft() const { return left_; }
    bool timeBarRunning() const { return barRunning_; }

  private:
    void freshBatch();
    size_t below(size_t n) { return size_t(draw_()) % n; }

    Draw draw_;
    std::vector<int> left_;
    Word word_;
    int animal_ = 0;
    int right_ = 0;
    bool open_ = false;
    bool allowed_ = true;
    bool barRunning_ = false;
};

}  // namespace wordcake
