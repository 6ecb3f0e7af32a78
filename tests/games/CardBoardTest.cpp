// The card game's rules on their own, without the engine: the deal on many seeds and its draw
// order, every pair and mismatch of a board, turn sequences, and the modes with their sequence
// of levels and introductions.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CardBoard.hpp"

namespace {

using namespace cards;
using Kind = Turn::Kind;

// A repeatable draw for a seed (splitmix64), apart from the engine's source.
Draw seeded(uint64_t seed) {
    // The state sits behind a shared pointer, so copies of the returned draw go on with one
    // sequence instead of each starting again from the seed.
    auto state = std::make_shared<uint64_t>(seed);
    return [state] {
        uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Only the upper half of the mixed 64 bits is handed out, as one 32-bit draw.
        return uint32_t((z ^ (z >> 31)) >> 32);
    };
}

// Draws the given values, then zeros, and counts the draws.
struct Script {
    explicit Script(std::vector<uint32_t> v) : values(std::move(v)) {}
    std::vector<uint32_t> values;
    size_t used = 0;
    // The returned draw keeps a pointer to this Script, so the Script must outlive the board or
    // game that draws from it and must not be moved meanwhile.
    Draw draw() {
        // A draw past the end still counts, so `used` may grow beyond values.size(); the tests
        // rely on this to count draws they did not list.
        return [this] { return used < values.size() ? values[used++] : (++used, 0u); };
    }
};

// "3F 3S 0F 0S": each card's word and set.
std::string layout(const CardBoard& board) {
    std::string s;
    for (const Card& c : board.cards())
        s += (s.empty() ? "" : " ") + std::to_string(c.word) + (c.set == Set::First ? "F" : "S");
    return s;
}

// "DUM.": each card face down, face up or matched.
std::string states(const CardBoard& board) {
    std::string s;
    for (const Card& c : board.cards())
        s += c.state == Card::State::FaceDown ? 'D' : c.state == Card::State::FaceUp ? 'U' : 'M';
    return s;
}

const Level kLevels[] = {Level::Low, Level::Middle, Level::High};

// --- the deal ----------------------------------------------------------------------------

TEST(CardDeal, EveryDealOnManySeedsHoldsDistinctWordsOnceInEachSetAndRepeatsForItsSeed) {
    for (Level level : kLevels) {
        const int pairs = pairsOf(level);
        // These three sets gather results over all 400 seeds of one level; they are judged only
        // after the seed loop.
        std::set<std::string> boards;
        std::set<int> wordsSeen;
        std::set<std::pair<int, Set>> firstCards;
        for (uint64_t seed = 1; seed <= 400; ++seed) {
            CardBoard board;
            board.deal(level, seeded(seed));
            ASSERT_EQ(int(board.cards().size()), 2 * pairs);
            std::map<int, std::set<Set>> sets;
            for (const Card& c : board.cards()) {
                EXPECT_GE(c.word, 0);
                EXPECT_LT(c.word, kWords);
                // insert() answers false when this word already came in this set, which would be a
                // duplicate card.
                EXPECT_TRUE(sets[c.word].insert(c.set).second) << "word " << c.word << " twice in a set";
                EXPECT_EQ(c.state, Card::State::FaceDown);
                wordsSeen.insert(c.word);
            }
            // With 2 * pairs cards and no card twice, exactly `pairs` different words means that
            // each word fills both sets.
            EXPECT_EQ(int(sets.size()), pairs) << "seed " << seed;
            for (const auto& [word, both] : sets)
                EXPECT_EQ(both.size(), 2u) << "word " << word << " unpaired";
            EXPECT_EQ(board.pairsFound(), 0);
            EXPECT_TRUE(board.takesCards());
            EXPECT_FALSE(board.done());
            boards.insert(layout(board));
            firstCards.insert({board.cards()[0].word, board.cards()[0].set});

            // A second generator is made from the same seed, because the first one has already
            // moved on.
            CardBoard again;
            again.deal(level, seeded(seed));
            EXPECT_EQ(layout(again), layout(board)) << "seed " << seed << " dealt another board";
        }
        // The bound leaves room for equal boards: the low level has only 45 choices of two words
        // out of ten times 24 orders of four cards, 1080 layouts, so some of 400 deals are likely
        // to coincide.
        EXPECT_GT(boards.size(), 300u) << "the boards change with the seed";
        EXPECT_EQ(wordsSeen.size(), size_t(kWords)) << "every word comes up";
        // Each word can lie first from either set, hence two possibilities a word.
        EXPECT_EQ(firstCards.size(), size_t(2 * kWords)) << "any card may lie first";
    }
}

struct DrawCase {
    const char* name;
    Level level;
    std::vector<uint32_t> draws;  // words, then exchanges; zeros after them
    const char* cards;
};

// OneExchange traced: word 0, then 0 % 9 picks 1 from those left, giving "0F 0S 1F 1S"; the draws
// 0 and 3 exchange the outer cards to "1S 0S 1F 0F". In MiddleBoard, "9F 9S 8F 8S 7F 7S" has cards
// 5 and 1 exchanged. The zeros that follow exchange card 0 with itself and change nothing.
const DrawCase kDraws[] = {
    // 3 of the ten; then 9 % 9 = 0 of those left (0 1 2 4 ...); exchanges of card 0 with itself.
    {"WordsFromThoseLeft", Level::Low, {3, 9}, "3F 3S 0F 0S"},
    {"OneExchange", Level::Low, {0, 0, 0, 3}, "1S 0S 1F 0F"},
    // Words 12 % 10 = 2, 7 % 9 -> 8, 100 % 8 -> 5, 5 % 7 -> 7; exchanges 7-0, then 10 % 8 = 2 with 3.
    {"HighBoard", Level::High, {12, 7, 100, 5, 7, 0, 10, 3}, "7S 2S 8S 8F 5F 5S 7F 2F"},
    {"MiddleBoard", Level::Middle, {9, 8, 7, 5, 1}, "9F 7S 8F 8S 7F 9S"},
};

class CardDraws : public ::testing::TestWithParam<DrawCase> {};

TEST_P(CardDraws, TakeTheWordsThenExchangeCardsInThatOrder) {
    const DrawCase& c = GetParam();
    Script script(c.draws);
    CardBoard board;
    board.deal(c.level, script.draw());
    EXPECT_EQ(layout(board), c.cards);
    // For the high board that is 4 + 200 = 204 draws, although the case lists eight; the rest are
    // the script's zeros. A changed count would shift every later draw of a game that shares the
    // source.
    EXPECT_EQ(script.used, size_t(pairsOf(c.level) + 2 * 100))
        << "a draw for each word, two for each exchange";
}

// The case name becomes part of the test's name, so it must be unique within the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Deal, CardDraws, ::testing::ValuesIn(kDraws),
                         [](const auto& param) { return std::string(param.param.name); });

