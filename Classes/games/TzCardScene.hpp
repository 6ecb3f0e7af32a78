#pragma once
// The card and mirror game: a memory game on mirror-shaped cards. Every card hides one of ten
// words and the cards come in pairs; the child turns two, a pair flies into a box at the
// bottom edge, two different cards turn back. Levels of 2, 3 and 4 pairs follow one another
// without end; the mode button in the top-right corner switches between words with words,
// sounds (a horn) with words, and a random one of the two on the largest board.
//
// The rules (cards::CardGame: the deal, turns, modes, the level sequence) decide; this layer
// shows. Card i of the board is the view record i: its back (shown face down), its front and,
// once dealt, the word sprite of its word and set (each word has one sprite in each set).
// Records the level does not use stay parked off-screen. The nodes carry the tags below (a
// back word + 700, a front word + 800, words 20-29 and 60-69) for whoever looks at the tree;
// the game never reads them back.
//
// Timeline of a pair, from the touch on its second card:
//
//     wrong   1.4 s the cards turn back (0.5 s)    1.65 s the board takes cards again
//     right   1.4 s the fronts spin away (0.9 s)   2.0 s the words reach their box,
//             the first-set card speaks again       2.2 s pulse over, the board takes cards
//     last pair of a level: the next level 3.0 s later, restarted by a touch on a boxed word
#include <array>

#include "CardBoard.hpp"
#include "TzBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class TzCardScene : public Screen<TzCardScene, TzBaseScene> {
  public:
    TzCardScene();

    bool init() override;
    void update(eng::Seconds dt) override;
    bool onTouchBegan(const eng::Touch& touch) override;

    // Begins the next game: the rules' level in the mode, with its introduction.
    void startGame();
    // Deal a board of 4, 6 or 8 cards.
    void lowLevel();
    void middleLevel();
    void highLevel();

  private:
    struct CardView {
        eng::Sprite* back = nullptr;
        eng::Sprite* front = nullptr;
        eng::Sprite* word = nullptr;  // null until the record is dealt
    };

    void dealLevel(cards::Level level);
    // Steps of set-up and dealing: the card sprites; every card parked face down; the boxes of
    // the level in place; the box and card places; every word sprite hidden.
    void initPaiSprite();
    void changeFrame();
    void selectLevel();
    void initBoxPoint();
    void initPaiPoint();
    void initWord();

    // The card turns face up: its back shrinks to an edge, then its front and word open.
    void piaoExchange(int card);
    // The card turns face down again.
    void selectWrong(int card);
    // The card's front spins away; selectRight1 first speaks the word (first-set cards).
    void selectRight(int card);
    void selectRight1(int card);
    void openAllTouch();
    void openAllClick();

    void changeMode();
    void turnCard(int card);
    void showPair(const cards::Turn& turn);
    void showMismatch(const cards::Turn& turn);
    void replayBoxedWord(eng::Point p);
    void playIntroduction(const cards::Introduction& introduction);
    // The written words back on the first-set sprites, which the horn left on a horn frame.
    void restoreWrittenWords();
    // Cancels the game's own delayed call-backs (startGame, openAllClick); the frame's timers
    // (its openTouch) are never touched.
    void cancelOwnTimers();
    eng::Sprite* wordSpriteOf(const cards::Card& card) const;

    cards::CardGame rules_;
    std::array<CardView, cards::kMaxCards> cards_{};
    std::array<std::array<eng::Sprite*, cards::kWords>, 2> words_{};  // by set, then word
    std::array<eng::Sprite*, cards::kMaxPairs> boxes_{};
    std::array<eng::Point, cards::kMaxCards> cardPoints_{};
    std::array<eng::Point, cards::kMaxPairs> boxPoints_{};
    eng::Sprite* modeBack_ = nullptr;
    eng::Sprite* modeFace_ = nullptr;
    bool modeOpen_ = true;  // the mode button rests after a change
    bool nextLevelRunning_ = false;
    Stopwatch nextLevelTime_;
    int wordVoiceId_ = -1;  // the last boxed-word replay
    eng::Ptr<eng::Animation> soundAnimation_;
};
