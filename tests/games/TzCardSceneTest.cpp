// The card and mirror game as a child plays it, through what is seen and heard: the way in
// from the game menu, the board and the level places, the deal on a seeded random source,
// turning cards, right and wrong pairs in each mode with their times and sounds, the board
// lock, the mode button, boxed words, the next level's wait, the introductions once a run,
// the pause panel over every phase of a level, and what leaving frees. The rules themselves
// are tested in CardBoardTest.cpp.
//
// The cards are read off the layer's children: a dealt card's front lies at its card place
// from the deal on (its back moves in a little later), and the tags of the tree tell the word
// (a front is its word's tag + 800, a back + 700; words 20-29 and 60-69).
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
constexpr Point kCardPark{-300, -300};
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

class CardScene : public storytest::StoryTest {
  protected:
    // One card on the board as it is seen.
    struct SeenCard {
        Sprite* front = nullptr;
        Sprite* back = nullptr;  // null until it has moved in
        Sprite* word = nullptr;
        int wordTag = 0;
    };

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
        ASSERT_EQ(screen(), "TzCardScene");
    }
    TzCardScene* game() const { return screenAs<TzCardScene>(); }
    // Deals a board of 4, 6 or 8 cards through the game's own operations.
    void deal(int cards) {
        if (cards == 4) game()->lowLevel();
        if (cards == 6) game()->middleLevel();
        if (cards == 8) game()->highLevel();
    }
    // Until the deal's cards have all moved in (the last one 0.85 s after the deal).
    void settle() { run(0.9s); }

    // The game's sprites showing `picture`.
    std::vector<Sprite*> sprites(const std::string& picture) const {
        std::vector<Sprite*> out;
        for (const auto& child : screenLayer()->children())
            if (auto* s = dynamic_cast<Sprite*>(child.get()); s && s->imageName() == picture)
                out.push_back(s);
        return out;
    }
    // The dealt cards in the order of their places: top row left to right, then the bottom row.
    std::vector<SeenCard> board() const {
        std::vector<SeenCard> seen;
        for (Sprite* front : sprites("mirror2.png")) {
            if (near(front->position(), kCardPark)) continue;
            SeenCard card{front, nullptr, nullptr, front->tag() - 800};
            for (Sprite* back : sprites("mirror1.png"))
                if (near(back->position(), front->position())) card.back = back;
            card.word = screenLayer()->getChildByTag<Sprite>(card.wordTag);
            seen.push_back(card);
        }
        std::sort(seen.begin(), seen.end(), [](const SeenCard& a, const SeenCard& b) {
            const Point pa = a.front->position(), pb = b.front->position();
            return pa.y != pb.y ? pa.y > pb.y : pa.x < pb.x;
        });
        return seen;
    }
    int dealtCount() const { return int(board().size()); }
    std::vector<int> wordTags() const {
        std::vector<int> tags;
        for (const SeenCard& c : board()) tags.push_back(c.wordTag);
        return tags;
    }
    // The word a card place holds, and its three sprites.
    int wordOf(int i) const { return board().at(size_t(i)).wordTag; }
    Sprite* back(int i) const { return board().at(size_t(i)).back; }
    Sprite* front(int i) const { return board().at(size_t(i)).front; }
    Sprite* word(int i) const { return board().at(size_t(i)).word; }
    // The mode button's face: the "select000n.png" above the button's back.
    std::string modeFace() const {
        for (const auto& child : screenLayer()->children())
            if (auto* s = dynamic_cast<Sprite*>(child.get()))
                if (s->imageName().starts_with("select") && s->imageName() != "select0001.png")
                    return s->imageName();
        return "";
    }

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
    // The kind of the game dealt last, by the introduction heard last: words with words or not.
    bool lastIntroWasWords() {
        bool words = true;
        for (const auto& e : events().all<eng::EffectEvent>())
            if (e.op == "play" && (e.file == "g2-pangbai1.mp3" || e.file == "g2-pangbai2.mp3"))
                words = e.file == "g2-pangbai1.mp3";
        return words;
    }
    int directorPauses() {
        int n = 0;
        for (const auto& e : events().all<eng::DirectorEvent>()) n += e.op == "pause";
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

    static int twin(int wordTag) { return wordTag < 60 ? wordTag + 40 : wordTag - 40; }
    // The card holding the other half of card i's pair.
    int pairOf(int i) const {
        for (int j = 0; j < dealtCount(); ++j)
            if (j != i && wordOf(j) == twin(wordOf(i))) return j;
        ADD_FAILURE() << "card " << i << " has no pair";
        return i;
    }
    // Some card that does not pair with card i, of the other set when `otherSet`.
    int notPairOf(int i, bool otherSet = true) const {
        for (int j = 0; j < dealtCount(); ++j)
            if (j != i && wordOf(j) != twin(wordOf(i)) && ((wordOf(j) < 60) != (wordOf(i) < 60)) == otherSet)
                return j;
        ADD_FAILURE() << "no card for a wrong pair with " << i;
        return i;
    }
    // A face-down card of the first set (true) or the second.
    int cardOfSet(bool firstSet) const {
        for (int j = 0; j < dealtCount(); ++j)
            if ((wordOf(j) < 60) == firstSet && isFaceDown(j)) return j;
        ADD_FAILURE() << "no face-down card of that set";
        return 0;
    }
    // Its back is shown, or its front (once the card's animations are over).
    bool isFaceDown(int i) const { return back(i) && back(i)->scaleX() == 1; }
    bool isUp(int i) const { return front(i)->scaleX() == 1; }
    // Some other card than these.
    int otherCard(std::initializer_list<int> not_) const {
        for (int i = 0; i < dealtCount(); ++i)
            if (std::find(not_.begin(), not_.end(), i) == not_.end()) return i;
        return 0;
    }
    void tapCard(int i) { tapNode(back(i)); }
    // Turns card i and its pair.
    void matchPair(int i) {
        const int j = pairOf(i);
        tapCard(i);
        tapCard(j);
    }
    // Matches every pair left on the board (a card face up first gets its pair); the last
    // pair's second touch is the mark.
    void matchLevel() {
        for (int round = 0; round < 8; ++round) {
            int up = -1, down = -1, faceDown = 0;
            for (int i = 0; i < dealtCount(); ++i) {
                if (isUp(i) && up < 0) up = i;
                if (isFaceDown(i) && down < 0) down = i;
                faceDown += isFaceDown(i);
            }
            if (up >= 0) {
                tapCard(pairOf(up));
                faceDown -= 1;
            } else {
                ASSERT_GE(down, 0) << "no pair left";
                matchPair(down);
                faceDown -= 2;
            }
            mark();
            if (faceDown == 0) return;
            at(2.2);
        }
        ADD_FAILURE() << "the level did not end";
    }
    // The level played, and the next one dealt and in place.
    void playLevel() {
        matchLevel();
        at(3.0);
        settle();
    }
    // The panel dropped and froze the game (1.15 s after the stop button).
    void openPanel() {
        const int before = directorPauses();
        tap(kStopButton);
        run(1.2s);
        ASSERT_EQ(directorPauses(), before + 1);
    }

  private:
    size_t soundMark_ = 0;
};