// --- turns -------------------------------------------------------------------------------

// Every ordered pick of two cards on many boards: the same word is a pair into the first box,
// two words a mismatch that leaves both face down; either way the board waits for reopen().
TEST(CardTurns, EveryTwoCardsOfABoardAreAPairOrAMismatch) {
    for (Level level : kLevels)
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            // Boards of 4, 6 and 8 cards give 12, 30 and 56 ordered picks for each seed.
            const int n = 2 * pairsOf(level);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    if (i == j) continue;
                    // Each pick gets a newly dealt board; the same seed lays the same cards, so
                    // nothing carries over from the pick before.
                    CardBoard board;
                    board.deal(level, seeded(seed));
                    const Turn first = board.turn(i);
                    EXPECT_EQ(first.kind, Kind::First);
                    EXPECT_EQ(first.first, i);
                    const Turn second = board.turn(j);
                    const bool same = board.cards()[size_t(i)].word == board.cards()[size_t(j)].word;
                    EXPECT_EQ(second.kind, same ? Kind::Pair : Kind::Mismatch);
                    EXPECT_EQ(second.first, i);
                    EXPECT_EQ(second.second, j);
                    // The first pair of a fresh board goes to box 0; -1 says that no box is
                    // filled.
                    EXPECT_EQ(second.box, same ? 0 : -1);
                    // Even the low board has two pairs, so one pair cannot end a level.
                    EXPECT_FALSE(second.levelDone);
                    // The cards take their final state within the second turn itself; reopen()
                    // only lets the board take cards again.
                    const auto after = same ? Card::State::Matched : Card::State::FaceDown;
                    EXPECT_EQ(board.cards()[size_t(i)].state, after);
                    EXPECT_EQ(board.cards()[size_t(j)].state, after);
                    EXPECT_EQ(board.pairsFound(), same ? 1 : 0);
                    EXPECT_FALSE(board.takesCards());
                    // Every index is tried, the two cards just judged included: none may be turned
                    // before reopen().
                    for (int k = 0; k < n; ++k) EXPECT_EQ(board.turn(k).kind, Kind::None) << "judging";
                    board.reopen();
                    EXPECT_TRUE(board.takesCards());
                }
        }
}

