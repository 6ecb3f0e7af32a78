#pragma once
// The card and mirror game: a memory game on mirror-shaped cards. Every card hides one of ten
// words and the cards come in pairs; the child turns two, a pair flies into a box at the
// bottom edge, two different cards turn back. Levels of 2, 3 and 4 pairs follow one another
// without end; the mode button in the top-right corner switches between words with words,
// sounds (a horn) with words, and a random one of the two on the largest board.
//
// A dealt card is three sprites: its back (tag word + 700, shown face down), its front (tag
// word + 800) and its word (tags 20-29 for the first set, 60-69 for the second: word k is
// 19 + k and 59 + k). A pair is the two sets' sprites of one word. Cards a smaller level does
// not use stay parked off-screen with their old tags, so a card's front is found through the
// list that pairs fronts with backs, never by tag.
//
// Timeline of a pair, from the touch on its second card:
//
//     wrong   1.4 s the cards turn back (0.5 s)    1.65 s the board takes cards again
//     right   1.4 s the fronts spin away (0.9 s)   2.0 s the words reach their box,
//             the first-set card speaks again       2.2 s pulse over, the board takes cards
//     last pair of a level: the next level 3.0 s later, restarted by a touch on a boxed word
#include <array>
#include <string>
#include <vector>

#include "TzBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class TzCardScene : public Screen<TzCardScene, TzBaseScene> {
  public:
    enum Tag {
        kLayerTag = 10,
        kFirstBoxTag = 200,    // boxes 200-203
        kFrontStartTag = 300,  // the fronts before their first deal
        kBackStartTag = 400,   // the backs before their first deal
        kFirstSetTag = 20,     // word k: 19 + k
        kSecondSetTag = 60,    // word k: 59 + k
        kBackOffset = 700,     // back = word + 700
        kFrontOffset = 800,    // front = word + 800
    };
    static constexpr int kWords = 10;
    static constexpr int kCards = 8;
    static constexpr int kBoxes = 4;
    // firstPick / secondPick when no card is up; the two never compare equal.
    static constexpr int kNoFirstPick = 888;
    static constexpr int kNoSecondPick = 999;
    // Words in a box sit lower than this (the replay touch).
    static constexpr float kBoxedBelowY = 110;
    static inline const eng::Point kCardPark{-300, -300};
    static inline const eng::Point kBoxPark{-200, -200};

    // One level: its code, its pairs, its sound and its places. The cards lie in two rows,
    // dealt top row first, left to right; each column has one box below.
    struct Level {
        int code;   // levelCode
        int pairs;  // columns too
        const char* sound;
        std::array<float, kBoxes> columns;  // x of the columns, fractions of the visible width
        float topY;                         // the top row (the bottom row lies at kBottomY)
    };
    static constexpr float kBottomY = 321;
    static constexpr float kBoxY = 16;
    static constexpr int kLowLevel = 50, kMiddleLevel = 51, kHighLevel = 52;
    // The level of code 50, 51 or 52 (the low level for any other code).
    static const Level& level(int code);
    // Card place i and box place i of a level, for the visible width w.
    static eng::Point cardPlace(const Level& level, int i, float w);
    static eng::Point boxPlace(const Level& level, int i, float w);

    bool init() override;
    void update(eng::Seconds dt) override;
    bool onTouchBegan(const eng::Touch& touch) override;

    // Begins the next game: the level of levelStep in gameMode, with its introduction.
    void startGame();
    void lowLevel();
    void middleLevel();
    void highLevel();
    // Steps of dealing: every face-down card parked, face down; the boxes of the level in
    // place; the card places; the word lists refilled; the set-up's card sprites.
    void changeFrame();
    void selectLevel();
    void initBoxPoint();
    void initPaiPoint();
    void initWord();
    void initPaiSprite();

    // The card turns face up: its back shrinks to an edge, then its front and word open.
    void piaoExchange(eng::Sprite* back);
    // The card turns face down again.
    void selectWrong(eng::Sprite* back);
    // The card's front spins away; selectRight1 first speaks the word (first-set cards).
    void selectRight(eng::Node* word);
    void selectRight1(eng::Node* word);
    void openAllTouch();
    void openAllClick();

    eng::Sprite* modeBack = nullptr;
    eng::Sprite* modeFace = nullptr;
    int gameMode = 0;  // 0 words with words, 1 sounds with words, 2 random
    int levelStep = 0;
    bool showWords = false;  // false: the first-set cards show the horn
    int levelCode = 0;       // 0 until the first deal
    int firstPick = kNoFirstPick;
    int secondPick = kNoSecondPick;
    int pairsFound = 0;
    bool firstOpen = true;
    bool secondOpen = true;
    bool boardOpen = true;
    bool modeOpen = true;
    int modeIndex = 2;  // the mode face shown: select0002-0004.png
    bool nextLevelRunning = false;
    Stopwatch nextLevelTime;
    int wordVoiceId = -1;

    std::vector<eng::Sprite*> freeWordsA;  // first-set words not yet dealt in this level
    std::vector<eng::Sprite*> freeWordsB;  // second-set words, index k - 1 = word k
    std::vector<std::string> wordSounds;   // index k - 1 = word k
    std::vector<int> deck;                 // the level's word tags, shuffled: card i shows deck[i]
    std::vector<eng::Sprite*> faceDown;    // backs that may be turned
    std::vector<eng::Sprite*> fronts;
    std::vector<eng::Sprite*> picked;   // backs turned up, not yet matched
    std::vector<eng::Sprite*> matched;  // backs of matched pairs, two a pair, in matching order
    std::array<eng::Point, kCards> cardPoints{};
    std::array<eng::Point, kBoxes> boxPoints{};
    eng::Ptr<eng::Animation> soundAnimation;
    eng::Ptr<eng::Action> soundAction;

    // The front dealt with `back`; null for a sprite that is no back.
    eng::Sprite* frontOf(const eng::Node* back) const;
    // The cards of the level: card i lies at card place i (i < dealtCount()); null otherwise.
    int dealtCount() const { return dealtCards_; }
    eng::Sprite* dealtBack(int i) const {
        return i >= 0 && i < dealtCards_ ? cards_[size_t(i)].back : nullptr;
    }

  private:
    struct Card {
        eng::Sprite* back;
        eng::Sprite* front;
    };
    void dealLevel(int code);
    void changeMode();
    // Turns the face-down card `back`; answers false when the board takes no card now.
    bool turnCard(eng::Sprite* back);
    void judgePair();
    void replayBoxedWord(eng::Point p);
    // The introduction of words with words (true) or sounds with words, once a run.
    void playIntroduction(bool words);
    // Cancels the game's own delayed call-backs (startGame, openAllClick); the frame's timers
    // (its openTouch) are never touched.
    void cancelOwnTimers();
    eng::Sprite* wordSprite(int tag) const;
    const std::string& soundOf(int wordTag) const;

    // Back and front by dealing index: card i is at card place i.
    std::array<Card, kCards> cards_{};
    int dealtCards_ = 0;
};