// --- the way in, set-up -----------------------------------------------------------------

TEST_F(CardScene, TheGameMenusSecondCardLeadsIntoTheGame) {
    startAt("TzGameMenuScene");
    tap({640, 227});
    run(0.5s);
    ASSERT_EQ(screen(), "TzCardScene");
    EXPECT_EQ(screenLayer()->tag(), 10);
    EXPECT_NE(dynamic_cast<eng::Scene*>(screenLayer()->parent()), nullptr);
    EXPECT_TRUE(audio().track.ends_with("g2-bgmusic.mp3"));
    EXPECT_TRUE(audio().trackLoops);
    EXPECT_EQ(analyticsCount("TzCardScene", 1), 1);
}

TEST_F(CardScene, SetUpParksEverythingAndDealsTheFirstLevelATenthLater) {
    launchToMenu();
    openGame();
    if (HasFatalFailure()) return;
    EXPECT_EQ(levelSounds(), 0);
    ASSERT_EQ(sprites("mirror1.png").size(), 8u);
    ASSERT_EQ(sprites("mirror2.png").size(), 8u);
    for (Sprite* b : sprites("mirror1.png")) {
        EXPECT_EQ(b->tag(), 400);
        EXPECT_TRUE(near(b->position(), kCardPark));
    }
    for (Sprite* f : sprites("mirror2.png")) {
        EXPECT_EQ(f->tag(), 300);
        EXPECT_EQ(f->scaleX(), 0);
    }
    for (int tag = 20; tag < 30; ++tag) EXPECT_EQ(screenLayer()->getChildByTag(tag)->scaleX(), 0) << tag;
    for (int tag = 60; tag < 70; ++tag) EXPECT_EQ(screenLayer()->getChildByTag(tag)->scaleX(), 0) << tag;
    for (int tag = 200; tag < 204; ++tag)
        EXPECT_TRUE(near(screenLayer()->getChildByTag(tag)->position(), {-200, -200}));
    // The mode button by its own size in the top-right corner, showing the first mode.
    for (const char* picture : {"select0001.png", "select0002.png"}) {
        ASSERT_EQ(sprites(picture).size(), 1u) << picture;
        EXPECT_TRUE(near(sprites(picture)[0]->position(), {1190, 698})) << picture;
    }
    EXPECT_EQ(modeFace(), "select0002.png");

    // Set up in the frame before the one above; the deal comes 0.1 s after set-up: the low
    // level of words with words, introduced.
    const int deal = framesUntilDeal(30);
    EXPECT_EQ(deal, 5);
    EXPECT_EQ(timesPlayed("game2-4.mp3"), 1);
    EXPECT_EQ(dealtCount(), 4);
    EXPECT_EQ(timesPlayed("g2-pangbai1.mp3"), 1);
}