// A step of a sequence: turn card `card` (expecting kind, first, second, box, levelDone), or
// reopen the board when card is -100.
struct Step {
    int card;
    // With the defaults, a step written as {0} means that turning card 0 is refused.
    Kind kind = Kind::None;
    // -1 stands for a field the turn does not fill: a first card reports neither a second card nor
    // a box, and the test compares those too.
    int first = -1, second = -1, box = -1;
    bool done = false;
};
// The value must stay clear of the indexes -1, 4 and 8, which the sequences use as picks outside
// the board.
constexpr int kReopen = -100;

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    const char* states;  // afterwards
};

// On the low board "3F 3S 0F 0S" (cards 0 and 1 are a pair, 2 and 3 the other).
const SequenceCase kSequences[] = {
    {"PairFirstSetFirst", {{0, Kind::First, 0}, {1, Kind::Pair, 0, 1, 0}}, "MMDD"},
    {"PairSecondSetFirst", {{1, Kind::First, 1}, {0, Kind::Pair, 1, 0, 0}}, "MMDD"},
    {"MismatchThenThePair",
     {{0, Kind::First, 0},
      {2, Kind::Mismatch, 0, 2},
      {kReopen},
      {0, Kind::First, 0},
      {1, Kind::Pair, 0, 1, 0}},
     "MMDD"},
    {"TheFaceUpCardAgainIsNoCard", {{0, Kind::First, 0}, {0}, {1, Kind::Pair, 0, 1, 0}}, "MMDD"},
    {"NoCardWhileJudging", {{0, Kind::First, 0}, {2, Kind::Mismatch, 0, 2}, {1}, {3}, {0}}, "DDDD"},
    {"AfterReopenTheNextCardIsAFirstOne",
     {{0, Kind::First, 0},
      {2, Kind::Mismatch, 0, 2},
      {kReopen},
      {3, Kind::First, 3},
      {2, Kind::Pair, 3, 2, 0}},
     "DDMM"},
    {"AMatchedCardIsNoCard",
     {{0, Kind::First, 0}, {1, Kind::Pair, 0, 1, 0}, {kReopen}, {0}, {1}, {2, Kind::First, 2}},
     "MMUD"},
    {"OutsideTheBoardIsNoCard", {{-1}, {4}, {8}, {0, Kind::First, 0}}, "UDDD"},
    {"ReopenWithNoPairJudgedKeepsTheCardUp",
     {{0, Kind::First, 0}, {kReopen}, {1, Kind::Pair, 0, 1, 0}},
     "MMDD"},
    {"TheLastPairEndsTheLevel",
     {{0, Kind::First, 0},
      {1, Kind::Pair, 0, 1, 0},
      {kReopen},
      {3, Kind::First, 3},
      {2, Kind::Pair, 3, 2, 1, true},
      {kReopen},
      {0}},
     "MMMM"},
};

class CardTurnSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(CardTurnSequence, TurnsAsTheBoardStands) {
    const SequenceCase& c = GetParam();
    Script script({3, 9});
    CardBoard board;
    board.deal(Level::Low, script.draw());
    // Every sequence names cards by their place in this layout, so a different deal stops the test
    // here rather than failing at each step.
    ASSERT_EQ(layout(board), "3F 3S 0F 0S");
    for (size_t s = 0; s < c.steps.size(); ++s) {
        const Step& step = c.steps[s];
        if (step.card == kReopen) {
            board.reopen();
            continue;
        }
        const Turn t = board.turn(step.card);
        EXPECT_EQ(t.kind, step.kind) << "step " << s;
        // A refused turn is checked by its kind alone; its other fields are left open.
        if (step.kind == Kind::None) continue;
        EXPECT_EQ(t.first, step.first) << "step " << s;
        EXPECT_EQ(t.second, step.second) << "step " << s;
        EXPECT_EQ(t.box, step.box) << "step " << s;
        EXPECT_EQ(t.levelDone, step.done) << "step " << s;
    }
    EXPECT_EQ(states(board), c.states);
}

