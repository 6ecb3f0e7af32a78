/*
 * Runs the quiz as a small state machine over the batch left_, the count right_, the animal index
 * and three flags. nextWord takes a word out of the batch and closes the answers, question builds
 * options around that word's blank, and answer accepts one tap once openAnswers has been called.
 * afterAnswer only reads the state, so the caller must act on AnimalDone by calling animalServed.
 */
#include "WordCakeQuiz.hpp"

#include <algorithm>
#include <utility>

namespace wordcake {

namespace {
// The blanks that stand in for another piece of their word.
constexpr std::array<std::pair<int, int>, 3> kBlankInstead{{{10, 9}, {11, 9}, {17, 16}}};
// Never offered as a wrong option.
constexpr std::array<int, 3> kNeverWrong{6, 11, 14};
// One more wrong option left out for these blanks.
constexpr std::array<std::pair<int, int>, 4> kAlsoLeftOut{{{4, 14}, {5, 6}, {6, 5}, {14, 4}}};

template <size_t N>
int lookUp(const std::array<std::pair<int, int>, N>& table, int key, int otherwise) {
    for (auto [from, to] : table)
        if (from == key) return to;
    return otherwise;
}

// Keeps the order of the remaining items, so a later draw picks from a predictable list; `at` must
// lie inside a non-empty list.
template <class T>
T takeAt(std::vector<T>& list, size_t at) {
    const T value = list[at];
    list.erase(list.begin() + std::ptrdiff_t(at));
    return value;
}
}  // namespace

int wordOf(int piece) {
    for (int w = 0; w < kWords; ++w)
        if (piece >= kWordPieces[size_t(w)].first && piece <= kWordPieces[size_t(w)].last) return w;
    return -1;
}

int countBefore(int animalIndex) {
    if (animalIndex < 0 || animalIndex >= kAnimals) return -1;
    return animalIndex == 0 ? 0 : kThresholds[size_t(animalIndex - 1)];
}

// --- words and questions -------------------------------------------------------------------

void WordCakeQuiz::freshBatch() {
    left_.clear();
    for (int w = 0; w < kWords; ++w) left_.push_back(w);
}

Word WordCakeQuiz::nextWord() {
    open_ = false;
    // With the count at 28 a wrong answer leaves it there, so the refill repeats and the same word
    // may come again at once.
    const bool fresh = left_.empty() || right_ == kFreshEveryWordAt;
    if (fresh) freshBatch();
    const int word = takeAt(left_, below(left_.size()));
    const WordPieces& pieces = kWordPieces[size_t(word)];
    const int drawn = pieces.first + int(below(size_t(pieces.size())));
    // Word 3 covers pieces 9 to 11: a draw of 11 becomes blank 9, a draw of 9 stays 9.
    word_ = {word, lookUp(kBlankInstead, drawn, drawn), fresh};
    return word_;
}

Question WordCakeQuiz::question() {
    const int blank = word_.blank;
    // Pieces start at 1, so the fallback 0 leaves nothing more out. For a blank set by nextWord
    // the pool then holds 15 of the 19 pieces.
    const int alsoOut = lookUp(kAlsoLeftOut, blank, 0);
    std::vector<int> pool;
    for (int piece = 1; piece <= kPieces; ++piece)
        if (piece != blank && piece != alsoOut &&
            std::find(kNeverWrong.begin(), kNeverWrong.end(), piece) == kNeverWrong.end())
            pool.push_back(piece);

    const int first = takeAt(pool, below(pool.size()));
    Question q;
    q.rightSlot = int(below(kSlots));
    const int second = takeAt(pool, below(pool.size()));
    const std::array<int, 2> wrong{first, second};
    for (int slot = 0, w = 0; slot < kSlots; ++slot)
        q.pieces[size_t(slot)] = slot == q.rightSlot ? blank : wrong[size_t(w++)];
    return q;
}

Answer WordCakeQuiz::answer(int piece) {
    if (!takesAnswers()) return Answer::None;
    // Closed by the first tap, right or wrong, so a second tap on the same question gets None.
    open_ = false;
    if (piece != word_.blank) return Answer::Wrong;
    ++right_;
    return Answer::Right;
}

Next WordCakeQuiz::afterAnswer() const {
    const auto reached = std::find(kThresholds.begin(), kThresholds.end(), right_);
    if (reached != kThresholds.end()) {
        const int j = int(reached - kThresholds.begin());
        // With 6 right, j is 1: animal 1 is done, while animal 2, still without a right answer,
        // gets another word.
        if (animal_ == j) return Next::AnimalDone;
        return animal_ == j + 1 ? Next::Word : Next::Nothing;
    }
    return right_ > kThresholds.back() ? Next::Nothing : Next::Word;
}

// --- animals -------------------------------------------------------------------------------

void WordCakeQuiz::animalServed() {
    freshBatch();
    ++animal_;
    barRunning_ = false;
}

void WordCakeQuiz::timeOut() {
    barRunning_ = false;
    allowed_ = false;
    open_ = false;
}

void WordCakeQuiz::retry() {
    // Animal 2 goes back to 6 right answers. Once all five are served countBefore gives -1 and the
    // count stays.
    if (const int before = countBefore(animal_); before >= 0) right_ = before;
    allowed_ = true;
}

bool WordCakeQuiz::startsTimeBar() {
    if (barRunning_) return false;
    bool firstWord = false;
    // Matches 0, 2, 6, 12 and 20; a wrong first answer keeps the count, but the running bar stops
    // a second start.
    for (int k = 0; k < kAnimals; ++k) firstWord = firstWord || right_ == countBefore(k);
    barRunning_ = firstWord;
    return firstWord;
}

}  // namespace wordcake
