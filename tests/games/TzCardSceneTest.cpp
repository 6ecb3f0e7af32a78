// The card and mirror game as a child plays it: the way in from the game menu, the board and
// the level places, the deal on a seeded random source, turning cards, right and wrong pairs in
// each mode with their times and sounds, the board lock, the mode button, boxed words, the
// next level's wait, the introductions once a run, the pause panel over every phase of a
// level, and what leaving frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ScreenRegistry.hpp"
#include "StoryFixture.hpp"
#include "TzCardScene.hpp"
#include "engine/scene/Sprite.hpp"

using namespace std::chrono_literals;
using eng::Point;
using eng::Sprite;

namespace {

constexpr Point kStopButton{33, 737};
constexpr Point kContinueButton{768, 384};
constexpr Point kBackToMenuButton{512, 389};
// Inside the mode button's top-right quarter (the placeholder button is 180 x 140, centred
// at (1190, 698)).
constexpr Point kModeButton{1235, 735};
const char* const kLevelSounds[] = {"game2-4.mp3", "game2-6.mp3", "game2-8.mp3"};
const char* const kWordSounds[] = {
    "mooncake-zhong.mp3", "mooncake-yue.mp3", "mooncake-xiao.mp3", "mooncake-kai.mp3", "mooncake-xin.mp3",
    "mooncake-gao.mp3",   "mooncake-jie.mp3", "mooncake-bing.mp3", "mooncake-duo.mp3", "mooncake-qiu.mp3"};

bool near(Point a, Point b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

std::string soundOfWord(int wordTag) {
    return kWordSounds[wordTag < 60 ? wordTag - 20 : wordTag - 60];
}

class CardGame : public storytest::StoryTest {
  protected:
    // The main menu, then the card game through the screen table, with the random source
    // seeded; runs until the first level is dealt and its cards lie in place.
    void startCards(uint64_t seed = 1) {
        launchToMenu();
        enterCards(seed);
    }
    void enterCards(uint64_t seed) {
        engine().random().seed(seed);
        openGame();
        if (HasFatalFailure()) return;
        ASSERT_GT(framesUntilDeal(30), 0) << "the first level was not dealt";
        settle();
    }
    // The card game through the screen table, set up and not yet dealt.
    void openGame() {
        ASSERT_TRUE(ScreenRegistry::replaceScene("TzCardScene"));
        frames(1);
        game = screenAs<TzCardScene>();
        ASSERT_NE(game, nullptr);
    }
    // Deals the level of that code through its own operation.
    void deal(int code) {
        if (code == TzCardScene::kLowLevel) game->lowLevel();
        if (code == TzCardScene::kMiddleLevel) game->middleLevel();
        if (code == TzCardScene::kHighLevel) game->highLevel();
    }
    // Until the deal's cards have all moved in (the last one 0.85 s after the deal).
    void settle() { run(0.9s); }

    // Frames run until a level is dealt (its level sound plays), or -1 after `limit`.
    int framesUntilDeal(int limit) {
        const int before = levelSounds();
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (levelSounds() > before) return i;
        }
        return -1;
    }
    int levelSounds() {
        int n = 0;
        for (const auto& e : events().all<eng::EffectEvent>())
            for (const char* s : kLevelSounds) n += e.op == "play" && e.file == s;
        return n;
    }

    // Effect files played since the last markSounds(), in order.
    void markSounds() { soundMark_ = events().all<eng::EffectEvent>().size(); }
    std::vector<std::string> soundsSince(const char* op = "play") {
        std::vector<std::string> out;
        const auto all = events().all<eng::EffectEvent>();
        for (size_t i = soundMark_; i < all.size(); ++i)
            if (all[i].op == op) out.push_back(all[i].file);
        return out;
    }
    int timesSince(const std::string& file) {
        const auto played = soundsSince();
        return int(std::count(played.begin(), played.end(), file));
    }
    // The frame before the one on which `seconds` since the mark is reached.
    void justBefore(double seconds) { at(seconds - 1.0 / 60); }

    // The mode button pressed `times` times, each after its rest, each new board settled.
    void pressMode(int times) {
        for (int i = 0; i < times; ++i) {
            run(1s);
            tap(kModeButton);
            settle();
        }
    }

    Sprite* back(int i) const { return game->dealtBack(i); }
    int wordOf(int i) const { return back(i)->tag() - TzCardScene::kBackOffset; }
    Sprite* word(int i) const { return game->getChildByTag<Sprite>(wordOf(i)); }
    Sprite* front(int i) const { return game->frontOf(back(i)); }
    static int twin(int wordTag) { return wordTag < 60 ? wordTag + 40 : wordTag - 40; }
    // The card holding the other half of card i's pair.
    int pairOf(int i) const {
        for (int j = 0; j < game->dealtCount(); ++j)
            if (j != i && wordOf(j) == twin(wordOf(i))) return j;
        ADD_FAILURE() << "card " << i << " has no pair";
        return i;
    }
    // Some card that does not pair with card i, of the other set when `otherSet`.
    int notPairOf(int i, bool otherSet = true) const {
        for (int j = 0; j < game->dealtCount(); ++j)
            if (j != i && wordOf(j) != twin(wordOf(i)) && ((wordOf(j) < 60) != (wordOf(i) < 60)) == otherSet)
                return j;
        ADD_FAILURE() << "no card for a wrong pair with " << i;
        return i;
    }
    // A face-down dealt card of the first set (true) or the second.
    int cardOfSet(bool firstSet) const {
        for (int j = 0; j < game->dealtCount(); ++j)
            if ((wordOf(j) < 60) == firstSet && isFaceDown(j)) return j;
        ADD_FAILURE() << "no face-down card of that set";
        return 0;
    }
    bool isFaceDown(int i) const {
        return std::find(game->faceDown.begin(), game->faceDown.end(), back(i)) != game->faceDown.end();
    }
    void tapCard(int i) { tapNode(back(i)); }
    // Turns card i and its pair; answers when the board is open again.
    void matchPair(int i) {
        const int j = pairOf(i);
        tapCard(i);
        tapCard(j);
    }
    // Matches every pair of the level; the last pair's second touch is the mark.
    void matchLevel() {
        while (true) {
            int next = -1;
            for (int i = 0; i < game->dealtCount() && next < 0; ++i)
                if (isFaceDown(i)) next = i;
            if (next < 0) return;
            matchPair(next);
            mark();
            if (game->pairsFound == TzCardScene::level(game->levelCode).pairs) return;
            at(2.2);
            ASSERT_TRUE(game->boardOpen);
        }
    }
    // The panel dropped and froze the game (1.15 s after the stop button).
    void openPanel() {
        tap(kStopButton);
        run(1.2s);
        ASSERT_TRUE(game->gamePaused);
    }

    TzCardScene* game = nullptr;

  private:
    size_t soundMark_ = 0;
};

// --- the way in, set-up -----------------------------------------------------------------

TEST_F(CardGame, TheGameMenusSecondCardLeadsIntoTheGame) {
    startAt("TzGameMenuScene");
    tap({640, 227});
    run(0.5s);
    ASSERT_EQ(screen(), "TzCardScene");
    game = screenAs<TzCardScene>();
    EXPECT_EQ(game->tag(), TzCardScene::kLayerTag);
    EXPECT_NE(dynamic_cast<eng::Scene*>(game->parent()), nullptr);
    EXPECT_TRUE(audio().track.ends_with("g2-bgmusic.mp3"));
    EXPECT_TRUE(audio().trackLoops);
    EXPECT_EQ(analyticsCount("TzCardScene", 1), 1);
}

TEST_F(CardGame, SetUpParksEverythingAndDealsTheFirstLevelATenthLater) {
    launchToMenu();
    openGame();
    if (HasFatalFailure()) return;
    EXPECT_EQ(game->levelCode, 0);
    ASSERT_EQ(game->faceDown.size(), 8u);
    ASSERT_EQ(game->fronts.size(), 8u);
    for (Sprite* b : game->faceDown) {
        EXPECT_EQ(b->tag(), TzCardScene::kBackStartTag);
        EXPECT_TRUE(near(b->position(), {-300, -300}));
    }
    for (Sprite* f : game->fronts) {
        EXPECT_EQ(f->tag(), TzCardScene::kFrontStartTag);
        EXPECT_EQ(f->scaleX(), 0);
    }
    for (int tag = 20; tag < 30; ++tag) EXPECT_EQ(game->getChildByTag(tag)->scaleX(), 0) << tag;
    for (int tag = 60; tag < 70; ++tag) EXPECT_EQ(game->getChildByTag(tag)->scaleX(), 0) << tag;
    for (int tag = 200; tag < 204; ++tag)
        EXPECT_TRUE(near(game->getChildByTag(tag)->position(), {-200, -200}));
    // The mode button by its own size in the top-right corner, showing the first mode.
    EXPECT_TRUE(near(game->modeBack->position(), {1190, 698}));
    EXPECT_TRUE(near(game->modeFace->position(), {1190, 698}));
    EXPECT_EQ(game->modeFace->imageName(), "select0002.png");

    // Set up in the frame before the one above; the deal comes 0.1 s after set-up.
    const int deal = framesUntilDeal(30);
    EXPECT_EQ(deal, 5);
    EXPECT_EQ(game->levelCode, TzCardScene::kLowLevel);
    EXPECT_TRUE(game->showWords);
    EXPECT_EQ(timesPlayed("g2-pangbai1.mp3"), 1);
}

// --- levels and their places ------------------------------------------------------------

struct LevelCase {
    const char* name;
    int code;
    const char* sound;
    std::vector<Point> cards;
    std::vector<Point> boxes;
};

const float kW = 1280;
const LevelCase kLevelCases[] = {
    {"Low",
     50,
     "game2-4.mp3",
     {{kW / 3, 570}, {2 * kW / 3, 570}, {kW / 3, 321}, {2 * kW / 3, 321}},
     {{kW / 3, 16}, {2 * kW / 3, 16}}},
    {"Middle",
     51,
     "game2-6.mp3",
     {{320, 570}, {640, 570}, {960, 570}, {320, 321}, {640, 321}, {960, 321}},
     {{320, 16}, {640, 16}, {960, 16}}},
    {"High",
     52,
     "game2-8.mp3",
     {{256, 569}, {512, 569}, {768, 569}, {1024, 569}, {256, 321}, {512, 321}, {768, 321}, {1024, 321}},
     {{256, 16}, {512, 16}, {768, 16}, {1024, 16}}},
};

class CardLevel : public CardGame, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CardLevel, DealsItsCardsAndBoxesInTheirPlacesAndParksTheRest) {
    const LevelCase& c = GetParam();
    startCards();
    // From the largest board, so the smaller ones leave cards parked.
    game->highLevel();
    settle();
    markSounds();
    deal(c.code);
    mark();
    const int n = int(c.cards.size());
    ASSERT_EQ(game->dealtCount(), n);
    EXPECT_EQ(game->levelCode, c.code);
    EXPECT_EQ(soundsSince(), std::vector<std::string>{c.sound});
    // The cards appear one after another, 0.12 s apart, the first 0.01 s after the deal.
    for (int i = 0; i < n; ++i) {
        justBefore(0.12 * i + 0.01);
        EXPECT_TRUE(near(back(i)->position(), {-300, -300})) << "card " << i << " early";
        at(0.12 * i + 0.01);
        EXPECT_TRUE(near(back(i)->position(), c.cards[size_t(i)])) << "card " << i;
    }
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(back(i), game->faceDown[size_t(i)]) << "dealt cards sit at the lower list indices";
        EXPECT_EQ(back(i)->scaleX(), 1);
        EXPECT_TRUE(near(front(i)->position(), c.cards[size_t(i)]));
        EXPECT_EQ(front(i)->scaleX(), 0);
        EXPECT_EQ(front(i)->tag(), wordOf(i) + TzCardScene::kFrontOffset);
        EXPECT_TRUE(near(word(i)->position(), c.cards[size_t(i)] + Point{0, 20}));
        EXPECT_EQ(word(i)->scaleX(), 0);
    }
    for (size_t i = size_t(n); i < 8; ++i) {
        EXPECT_TRUE(near(game->faceDown[i]->position(), {-300, -300})) << "parked card " << i;
        EXPECT_TRUE(near(game->fronts[i]->position(), {-300, -300}));
        EXPECT_GT(game->faceDown[i]->tag(), 699) << "a parked card keeps its old tag";
    }
    for (int b = 0; b < 4; ++b) {
        const Point expected = b < int(c.boxes.size()) ? c.boxes[size_t(b)] : Point{-200, -200};
        EXPECT_TRUE(near(game->getChildByTag(200 + b)->position(), expected)) << "box " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CardLevel, ::testing::ValuesIn(kLevelCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardGame, TheDealUsesEachWordOnceAPairAndRepeatsForASeed) {
    startCards();
    std::set<std::vector<int>> boards;
    std::set<std::set<int>> wordSets;
    for (uint64_t seed = 1; seed <= 20; ++seed)
        for (int code : {TzCardScene::kLowLevel, TzCardScene::kMiddleLevel, TzCardScene::kHighLevel}) {
            engine().random().seed(seed);
            deal(code);
            const std::vector<int> deck = game->deck;
            const int n = game->dealtCount();
            ASSERT_EQ(int(deck.size()), n);
            std::multiset<int> words(deck.begin(), deck.end());
            std::set<int> firstSet;
            for (int i = 0; i < n; ++i) {
                const int v = deck[size_t(i)];
                EXPECT_EQ(words.count(v), 1u) << "word tag " << v << " dealt twice";
                EXPECT_EQ(words.count(twin(v)), 1u) << "word tag " << v << " without its pair";
                EXPECT_EQ(back(i)->tag(), v + 700);
                EXPECT_EQ(front(i)->tag(), v + 800);
                if (v < 60) firstSet.insert(v);
            }
            EXPECT_EQ(int(firstSet.size()), n / 2);
            boards.insert(deck);
            wordSets.insert(firstSet);

            engine().random().seed(seed);
            deal(code);
            EXPECT_EQ(game->deck, deck) << "seed " << seed << " dealt another board";
        }
    // Random boards: the order and the words change with the seed.
    EXPECT_GT(boards.size(), 50u);
    EXPECT_GT(wordSets.size(), 40u);
}

// --- turning cards and judging pairs ----------------------------------------------------

struct PairCase {
    const char* name;
    int modePresses;     // mode button presses before play: 0 words, 1 sounds with words, 2 random
    bool firstSetFirst;  // which card is turned first
    bool right;
    bool words;  // both cards show words (the random mode draws games until it deals that kind)
};

const PairCase kPairCases[] = {
    {"WordsRightFirstSetFirst", 0, true, true, true},
    {"WordsRightSecondSetFirst", 0, false, true, true},
    {"WordsWrong", 0, true, false, true},
    {"SoundsRightFirstSetFirst", 1, true, true, false},
    {"SoundsRightSecondSetFirst", 1, false, true, false},
    {"SoundsWrong", 1, false, false, false},
    {"RandomWordsRight", 2, false, true, true},
    {"RandomSoundsRight", 2, true, true, false},
    {"RandomSoundsWrong", 2, true, false, false},
};

class CardPair : public CardGame, public ::testing::WithParamInterface<PairCase> {};

TEST_P(CardPair, TurnsWithItsSoundsAndEndsOnTime) {
    const PairCase& c = GetParam();
    startCards();
    pressMode(c.modePresses);
    const bool words = c.words;
    for (int draw = 0; c.modePresses == 2 && game->showWords != words && draw < 50; ++draw) {
        game->startGame();
        settle();
    }
    ASSERT_EQ(game->showWords, words);

    const int first = cardOfSet(c.firstSetFirst);
    const int second = c.right ? pairOf(first) : notPairOf(first);
    // What turning a card says: the turn, then the word unless it is a silent written card.
    auto turnSounds = [&](int i) {
        std::vector<std::string> s{"game2-fan.mp3"};
        if (words || wordOf(i) < 60) s.push_back(soundOfWord(wordOf(i)));
        return s;
    };
    markSounds();
    tapCard(first);
    EXPECT_EQ(soundsSince(), turnSounds(first));
    EXPECT_FALSE(game->firstOpen);
    EXPECT_TRUE(game->secondOpen && game->boardOpen);
    const bool horn = !words && wordOf(first) < 60;
    frames(1);
    EXPECT_EQ(word(first)->imageName().starts_with("mirror_laba"), horn);

    markSounds();
    tapCard(second);
    mark();
    EXPECT_EQ(soundsSince(), turnSounds(second));
    EXPECT_FALSE(game->firstOpen || game->secondOpen || game->boardOpen);
    EXPECT_TRUE(game->picked.empty());
    EXPECT_EQ(game->firstPick, TzCardScene::kNoFirstPick);
    EXPECT_EQ(game->secondPick, TzCardScene::kNoSecondPick);
    // Both turn face up over 0.5 s: the back closes, then front and word open.
    at(0.5);
    for (int i : {first, second}) {
        EXPECT_EQ(back(i)->scaleX(), 0);
        EXPECT_EQ(front(i)->scaleX(), 1);
        EXPECT_EQ(word(i)->scaleX(), 1);
    }

    markSounds();
    if (c.right) {
        EXPECT_EQ(game->pairsFound, 1);
        ASSERT_EQ(game->matched.size(), 2u);
        justBefore(1.4);
        EXPECT_TRUE(soundsSince().empty());
        at(1.4);
        // The first-set card speaks again as the pair leaves.
        const int firstSet = wordOf(first) < 60 ? first : second;
        EXPECT_EQ(soundsSince(),
                  (std::vector<std::string>{soundOfWord(wordOf(firstSet)), "game2-xialuo.mp3"}));
        const float firstBoxX = game->levelCode == TzCardScene::kHighLevel ? 0.2f * kW : kW / 3;
        const Point inBox = Point{firstBoxX, 16} + Point{15, 91};
        at(2.0);
        for (int i : {first, second}) {
            EXPECT_TRUE(near(word(i)->position(), inBox)) << "both words land on one point of the first box";
            EXPECT_FLOAT_EQ(word(i)->scale(), 1);
        }
        at(2.1);
        EXPECT_FLOAT_EQ(word(first)->scale(), 1.2f);
        justBefore(2.2);
        EXPECT_FALSE(game->boardOpen);
        at(2.2);
        EXPECT_TRUE(game->firstOpen && game->secondOpen && game->boardOpen);
        EXPECT_FLOAT_EQ(word(first)->scale(), 1);
        justBefore(2.3);
        EXPECT_GT(front(first)->scaleX(), 0);
        at(2.3);
        for (int i : {first, second}) {
            EXPECT_EQ(front(i)->scaleX(), 0);
            EXPECT_EQ(front(i)->scaleY(), 0);
            EXPECT_NEAR(front(i)->rotation(), -540, 0.01);
            EXPECT_FALSE(isFaceDown(i));
        }
        // A horn card keeps its horn in the box.
        EXPECT_EQ(word(firstSet)->imageName().starts_with("mirror_laba"), !words);
    } else {
        EXPECT_EQ(game->pairsFound, 0);
        EXPECT_TRUE(isFaceDown(first) && isFaceDown(second));
        justBefore(1.4);
        EXPECT_EQ(front(first)->scaleX(), 1);
        justBefore(1.65);
        EXPECT_FALSE(game->boardOpen);
        at(1.65);
        EXPECT_TRUE(game->firstOpen && game->secondOpen && game->boardOpen);
        EXPECT_EQ(front(first)->scaleX(), 0);
        EXPECT_EQ(word(first)->scaleX(), 0);
        EXPECT_EQ(back(first)->scaleX(), 0);
        at(1.9);
        for (int i : {first, second}) {
            EXPECT_EQ(back(i)->scaleX(), 1);
            EXPECT_EQ(front(i)->scaleX(), 0);
            EXPECT_EQ(word(i)->scaleX(), 0);
        }
        EXPECT_TRUE(soundsSince().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, CardPair, ::testing::ValuesIn(kPairCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardGame, NoThirdCardTurnsWhileAPairIsJudged) {
    startCards();
    game->highLevel();
    settle();
    const int first = 0;
    const int second = notPairOf(first);
    tapCard(first);
    tapCard(first);  // a face-up card is no longer face down: nothing
    EXPECT_EQ(game->picked.size(), 1u);
    tapCard(second);
    mark();
    int third = -1;
    for (int i = 0; i < game->dealtCount() && third < 0; ++i)
        if (i != first && i != second) third = i;
    for (double t : {0.0, 1.0, 1.6}) {
        at(t);
        markSounds();
        tapCard(third);
        EXPECT_TRUE(soundsSince().empty()) << "at " << t << " s";
        EXPECT_TRUE(isFaceDown(third)) << "at " << t << " s";
    }
    at(1.65);
    markSounds();
    tapCard(third);
    EXPECT_EQ(timesSince("game2-fan.mp3"), 1);
    EXPECT_FALSE(isFaceDown(third));
}

// --- the mode button --------------------------------------------------------------------

struct ModeTouchCase {
    const char* name;
    Point at;
    bool changes;
};

const ModeTouchCase kModeTouches[] = {
    {"TopRightQuarter", {1235, 735}, true}, {"JustInsideTheCentre", {1191, 699}, true},
    {"TheCorner", {1279, 767}, true},       {"LeftHalf", {1150, 740}, false},
    {"LowerHalf", {1235, 660}, false},      {"LowerLeftQuarter", {1140, 660}, false},
};

class CardModeTouch : public CardGame, public ::testing::WithParamInterface<ModeTouchCase> {};

TEST_P(CardModeTouch, OnlyTheTopRightQuarterResponds) {
    const ModeTouchCase& c = GetParam();
    startCards();
    markSounds();
    tap(c.at);
    if (c.changes) {
        EXPECT_EQ(game->gameMode, 1);
        EXPECT_EQ(game->modeFace->imageName(), "select0003.png");
        EXPECT_EQ(soundsSince("stopAll").size(), 1u);
        EXPECT_EQ(soundsSince().front(), "game2-xuanguan.mp3");
    } else {
        EXPECT_EQ(game->gameMode, 0);
        EXPECT_EQ(game->modeFace->imageName(), "select0002.png");
        EXPECT_TRUE(soundsSince().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ModeButton, CardModeTouch, ::testing::ValuesIn(kModeTouches),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardGame, TheModeButtonCyclesThroughTheModesAndRestsAfterEachChange) {
    startCards();
    struct Step {
        int mode;
        const char* face;
        double rest;
        int levelCode;
    };
    const Step steps[] = {
        {1, "select0003.png", 0.73, 50}, {2, "select0004.png", 0.97, 52}, {0, "select0002.png", 0.49, 50}};
    for (const Step& s : steps) {
        game->levelStep = 2;
        tap(kModeButton);
        mark();
        EXPECT_EQ(game->gameMode, s.mode);
        EXPECT_EQ(game->modeFace->imageName(), s.face);
        EXPECT_EQ(game->levelStep, 0) << "a new game at the first level step";
        EXPECT_EQ(game->levelCode, s.levelCode);
        EXPECT_FALSE(game->modeOpen);
        justBefore(s.rest);
        tap(kModeButton);
        EXPECT_EQ(game->gameMode, s.mode) << "the button rests " << s.rest << " s";
        at(s.rest);
        EXPECT_TRUE(game->modeOpen);
    }
}

TEST_F(CardGame, AModeChangeBeforeTheFirstDealDealsOneBoard) {
    launchToMenu();
    openGame();
    if (HasFatalFailure()) return;
    const int before = levelSounds();
    tap(kModeButton);  // before the first game, due 0.1 s after set-up
    EXPECT_EQ(game->gameMode, 1);
    EXPECT_EQ(levelSounds(), before + 1);
    const std::vector<int> deck = game->deck;
    run(1s);
    EXPECT_EQ(levelSounds(), before + 1) << "the first game came as well";
    EXPECT_EQ(game->deck, deck);
}

TEST_F(CardGame, AModeChangeWithACardUpDealsAFreshBoard) {
    startCards();
    const int first = 0;
    const int second = pairOf(first);
    tapCard(first);
    run(0.3s);
    tap(kModeButton);
    EXPECT_TRUE(game->picked.empty());
    EXPECT_TRUE(game->matched.empty());
    EXPECT_TRUE(game->firstOpen && game->secondOpen && game->boardOpen);
    EXPECT_EQ(game->firstPick, TzCardScene::kNoFirstPick);
    settle();
    for (int i = 0; i < game->dealtCount(); ++i) {
        EXPECT_TRUE(isFaceDown(i));
        EXPECT_EQ(back(i)->scaleX(), 1);
        EXPECT_EQ(front(i)->scaleX(), 0);
        EXPECT_EQ(word(i)->scaleX(), 0);
    }
    // One card of the new board is no pair for a card turned on the old one.
    tapCard(second);
    EXPECT_EQ(game->picked.size(), 1u);
    EXPECT_TRUE(game->secondOpen);
    EXPECT_EQ(game->pairsFound, 0);
}

TEST_F(CardGame, TheRandomModeDrawsItsKindAndAlwaysDealsTheLargestBoard) {
    startCards();
    pressMode(1);
    run(1s);
    markSounds();
    tap(kModeButton);
    ASSERT_EQ(game->gameMode, 2);
    EXPECT_EQ(game->levelCode, TzCardScene::kHighLevel);
    const auto played = soundsSince();
    const bool words = game->showWords;
    EXPECT_EQ(std::count(played.begin(), played.end(), words ? "g2-pangbai1.mp3" : "g2-pangbai2.mp3"), 1);
    std::set<bool> kinds{words};
    for (int round = 0; round < 6; ++round) {
        settle();
        markSounds();
        matchLevel();
        at(2.2 + 3.0);
        EXPECT_EQ(game->levelCode, TzCardScene::kHighLevel);
        EXPECT_EQ(timesSince("game2-8.mp3"), 1);
        EXPECT_EQ(timesSince("g2-pangbai1.mp3") + timesSince("g2-pangbai2.mp3"), 1)
            << "an introduction each game";
        kinds.insert(game->showWords);
    }
    EXPECT_EQ(kinds.size(), 2u) << "both kinds come up";
}

// --- boxed words and the next level -----------------------------------------------------

TEST_F(CardGame, ATouchOnABoxedWordReplaysItOnceAndCutsTheLastReplay) {
    startCards();
    matchPair(0);
    run(2.3s);
    const int boxed = wordOf(0);
    const Point inBox = centreOf(word(0));
    markSounds();
    tap(inBox);
    EXPECT_EQ(soundsSince(), std::vector<std::string>{soundOfWord(boxed)});
    const int firstReplay = game->wordVoiceId;
    EXPECT_GE(firstReplay, 0);
    tap(inBox);
    const auto stops = events().all<eng::EffectEvent>();
    EXPECT_EQ(stops.back().op, "play");
    EXPECT_EQ(stops[stops.size() - 2].op, "stop");
    EXPECT_EQ(stops[stops.size() - 2].id, firstReplay);
    EXPECT_NE(game->wordVoiceId, firstReplay);
    EXPECT_EQ(timesSince(soundOfWord(boxed)), 2);
    // A word face up on its card is no boxed word.
    const int onCard = cardOfSet(true);
    tapCard(onCard);
    run(0.5s);
    markSounds();
    tap(centreOf(word(onCard)));
    EXPECT_TRUE(soundsSince().empty());
}

TEST_F(CardGame, TheNextLevelComesThreeSecondsAfterTheLastPair) {
    startCards();
    const int before = levelSounds();
    matchLevel();
    EXPECT_EQ(game->levelStep, 1);
    EXPECT_TRUE(game->nextLevelRunning);
    justBefore(3.0);
    EXPECT_EQ(levelSounds(), before);
    at(3.0);
    EXPECT_EQ(levelSounds(), before + 1);
    EXPECT_FALSE(game->nextLevelRunning);
    EXPECT_EQ(game->levelCode, TzCardScene::kLowLevel);
    EXPECT_EQ(game->pairsFound, 0);
}

TEST_F(CardGame, ABoxedWordTouchedDuringTheWaitStartsItAgain) {
    startCards();
    const int before = levelSounds();
    matchLevel();
    at(2.5);
    tap(centreOf(word(0)));
    mark();
    justBefore(3.0);
    EXPECT_EQ(levelSounds(), before);
    at(3.0);
    EXPECT_EQ(levelSounds(), before + 1);
}

TEST_F(CardGame, AModeChangeDuringTheWaitLeavesTheNextGameAFullWait) {
    startCards();
    matchLevel();
    at(2.0);
    tap(kModeButton);
    settle();
    const int before = levelSounds();
    matchLevel();
    justBefore(3.0);
    EXPECT_EQ(levelSounds(), before) << "the wait counted on from the old game";
    at(3.0);
    EXPECT_EQ(levelSounds(), before + 1);
}

struct SequenceCase {
    const char* name;
    int modePresses;
    const char* intro;
};

const SequenceCase kSequences[] = {
    {"Words", 0, "g2-pangbai1.mp3"},
    {"SoundsWithWords", 1, "g2-pangbai2.mp3"},
};

class CardSequence : public CardGame, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(CardSequence, PlaysThroughLowLowMiddleHighAndRoundAgainIntroducedOnce) {
    const SequenceCase& c = GetParam();
    startCards();
    pressMode(c.modePresses);
    EXPECT_EQ(timesPlayed(c.intro), 1);
    const int codes[] = {50, 50, 51, 52, 50, 50};
    for (size_t level = 0; level < std::size(codes); ++level) {
        EXPECT_EQ(game->levelCode, codes[level]) << "level " << level;
        EXPECT_EQ(game->levelStep, int(level % 4));
        matchLevel();
        at(2.2);
        EXPECT_EQ(game->pairsFound, TzCardScene::level(codes[level]).pairs);
        at(3.0);
        settle();
    }
    EXPECT_EQ(timesPlayed(c.intro), 1) << "the introduction plays once a run";
}

INSTANTIATE_TEST_SUITE_P(Modes, CardSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardGame, TheIntroductionsDoNotReturnWithTheGame) {
    startCards();
    pressMode(1);
    EXPECT_EQ(timesPlayed("g2-pangbai1.mp3"), 1);
    EXPECT_EQ(timesPlayed("g2-pangbai2.mp3"), 1);
    // Out through the panel and in again from the game menu.
    openPanel();
    tap(kBackToMenuButton);
    run(0.5s);
    ASSERT_EQ(screen(), "TzGameMenuScene");
    tap({640, 227});
    run(0.5s);
    ASSERT_EQ(screen(), "TzCardScene");
    game = screenAs<TzCardScene>();
    EXPECT_EQ(game->levelCode, TzCardScene::kLowLevel);
    pressMode(1);
    EXPECT_EQ(timesPlayed("g2-pangbai1.mp3"), 1);
    EXPECT_EQ(timesPlayed("g2-pangbai2.mp3"), 1);
}

TEST_F(CardGame, AHornGameIsFollowedByWrittenWordsAgain) {
    startCards();
    pressMode(1);  // sounds with words
    const int hornCard = cardOfSet(true);
    matchPair(hornCard);
    run(2.3s);
    ASSERT_TRUE(word(hornCard)->imageName().starts_with("mirror_laba"));
    const int hornWord = wordOf(hornCard);
    pressMode(2);  // random, then words with words
    EXPECT_TRUE(game->showWords);
    const auto* restored = game->getChildByTag<Sprite>(hornWord);
    EXPECT_EQ(restored->imageName(), "word" + std::to_string(hornWord - 19) + ".png");
}

// --- the pause panel over a level -------------------------------------------------------

class CardPanel : public CardGame, public ::testing::WithParamInterface<const char*> {
  protected:
    // Every position, scale and rotation of the game's children, and its board flags.
    std::vector<float> snapshot() const {
        std::vector<float> s;
        for (const auto& child : game->children())
            s.insert(s.end(), {child->positionX(), child->positionY(), child->scaleX(), child->scaleY(),
                               child->rotation()});
        s.insert(s.end(), {float(game->firstOpen), float(game->secondOpen), float(game->boardOpen),
                           float(game->pairsFound), float(game->levelStep),
                           float(game->nextLevelTime.elapsed().count())});
        return s;
    }
};

TEST_P(CardPanel, FreezesThePhaseAndTheLevelGoesOnAfterContinue) {
    const std::string phase = GetParam();
    startCards();
    // Each phase and what is due, in game time from its mark, when play goes on.
    double due = 0;
    std::function<bool()> done;
    if (phase == "Dealing") {
        game->highLevel();
        mark();
        due = 0.85;
        done = [this] { return near(back(7)->position(), {1024, 321}); };
    } else if (phase == "OneCardUp") {
        tapCard(0);
        mark();
        due = 0.5;
        done = [this] { return front(0)->scaleX() == 1; };
    } else if (phase == "WrongPairTurningBack") {
        tapCard(0);
        tapCard(notPairOf(0));
        mark();
        due = 1.9;
        done = [this] { return back(0)->scaleX() == 1; };
    } else if (phase == "RightPairFlying") {
        matchPair(0);
        mark();
        due = 2.2;
        done = [this] { return game->boardOpen; };
    } else {  // WaitingForTheNextLevel
        matchLevel();
        due = 3.0;
        const int before = levelSounds();
        done = [this, before] { return levelSounds() > before; };
    }
    const double openAt = std::min(0.05, due / 2);
    at(openAt);
    tap(kStopButton);
    // The game goes on behind the veil for 1.15 s, then freezes; cards ignore touches.
    const auto faceDownBefore = game->faceDown;
    tap(centreOf(back(game->dealtCount() - 1)));
    EXPECT_EQ(game->faceDown, faceDownBefore);
    at(openAt + 1.15);
    ASSERT_TRUE(game->gamePaused);
    const auto frozen = snapshot();
    run(5s);
    EXPECT_EQ(snapshot(), frozen);

    tap(kContinueButton);
    const double left = due - (openAt + 1.15);
    mark();
    if (left > 0) {
        justBefore(left);
        EXPECT_FALSE(done()) << "due " << left << " s after continue";
    }
    at(std::max(left, 0.0));
    EXPECT_TRUE(done());
    at(std::max(left, 0.3) + 0.1);
    EXPECT_TRUE(game->stopOpen);
    EXPECT_TRUE(game->isTouchEnabled());

    // And the level can be played to its end.
    settle();
    run(2.5s);
    const int before = levelSounds();
    matchLevel();
    at(2.2 + 3.0);
    EXPECT_EQ(levelSounds(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Phases, CardPanel,
                         ::testing::Values("Dealing", "OneCardUp", "WrongPairTurningBack", "RightPairFlying",
                                           "WaitingForTheNextLevel"),
                         [](const auto& param) { return std::string(param.param); });

TEST_F(CardGame, ANextLevelStartingJustAfterContinueLeavesTouchAndTheStopButtonAlive) {
    startCards();
    matchLevel();
    // Frozen 2.9 s into the wait: the next level starts 0.1 s after continue, within the
    // 0.3 s before the frame gives touch back.
    at(1.75);
    tap(kStopButton);
    at(1.75 + 1.15);
    ASSERT_TRUE(game->gamePaused);
    const int before = levelSounds();
    tap(kContinueButton);
    mark();
    at(0.1);
    EXPECT_EQ(levelSounds(), before + 1);
    at(0.3);
    EXPECT_TRUE(game->stopOpen);
    EXPECT_TRUE(game->isTouchEnabled());
    settle();
    markSounds();
    tapCard(0);
    EXPECT_EQ(timesSince("game2-fan.mp3"), 1);
    tap(kStopButton);
    EXPECT_FALSE(game->stopOpen) << "the stop button opens the panel again";
}

// --- leaving ----------------------------------------------------------------------------

TEST_F(CardGame, LeavingThroughThePanelEndsThePageViewAndFreesWhatNoNodeUses) {
    startCards();
    openPanel();
    tap(kBackToMenuButton);
    run(0.5s);
    ASSERT_EQ(screen(), "TzGameMenuScene");
    EXPECT_EQ(analyticsCount("TzCardScene", 2), 1);
    EXPECT_FALSE(engine().textures().contains("mirrorBg.jpg"));
    // The game keeps its atlas loaded for the next visit.
    EXPECT_NE(engine().frames().findFrame("mirror1.png"), nullptr);
}

}  // namespace