INSTANTIATE_TEST_SUITE_P(Turns, CardTurnSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& param) { return std::string(param.param.name); });

// The pairs of a level in any order fill the boxes one after another; only the last one is
// the level's end.
TEST(CardTurns, PairsFillTheBoxesInTurnAndTheLastEndsTheLevel) {
    for (Level level : kLevels)
        for (uint64_t seed = 1; seed <= 50; ++seed) {
            CardBoard board;
            board.deal(level, seeded(seed));
            // The picks run on seeds 1001 to 1050, apart from the deals' 1 to 50, so the order of
            // play does not repeat the draws of the deal.
            Draw order = seeded(seed + 1000);
            for (int box = 0; box < pairsOf(level); ++box) {
                // The list is built anew for each box, since the matched cards have left it.
                std::vector<int> down;
                for (int i = 0; i < int(board.cards().size()); ++i)
                    if (board.cards()[size_t(i)].state == Card::State::FaceDown) down.push_back(i);
                // The list cannot be empty here: before box b is filled, 2 * (pairs - b) cards are
                // still down, at least two.
                const int i = down[order() % down.size()];
                int j = -1;
                for (int k : down)
                    if (k != i && board.cards()[size_t(k)].word == board.cards()[size_t(i)].word) j = k;
                // Stops before j, still -1 when no partner was found, could be turned.
                ASSERT_GE(j, 0);
                board.turn(i);
                const Turn t = board.turn(j);
                ASSERT_EQ(t.kind, Kind::Pair);
                EXPECT_EQ(t.box, box);
                EXPECT_EQ(t.levelDone, box == pairsOf(level) - 1);
                EXPECT_EQ(board.done(), t.levelDone);
                // Without this the next turn would be refused and the next pair never judged.
                board.reopen();
            }
        }
}

// --- modes and the level sequence ----------------------------------------------------------

