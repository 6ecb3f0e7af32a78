#pragma once
// The rules of the card and mirror game, apart from anything drawn: the board of a level (its
// cards, each a word of one set, face down, face up or matched), the deal, what a turn does,
// when a level is done, and the modes with their sequence of levels. No nodes, no tags, no
// engine: TzCardScene shows what these rules answer.
//
// A board takes cards like this, turn by turn:
//
//     turned           board before      answer     board after
//     face-down card   no card up        First      one card up
//     face-down card   one card up       Pair       both matched (same word), judging
//                                        Mismatch   both face down again, judging
//     any card         judging           None       judging, until reopen()
//     face-up/matched  any               None       unchanged
//
// While judging the view animates the two cards; reopen() ends it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace cards {

inline constexpr int kWords = 10;  // word k of the game (1-10) is word k - 1 here
inline constexpr int kMaxCards = 8;
inline constexpr int kMaxPairs = kMaxCards / 2;

// The engine's random source, one arc4random() a call: the deal's draws in their order.
using Draw = std::function<uint32_t()>;

// Each word has a card in each set: the first set shows the written word, or a horn when the
// game plays sounds with words; the second set always shows the written word.
enum class Set { First, Second };

enum class Level { Low, Middle, High };
// 2, 3 or 4 pairs.
int pairsOf(Level level);

struct Card {
    enum class State { FaceDown, FaceUp, Matched };
    int word = 0;  // 0-9
    Set set = Set::First;
    State state = State::FaceDown;
};

// What a turn did. `first` and `second` are card indices: for First the card turned; for Pair
// and Mismatch the card turned before and the card turned now.
struct Turn {
    enum class Kind { None, First, Pair, Mismatch };
    Kind kind = Kind::None;
    int first = -1;
    int second = -1;
    int box = -1;            // Pair: the box it goes into, the pairs found before it
    bool levelDone = false;  // Pair: it was the level's last
};

class CardBoard {
  public:
    // A new board of the level. Draws, in this order: for each pair a first-set word out of
    // those not yet drawn (draw() % how many are left, the words in their order), which gives
    // its two cards, first set then second; then 100 exchanges of card draw() % n with card
    // draw() % n. Every card face down.
    void deal(Level level, const Draw& draw);

    // Card i turned (an index outside the board is no card); see the table above.
    Turn turn(int i);
    // The two cards of the last pair or mismatch have been shown: the board takes cards again.
    void reopen() { judging_ = false; }

    const std::vector<Card>& cards() const { return cards_; }
    Level level() const { return level_; }
    int pairsFound() const { return pairsFound_; }
    bool done() const { return pairsFound_ == pairsOf(level_); }
    // A card may be turned now (no pair is being judged).
    bool takesCards() const { return !judging_; }

  private:
    Level level_ = Level::Low;
    std::vector<Card> cards_;
    std::optional<int> up_;  // the card face up, waiting for its partner
    bool judging_ = false;
    int pairsFound_ = 0;
};

// The mode button's choice. Words: both cards of a pair show and speak the word. Sounds with
// words: the first-set card shows a horn and speaks, the second-set card shows the word and is
// silent. Random: each game draws one of the two and deals the high level.
enum class Mode { Words, SoundsWithWords, Random };

// Which introduction a game begins with, and whether it plays only once a run.
struct Introduction {
    bool words = true;  // true: the words-with-words one, false: the sounds-with-words one
    bool oncePerRun = true;
};

// What a new game is.
struct Game {
    Level level = Level::Low;
    bool showWords = true;
    std::optional<Introduction> introduction;
};

// The games one after another: the mode, the step in the level sequence (low, low, middle, high
// and round again; the high level always in the random mode), and the board being played.
class CardGame {
  public:
    explicit CardGame(Draw draw) : draw_(std::move(draw)) {}

    // The next game: its level and kind (the random mode draws the kind, draw() & 1) and its
    // introduction (at the first step of the sequence, or every game in the random mode).
    // The board is dealt separately (deal), as the game's level or another.
    Game nextGame();
    void deal(Level level) { board_.deal(level, draw_); }
    // The board's turn; the level's last pair moves the sequence on a step.
    Turn turn(int i);
    void reopen() { board_.reopen(); }
    // The next mode (words, sounds with words, random, words, ...), the sequence from its start.
    Mode changeMode();

    const CardBoard& board() const { return board_; }
    Mode mode() const { return mode_; }
    int levelStep() const { return levelStep_; }
    // False until the first game, then the kind of the game being played.
    bool showWords() const { return showWords_; }
    // The card shows a horn in place of its word.
    bool showsHorn(const Card& card) const { return !showWords_ && card.set == Set::First; }
    // The card speaks its word when it is turned (a horn card always, a written one with words).
    bool speaksWhenTurned(const Card& card) const { return showWords_ || card.set == Set::First; }

  private:
    Draw draw_;
    CardBoard board_;
    Mode mode_ = Mode::Words;
    int levelStep_ = 0;
    bool showWords_ = false;
};

}  // namespace cards