// --- levels and their places ------------------------------------------------------------

struct LevelCase {
    const char* name;
    const char* sound;
    std::vector<Point> cards;
    std::vector<Point> boxes;
};

const float kW = 1280;
const LevelCase kLevelCases[] = {
    {"Low",
     "game2-4.mp3",
     {{kW / 3, 570}, {2 * kW / 3, 570}, {kW / 3, 321}, {2 * kW / 3, 321}},
     {{kW / 3, 16}, {2 * kW / 3, 16}}},
    {"Middle",
     "game2-6.mp3",
     {{320, 570}, {640, 570}, {960, 570}, {320, 321}, {640, 321}, {960, 321}},
     {{320, 16}, {640, 16}, {960, 16}}},
    {"High",
     "game2-8.mp3",
     {{256, 569}, {512, 569}, {768, 569}, {1024, 569}, {256, 321}, {512, 321}, {768, 321}, {1024, 321}},
     {{256, 16}, {512, 16}, {768, 16}, {1024, 16}}},
};

class CardLevel : public CardScene, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CardLevel, DealsItsCardsAndBoxesInTheirPlacesAndParksTheRest) {
    const LevelCase& c = GetParam();
    const int n = int(c.cards.size());
    startCards();
    // From the largest board, so the smaller ones leave cards parked.
    game()->highLevel();
    settle();
    markSounds();
    deal(n);
    mark();
    ASSERT_EQ(dealtCount(), n);
    EXPECT_EQ(soundsSince(), std::vector<std::string>{c.sound});
    // The cards appear one after another, 0.12 s apart, the first 0.01 s after the deal.
    auto backsAt = [this](Point place) {
        int count = 0;
        for (Sprite* b : sprites("mirror1.png")) count += near(b->position(), place);
        return count;
    };
    for (int i = 0; i < n; ++i) {
        justBefore(0.12 * i + 0.01);
        EXPECT_EQ(backsAt(c.cards[size_t(i)]), 0) << "card " << i << " early";
        at(0.12 * i + 0.01);
        EXPECT_EQ(backsAt(c.cards[size_t(i)]), 1) << "card " << i;
        for (int later = i + 1; later < n; ++later) EXPECT_EQ(backsAt(c.cards[size_t(later)]), 0);
    }
    const auto seen = board();
    for (int i = 0; i < n; ++i) {
        const SeenCard& card = seen[size_t(i)];
        EXPECT_TRUE(near(card.front->position(), c.cards[size_t(i)])) << "card " << i;
        ASSERT_NE(card.back, nullptr);
        EXPECT_EQ(card.back->scaleX(), 1);
        EXPECT_EQ(card.back->tag(), card.wordTag + 700);
        EXPECT_EQ(card.front->scaleX(), 0);
        ASSERT_NE(card.word, nullptr);
        EXPECT_TRUE(near(card.word->position(), c.cards[size_t(i)] + Point{0, 20}));
        EXPECT_EQ(card.word->scaleX(), 0);
    }
    int parked = 0;
    for (Sprite* b : sprites("mirror1.png"))
        if (near(b->position(), kCardPark)) {
            ++parked;
            EXPECT_GT(b->tag(), 699) << "a parked card keeps its old tag";
        }
    EXPECT_EQ(parked, 8 - n);
    int parkedFronts = 0;
    for (Sprite* f : sprites("mirror2.png")) parkedFronts += near(f->position(), kCardPark);
    EXPECT_EQ(parkedFronts, 8 - n);
    for (int b = 0; b < 4; ++b) {
        const Point expected = b < int(c.boxes.size()) ? c.boxes[size_t(b)] : Point{-200, -200};
        EXPECT_TRUE(near(screenLayer()->getChildByTag(200 + b)->position(), expected)) << "box " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CardLevel, ::testing::ValuesIn(kLevelCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardScene, TheDealUsesEachWordOnceAPairAndRepeatsForASeed) {
    startCards();
    std::set<std::vector<int>> boards;
    std::set<std::set<int>> wordSets;
    for (uint64_t seed = 1; seed <= 20; ++seed)
        for (int n : {4, 6, 8}) {
            engine().random().seed(seed);
            deal(n);
            const std::vector<int> tags = wordTags();
            ASSERT_EQ(int(tags.size()), n);
            std::multiset<int> words(tags.begin(), tags.end());
            std::set<int> firstSet;
            for (int v : tags) {
                EXPECT_EQ(words.count(v), 1u) << "word tag " << v << " dealt twice";
                EXPECT_EQ(words.count(twin(v)), 1u) << "word tag " << v << " without its pair";
                if (v < 60) firstSet.insert(v);
            }
            EXPECT_EQ(int(firstSet.size()), n / 2);
            boards.insert(tags);
            wordSets.insert(firstSet);

            engine().random().seed(seed);
            deal(n);
            EXPECT_EQ(wordTags(), tags) << "seed " << seed << " dealt another board";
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

class CardPair : public CardScene, public ::testing::WithParamInterface<PairCase> {};

TEST_P(CardPair, TurnsWithItsSoundsAndEndsOnTime) {
    const PairCase& c = GetParam();
    startCards();
    pressMode(c.modePresses);
    const bool words = c.words;
    if (c.modePresses == 2) {
        for (int draw = 0; lastIntroWasWords() != words && draw < 50; ++draw) {
            game()->startGame();
            settle();
        }
        ASSERT_EQ(lastIntroWasWords(), words);
    }

    const int first = cardOfSet(c.firstSetFirst);
    const int second = c.right ? pairOf(first) : notPairOf(first);
    const int third = otherCard({first, second});
    // What turning a card says: the turn, then the word unless it is a silent written card.
    auto turnSounds = [&](int i) {
        std::vector<std::string> s{"game2-fan.mp3"};
        if (words || wordOf(i) < 60) s.push_back(soundOfWord(wordOf(i)));
        return s;
    };
    markSounds();
    tapCard(first);
    EXPECT_EQ(soundsSince(), turnSounds(first));
    const bool horn = !words && wordOf(first) < 60;
    frames(1);
    EXPECT_EQ(word(first)->imageName().starts_with("mirror_laba"), horn);

    markSounds();
    tapCard(second);
    mark();
    EXPECT_EQ(soundsSince(), turnSounds(second));
    // Both turn face up over 0.5 s: the back closes, then front and word open.
    at(0.5);
    for (int i : {first, second}) {
        EXPECT_EQ(back(i)->scaleX(), 0);
        EXPECT_EQ(front(i)->scaleX(), 1);
        EXPECT_EQ(word(i)->scaleX(), 1);
    }

    markSounds();
    if (c.right) {
        justBefore(1.4);
        EXPECT_TRUE(soundsSince().empty());
        at(1.4);
        // The first-set card speaks again as the pair leaves.
        const int firstSet = wordOf(first) < 60 ? first : second;
        EXPECT_EQ(soundsSince(),
                  (std::vector<std::string>{soundOfWord(wordOf(firstSet)), "game2-xialuo.mp3"}));
        const float firstBoxX = dealtCount() == 8 ? 0.2f * kW : kW / 3;
        const Point inBox = Point{firstBoxX, 16} + Point{15, 91};
        at(2.0);
        for (int i : {first, second}) {
            EXPECT_TRUE(near(word(i)->position(), inBox)) << "both words land on one point of the first box";
            EXPECT_FLOAT_EQ(word(i)->scale(), 1);
        }
        at(2.1);
        EXPECT_FLOAT_EQ(word(first)->scale(), 1.2f);
        // The board takes no card until the pulse is over.
        justBefore(2.2);
        markSounds();
        tapCard(third);
        EXPECT_TRUE(soundsSince().empty());
        at(2.2);
        EXPECT_FLOAT_EQ(word(first)->scale(), 1);
        tapCard(third);
        EXPECT_EQ(timesSince("game2-fan.mp3"), 1);
        justBefore(2.3);
        EXPECT_GT(front(first)->scaleX(), 0);
        at(2.3);
        for (int i : {first, second}) {
            EXPECT_EQ(front(i)->scaleX(), 0);
            EXPECT_EQ(front(i)->scaleY(), 0);
            EXPECT_NEAR(front(i)->rotation(), -540, 0.01);
            EXPECT_EQ(back(i)->scaleX(), 0) << "a matched card shows no back";
        }
        // A horn card keeps its horn in the box.
        EXPECT_EQ(word(firstSet)->imageName().starts_with("mirror_laba"), !words);
    } else {
        justBefore(1.4);
        EXPECT_EQ(front(first)->scaleX(), 1);
        justBefore(1.65);
        tapCard(third);
        EXPECT_TRUE(soundsSince().empty()) << "no sound while the cards turn back, and no third card";
        at(1.65);
        EXPECT_EQ(front(first)->scaleX(), 0);
        EXPECT_EQ(word(first)->scaleX(), 0);
        EXPECT_EQ(back(first)->scaleX(), 0);
        tapCard(third);
        EXPECT_EQ(timesSince("game2-fan.mp3"), 1) << "the board takes cards again";
        at(1.9);
        for (int i : {first, second}) {
            EXPECT_EQ(back(i)->scaleX(), 1);
            EXPECT_EQ(front(i)->scaleX(), 0);
            EXPECT_EQ(word(i)->scaleX(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, CardPair, ::testing::ValuesIn(kPairCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardScene, NoThirdCardTurnsWhileAPairIsJudged) {
    startCards();
    game()->highLevel();
    settle();
    const int first = 0;
    const int second = notPairOf(first);
    markSounds();
    tapCard(first);
    tapCard(first);  // a face-up card is no longer face down: nothing
    EXPECT_EQ(timesSince("game2-fan.mp3"), 1);
    tapCard(second);
    mark();
    const int third = otherCard({first, second});
    for (double t : {0.0, 1.0, 1.6}) {
        at(t);
        markSounds();
        tapCard(third);
        EXPECT_TRUE(soundsSince().empty()) << "at " << t << " s";
        frames(1);
        EXPECT_EQ(back(third)->scaleX(), 1) << "at " << t << " s";
    }
    at(1.65);
    markSounds();
    tapCard(third);
    EXPECT_EQ(timesSince("game2-fan.mp3"), 1);
    frames(1);
    EXPECT_LT(back(third)->scaleX(), 1) << "the third card turns";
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

class CardModeTouch : public CardScene, public ::testing::WithParamInterface<ModeTouchCase> {};

TEST_P(CardModeTouch, OnlyTheTopRightQuarterResponds) {
    const ModeTouchCase& c = GetParam();
    startCards();
    markSounds();
    tap(c.at);
    if (c.changes) {
        EXPECT_EQ(modeFace(), "select0003.png");
        EXPECT_EQ(soundsSince("stopAll").size(), 1u);
        EXPECT_EQ(soundsSince().front(), "game2-xuanguan.mp3");
        EXPECT_EQ(timesSince("game2-4.mp3"), 1) << "a new game";
    } else {
        EXPECT_EQ(modeFace(), "select0002.png");
        EXPECT_TRUE(soundsSince().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ModeButton, CardModeTouch, ::testing::ValuesIn(kModeTouches),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardScene, TheModeButtonCyclesThroughTheModesAndRestsAfterEachChange) {
    startCards();
    struct Step {
        const char* face;
        double rest;
        int cards;
    };
    const Step steps[] = {
        {"select0003.png", 0.73, 4}, {"select0004.png", 0.97, 8}, {"select0002.png", 0.49, 4}};
    tap(kModeButton);
    for (const Step& s : steps) {
        mark();
        EXPECT_EQ(modeFace(), s.face);
        EXPECT_EQ(dealtCount(), s.cards);
        justBefore(s.rest);
        tap(kModeButton);
        EXPECT_EQ(modeFace(), s.face) << "the button rests " << s.rest << " s";
        at(s.rest);
        tap(kModeButton);  // the next mode
    }
    EXPECT_EQ(modeFace(), "select0003.png");
}

TEST_F(CardScene, AModeChangeStartsANewGameAtTheFirstLevelStep) {
    startCards();
    playLevel();
    playLevel();
    ASSERT_EQ(dealtCount(), 6) << "the middle level";
    markSounds();
    run(1s);
    tap(kModeButton);
    EXPECT_EQ(soundsSince(),
              (std::vector<std::string>{"game2-xuanguan.mp3", "g2-pangbai2.mp3", "game2-4.mp3"}));
    EXPECT_EQ(dealtCount(), 4);
}

TEST_F(CardScene, AModeChangeBeforeTheFirstDealDealsOneBoard) {
    launchToMenu();
    openGame();
    if (HasFatalFailure()) return;
    const int before = levelSounds();
    tap(kModeButton);  // before the first game, due 0.1 s after set-up
    EXPECT_EQ(modeFace(), "select0003.png");
    EXPECT_EQ(levelSounds(), before + 1);
    const std::vector<int> tags = wordTags();
    run(1s);
    EXPECT_EQ(levelSounds(), before + 1) << "the first game came as well";
    EXPECT_EQ(wordTags(), tags);
}

TEST_F(CardScene, AModeChangeWithACardUpDealsAFreshBoard) {
    startCards();
    const int first = 0;
    const int second = pairOf(first);
    tapCard(first);
    run(0.3s);
    tap(kModeButton);
    settle();
    for (int i = 0; i < dealtCount(); ++i) {
        EXPECT_TRUE(isFaceDown(i));
        EXPECT_EQ(front(i)->scaleX(), 0);
        EXPECT_EQ(word(i)->scaleX(), 0);
    }
    // A card of the new board is no pair for a card turned on the old one: it is the first of
    // a new pair, and stays up.
    markSounds();
    tapCard(second);
    mark();
    EXPECT_EQ(timesSince("game2-fan.mp3"), 1);
    at(2.5);
    EXPECT_EQ(timesSince("game2-xialuo.mp3"), 0);
    EXPECT_EQ(front(second)->scaleX(), 1) << "no pair, no mismatch";
    tapCard(pairOf(second));
    mark();
    at(1.4);
    EXPECT_EQ(timesSince("game2-xialuo.mp3"), 1) << "the pair is judged with the next card";
}

TEST_F(CardScene, TheRandomModeDrawsItsKindAndAlwaysDealsTheLargestBoard) {
    startCards();
    pressMode(1);
    run(1s);
    markSounds();
    tap(kModeButton);
    ASSERT_EQ(modeFace(), "select0004.png");
    EXPECT_EQ(dealtCount(), 8);
    const auto played = soundsSince();
    const bool words = lastIntroWasWords();
    EXPECT_EQ(std::count(played.begin(), played.end(), words ? "g2-pangbai1.mp3" : "g2-pangbai2.mp3"), 1);
    std::set<bool> kinds{words};
    for (int round = 0; round < 6; ++round) {
        settle();
        markSounds();
        matchLevel();
        at(2.2 + 3.0);
        EXPECT_EQ(dealtCount(), 8);
        EXPECT_EQ(timesSince("game2-8.mp3"), 1);
        EXPECT_EQ(timesSince("g2-pangbai1.mp3") + timesSince("g2-pangbai2.mp3"), 1)
            << "an introduction each game";
        kinds.insert(lastIntroWasWords());
    }
    EXPECT_EQ(kinds.size(), 2u) << "both kinds come up";
}

// --- boxed words and the next level -----------------------------------------------------

TEST_F(CardScene, ATouchOnABoxedWordReplaysItOnceAndCutsTheLastReplay) {
    startCards();
    matchPair(0);
    run(2.3s);
    const int boxed = wordOf(0);
    const Point inBox = centreOf(word(0));
    markSounds();
    tap(inBox);
    EXPECT_EQ(soundsSince(), std::vector<std::string>{soundOfWord(boxed)});
    const auto firstReplay = events().all<eng::EffectEvent>().back().id;
    ASSERT_TRUE(firstReplay.has_value());
    EXPECT_GE(*firstReplay, 0);
    tap(inBox);
    const auto ops = events().all<eng::EffectEvent>();
    EXPECT_EQ(ops.back().op, "play");
    EXPECT_NE(ops.back().id, firstReplay);
    EXPECT_EQ(ops[ops.size() - 2].op, "stop");
    EXPECT_EQ(ops[ops.size() - 2].id, firstReplay);
    EXPECT_EQ(timesSince(soundOfWord(boxed)), 2);
    // A word face up on its card is no boxed word.
    const int onCard = cardOfSet(true);
    tapCard(onCard);
    run(0.5s);
    markSounds();
    tap(centreOf(word(onCard)));
    EXPECT_TRUE(soundsSince().empty());
}

TEST_F(CardScene, TheNextLevelComesThreeSecondsAfterTheLastPair) {
    startCards();
    const int before = levelSounds();
    matchLevel();
    justBefore(3.0);
    EXPECT_EQ(levelSounds(), before);
    at(3.0);
    EXPECT_EQ(levelSounds(), before + 1);
    EXPECT_EQ(timesPlayed("game2-4.mp3"), 2) << "the low level again";
    settle();
    EXPECT_EQ(dealtCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(isFaceDown(i)) << "no pair found on the new board";
    run(5s);
    EXPECT_EQ(levelSounds(), before + 1) << "the wait ended with the new level";
}

TEST_F(CardScene, ABoxedWordTouchedDuringTheWaitStartsItAgain) {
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

TEST_F(CardScene, AModeChangeDuringTheWaitLeavesTheNextGameAFullWait) {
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

class CardSequence : public CardScene, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(CardSequence, PlaysThroughLowLowMiddleHighAndRoundAgainIntroducedOnce) {
    const SequenceCase& c = GetParam();
    startCards();
    pressMode(c.modePresses);
    EXPECT_EQ(timesPlayed(c.intro), 1);
    const int cards[] = {4, 4, 6, 8, 4, 4};
    for (size_t level = 0; level < std::size(cards); ++level) {
        EXPECT_EQ(dealtCount(), cards[level]) << "level " << level;
        matchLevel();
        at(2.2);
        for (int i = 0; i < cards[level]; ++i) EXPECT_LT(word(i)->positionY(), 110) << "every word in a box";
        at(3.0);
        settle();
    }
    EXPECT_EQ(timesPlayed(c.intro), 1) << "the introduction plays once a run";
}

INSTANTIATE_TEST_SUITE_P(Modes, CardSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CardScene, TheIntroductionsDoNotReturnWithTheGame) {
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
    EXPECT_EQ(dealtCount(), 4);
    pressMode(1);
    EXPECT_EQ(timesPlayed("g2-pangbai1.mp3"), 1);
    EXPECT_EQ(timesPlayed("g2-pangbai2.mp3"), 1);
}

TEST_F(CardScene, AHornGameIsFollowedByWrittenWordsAgain) {
    startCards();
    pressMode(1);  // sounds with words
    const int hornCard = cardOfSet(true);
    matchPair(hornCard);
    run(2.3s);
    const int hornWord = wordOf(hornCard);
    const auto* horn = screenLayer()->getChildByTag<Sprite>(hornWord);
    ASSERT_TRUE(horn->imageName().starts_with("mirror_laba"));
    pressMode(2);  // random, then words with words
    EXPECT_EQ(modeFace(), "select0002.png");
    EXPECT_EQ(horn->imageName(), "word" + std::to_string(hornWord - 19) + ".png");
}

// --- the pause panel over a level -------------------------------------------------------

class CardPanel : public CardScene, public ::testing::WithParamInterface<const char*> {
  protected:
    // Every position, scale and rotation of the game's children.
    std::vector<float> snapshot() const {
        std::vector<float> s;
        for (const auto& child : screenLayer()->children())
            s.insert(s.end(), {child->positionX(), child->positionY(), child->scaleX(), child->scaleY(),
                               child->rotation()});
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
        game()->highLevel();
        mark();
        due = 0.85;
        done = [this] {
            for (Sprite* b : sprites("mirror1.png"))
                if (near(b->position(), {1024, 321})) return true;
            return false;
        };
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
        const Point box = Point{kW / 3, 16} + Point{15, 91};
        done = [this, box] { return near(word(0)->position(), box) && word(0)->scale() == 1; };
    } else {  // WaitingForTheNextLevel
        matchLevel();
        due = 3.0;
        const int before = levelSounds();
        done = [this, before] { return levelSounds() > before; };
    }
    const double openAt = std::min(0.05, due / 2);
    at(openAt);
    const int pausesBefore = directorPauses();
    tap(kStopButton);
    // The game goes on behind the veil for 1.15 s, then freezes; cards ignore touches.
    markSounds();
    for (const SeenCard& card : board())
        if (card.back) tapNode(card.back);
    EXPECT_EQ(timesSince("game2-fan.mp3"), 0);
    at(openAt + 1.15);
    ASSERT_EQ(directorPauses(), pausesBefore + 1);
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

    // And the level can be played to its end, and the panel opened again.
    at(std::max(left, 0.3) + 0.1);
    settle();
    run(2.5s);
    const int before = levelSounds();
    matchLevel();
    at(2.2 + 3.0);
    EXPECT_EQ(levelSounds(), before + 1);
    openPanel();
}

INSTANTIATE_TEST_SUITE_P(Phases, CardPanel,
                         ::testing::Values("Dealing", "OneCardUp", "WrongPairTurningBack", "RightPairFlying",
                                           "WaitingForTheNextLevel"),
                         [](const auto& param) { return std::string(param.param); });

TEST_F(CardScene, ANextLevelStartingJustAfterContinueLeavesTouchAndTheStopButtonAlive) {
    startCards();
    matchLevel();
    // Frozen 2.9 s into the wait: the next level starts 0.1 s after continue, within the
    // 0.3 s before the frame gives touch back.
    at(1.75);
    const int pausesBefore = directorPauses();
    tap(kStopButton);
    at(1.75 + 1.15);
    ASSERT_EQ(directorPauses(), pausesBefore + 1);
    const int before = levelSounds();
    tap(kContinueButton);
    mark();
    at(0.1);
    EXPECT_EQ(levelSounds(), before + 1);
    at(0.3);
    settle();
    markSounds();
    tapCard(0);
    EXPECT_EQ(timesSince("game2-fan.mp3"), 1);
    openPanel();  // the stop button opens the panel again
}

// --- leaving ----------------------------------------------------------------------------

TEST_F(CardScene, LeavingThroughThePanelEndsThePageViewAndFreesWhatNoNodeUses) {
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