// Plays the board dealt for the game to its end.
void finishLevel(CardGame& game) {
    const auto& cards = game.board().cards();
    for (int i = 0; i < int(cards.size()); ++i) {
        // Matched cards are passed over. A card still face down therefore has its partner further
        // on, which is why the inner loop starts at i + 1.
        if (cards[size_t(i)].state != Card::State::FaceDown) continue;
        for (int j = i + 1; j < int(cards.size()); ++j)
            if (cards[size_t(j)].word == cards[size_t(i)].word) {
                game.turn(i);
                game.turn(j);
                game.reopen();
            }
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(game.board().done());
}

struct ModeCase {
    const char* name;
    int presses;  // mode changes from the first mode
    bool words;
};

// A new game starts in the words mode, so no press tests that one and one press the mode after it.
const ModeCase kModes[] = {{"Words", 0, true}, {"SoundsWithWords", 1, false}};

class CardModeSequence : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CardModeSequence, GoesLowLowMiddleHighAndRoundAgainIntroducedAtTheStart) {
    const ModeCase& c = GetParam();
    CardGame game(seeded(7));
    for (int i = 0; i < c.presses; ++i) game.changeMode();
    // Nine games cover two full rounds of four and the start of a third, so the wrap from high to
    // low is met twice.
    const Level expected[] = {Level::Low, Level::Low,    Level::Middle, Level::High, Level::Low,
                              Level::Low, Level::Middle, Level::High,   Level::Low};
    for (size_t g = 0; g < std::size(expected); ++g) {
        const Game next = game.nextGame();
        EXPECT_EQ(next.level, expected[g]) << "game " << g;
        EXPECT_EQ(next.showWords, c.words);
        EXPECT_EQ(game.showWords(), c.words);
        // nextGame() does not move the step itself; playing the level does. That is why each game
        // is dealt and finished below before the next is asked for.
        EXPECT_EQ(game.levelStep(), int(g % 4));
        // Games 0, 4 and 8 open a round and carry an introduction. The ASSERT also keeps the two
        // answers in step before the introduction is read.
        ASSERT_EQ(next.introduction.has_value(), g % 4 == 0) << "game " << g;
        if (next.introduction) {
            EXPECT_EQ(next.introduction->words, c.words);
            EXPECT_TRUE(next.introduction->oncePerRun);
        }
        game.deal(next.level);
        finishLevel(game);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CardModeSequence, ::testing::ValuesIn(kModes),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CardModes, TheRandomModeDrawsTheKindOfEveryGameAndDealsTheHighLevel) {
    // The kind's draw, then the deal's draws (zeros), for each game.
    std::vector<uint32_t> draws;
    // An odd draw gives a game with words, an even one a game without: 1, 2, 7, 4 become true,
    // false, true, false.
    for (uint32_t kind : {1u, 2u, 7u, 4u}) {
        draws.push_back(kind);
        // A high deal takes 4 word draws and 200 for its exchanges, so the kinds stand at draws 0,
        // 205, 410 and 615. One zero too few or too many would make a later game read the wrong
        // value as its kind.
        draws.insert(draws.end(), 4 + 200, 0u);
    }
    Script script(draws);
    CardGame game(script.draw());
    game.changeMode();
    EXPECT_EQ(game.changeMode(), Mode::Random);
    for (bool words : {true, false, true, false}) {
        const size_t before = script.used;
        const Game next = game.nextGame();
        // Counted before deal(), whose own draws would hide the single one for the kind.
        EXPECT_EQ(script.used, before + 1) << "one draw for the kind";
        EXPECT_EQ(next.level, Level::High);
        EXPECT_EQ(next.showWords, words);
        ASSERT_TRUE(next.introduction.has_value()) << "an introduction every game";
        EXPECT_EQ(next.introduction->words, words);
        EXPECT_FALSE(next.introduction->oncePerRun);
        game.deal(next.level);
        finishLevel(game);
    }
}

TEST(CardModes, TheButtonGoesRoundTheModesAndStartsTheSequenceAgain) {
    CardGame game(seeded(3));
    EXPECT_EQ(game.mode(), Mode::Words);
    EXPECT_FALSE(game.showWords()) << "no game yet";
    // The modes expected after each press: the third press returns to the first mode, and the
    // fourth shows that the round goes on.
    for (Mode expected : {Mode::SoundsWithWords, Mode::Random, Mode::Words, Mode::SoundsWithWords}) {
        // Two levels played: the sequence stands at the middle level.
        for (int level = 0; level < 2; ++level) {
            game.deal(game.nextGame().level);
            finishLevel(game);
        }
        // The step counts levels played in the random mode as well, though every game there is
        // high.
        EXPECT_EQ(game.levelStep(), 2);
        EXPECT_EQ(game.changeMode(), expected);
        EXPECT_EQ(game.mode(), expected);
        EXPECT_EQ(game.levelStep(), 0);
        // This game is asked for but never dealt, so the step stays at 0 and the two levels of the
        // next pass bring it to 2 again.
        const Game next = game.nextGame();
        EXPECT_EQ(next.level, expected == Mode::Random ? Level::High : Level::Low);
        EXPECT_TRUE(next.introduction.has_value());
    }
}

TEST(CardModes, OnlyTheHornCardSpeaksInTheSoundsModeAndBothWithWords) {
    struct Case {
        int presses;
        Set set;
        bool horn, speaks;
    };
    const Case cases[] = {
        {0, Set::First, false, true},
        {0, Set::Second, false, true},
        {1, Set::First, true, true},
        {1, Set::Second, false, false},
    };
    for (const Case& c : cases) {
        CardGame game(seeded(1));
        for (int i = 0; i < c.presses; ++i) game.changeMode();
        // A game has to be begun first, because showWords() is false before the first one even in
        // the words mode.
        game.nextGame();
        // The card is made by hand, without a deal: the answers follow from its set and the mode,
        // not from a place on the board.
        const Card card{4, c.set};
        EXPECT_EQ(game.showsHorn(card), c.horn) << c.presses << " " << int(c.set);
        EXPECT_EQ(game.speaksWhenTurned(card), c.speaks) << c.presses << " " << int(c.set);
    }
}

}  // namespace
