/*
 * Deals a shuffled board of word pairs, judges the cards turned, and picks the level and kind of
 * each game. CardGame passes turns to its CardBoard and advances its level step when the last pair
 * is found; nextGame reads that step. After a second card the board refuses turns until reopen or
 * a new deal.
 */
#include "CardBoard.hpp"

#include <iterator>
#include <utility>

namespace cards {

namespace {
constexpr int kExchanges = 100;
// The sequence of levels in the modes with words and with sounds; past its end it starts again.
constexpr Level kSequence[] = {Level::Low, Level::Low, Level::Middle, Level::High};
constexpr int kSequenceLength = int(std::size(kSequence));
}  // namespace

int pairsOf(Level level) {
    switch (level) {
        case Level::Low:
            return 2;
        case Level::Middle:
            return 3;
        case Level::High:
            return 4;
    }
    return 2;
}

// --- the board -------------------------------------------------------------------------------

void CardBoard::deal(Level level, const Draw& draw) {
    level_ = level;
    cards_.clear();
    up_.reset();
    judging_ = false;
    pairsFound_ = 0;

    std::vector<int> free;
    for (int word = 0; word < kWords; ++word) free.push_back(word);
    for (int pair = 0; pair < pairsOf(level); ++pair) {
        // At most 4 of the 10 words are drawn, so free never runs empty, and erasing keeps the
        // pairs distinct.
        const size_t at = draw() % free.size();
        const int word = free[at];
        free.erase(free.begin() + long(at));
        cards_.push_back({word, Set::First});
        cards_.push_back({word, Set::Second});
    }
    const size_t n = cards_.size();
    for (int i = 0; i < kExchanges; ++i) {
        // Separate statements fix the order of the two draws. When a equals b the exchange changes
        // nothing.
        const size_t a = draw() % n;
        const size_t b = draw() % n;
        std::swap(cards_[a], cards_[b]);
    }
}

Turn CardBoard::turn(int i) {
    // A card already face up is refused too, so it cannot be paired with itself.
    if (judging_ || i < 0 || i >= int(cards_.size()) || cards_[size_t(i)].state != Card::State::FaceDown)
        return {};
    Card& card = cards_[size_t(i)];
    card.state = Card::State::FaceUp;
    if (!up_) {
        up_ = i;
        return {.kind = Turn::Kind::First, .first = i};
    }
    const int first = *up_;
    Card& other = cards_[size_t(first)];
    up_.reset();
    judging_ = true;
    if (other.word != card.word) {
        other.state = card.state = Card::State::FaceDown;
        return {.kind = Turn::Kind::Mismatch, .first = first, .second = i};
    }
    other.state = card.state = Card::State::Matched;
    // The count before this pair is its box: in a two-pair level the second pair gets box 1, and
    // done() then sees 2.
    const int box = pairsFound_++;
    return {.kind = Turn::Kind::Pair, .first = first, .second = i, .box = box, .levelDone = done()};
}

// --- the games -------------------------------------------------------------------------------

Game CardGame::nextGame() {
    if (mode_ == Mode::Random) {
        showWords_ = (draw_() & 1) != 0;
        return {Level::High, showWords_, Introduction{showWords_, false}};
    }
    showWords_ = mode_ == Mode::Words;
    // Wrapping waits until here, so the step stands at 4 after the high level. An unfinished level
    // comes again, since only turn advances the step.
    if (levelStep_ >= kSequenceLength) levelStep_ = 0;
    Game game{kSequence[levelStep_], showWords_, std::nullopt};
    if (levelStep_ == 0) game.introduction = Introduction{showWords_, true};
    return game;
}

Turn CardGame::turn(int i) {
    const Turn t = board_.turn(i);
    if (t.levelDone) ++levelStep_;
    return t;
}

Mode CardGame::changeMode() {
    mode_ = mode_ == Mode::Words             ? Mode::SoundsWithWords
            : mode_ == Mode::SoundsWithWords ? Mode::Random
                                             : Mode::Words;
    // showWords_ and the board stay as they are, so the current game keeps its kind until
    // nextGame.
    levelStep_ = 0;
    return mode_;
}

}  // namespace cards
