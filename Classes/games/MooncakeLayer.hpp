#pragma once
// The word-cake game: a boy carrying five gifts walks along a street past five animals, each
// behind a gate. At each animal the player completes words (a word of two or three pieces on
// boards with one piece missing; three options rise, one shows the missing piece) against a
// time bar. Enough right answers open the gate: the boy hands over the gift and a win overlay
// shows the animal happy. When the bar runs out, the end board drops in (the animals served so
// far happy, the others crying) with retry and back; after the fifth animal it shows everybody
// happy and the game goes back to the game menu by itself.
//
// The quiz's rules (wordcake::WordCakeQuiz: words, blanks, options, the count of right
// answers, the thresholds, the retry, the time bar) decide; this layer shows them and walks the
// boy. Piece N of the words has one view record: its board in the word and its option. Each
// animal has one too: its gate, its place on the street and on the end board, its gift on the
// boy and on the board. The nodes carry the tags of the game's layout (boards 100 + N, options
// 200 + N, ground animals 11-15, ...) for whoever looks at the tree; the game never reads them
// back.
//
// The game is one chain of call-backs at the end of action sequences, one link at a time:
//
//     count-down -> groundMoveDown -> groundMoveLeftOne -> groundMoveUp -> gameThingComeOut
//       -> quiz: chooseWordzu -> xuanxiangcomein -> (tap) -> xuanxiangOut -> chooseWordzu ...
//       -> gameThingHide -> groundMoveDown -> manSendToanimal -> Giftchange -> successScene
//       -> groundMoveLeftOne (next animal) | failSpriteDown (after the fifth)
//     time bar full -> failScene -> failSpriteDown -> animalFace -> retry: failSpriteUp
//       -> chooseWordzu | back: the game menu
//
// Randomness, in the order it is drawn (all from eng::random(), so a seeded run repeats): per
// walk the bobbing phase of each gift on the boy, in child order; per word and per question
// the rules' draws.
#include <array>
#include <vector>

#include "TzBaseScene.hpp"
#include "WordCakeQuiz.hpp"
#include "engine/resources/Animation.hpp"
#include "engine/widgets/ProgressTimer.hpp"

class MooncakeLayer : public Screen<MooncakeLayer, TzBaseScene> {
  public:
    MooncakeLayer();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Sees every touch before the frame's buttons do.
    void registerWithTouchDispatcher() override;
    // The end board's buttons, then the answer.
    bool onTouchBegan(const eng::Touch& touch) override;

  private:
    // Piece N (1-19): its board in the word and its option.
    struct PieceView {
        eng::Sprite* board = nullptr;
        eng::Sprite* piece = nullptr;  // the board's piece picture
        eng::Sprite* option = nullptr;
    };
    // Animal k (1-5).
    struct AnimalView {
        eng::Sprite* arm = nullptr;  // the gate
        eng::Sprite* post = nullptr;
        eng::Sprite* ground = nullptr;   // waiting on the street
        eng::Sprite* onBoard = nullptr;  // on the end board
        eng::Sprite* boardGift = nullptr;
        eng::Sprite* gift = nullptr;  // on the boy
    };

    // --- set-up -------------------------------------------------------------------------
    void addGameThingSprite();
    void addONgroundSprite();
    void addWordSprite();
    void addfailSprite();
    void cakejumpAduio();
    void opentouch();
    void openfailjjudage();
    void backmenuy();

    // --- journey and gift delivery ----------------------------------------------------
    void startNumChange();
    void groundMoveDown();
    void groundMoveLeftOne();
    void manReaptAction();
    void groundMoveUp();
    void gameThingComeOut();
    void gameThingHide();
    void manSendToanimal();
    void Giftchange();
    void successScene();

    // --- word quiz and time bar -------------------------------------------------------
    void chooseWordzu();
    void xuanxiangcomein();
    void soundAudio();
    void xuanxiangOut();
    void bloodchange();
    void watchRock();

    // --- end board --------------------------------------------------------------------
    void failScene();
    void failSpriteDown();
    void animalFace();
    void failSpriteUp();

    // What a right and a wrong answer show and say.
    void showRight();
    void showWrong();
    // The word sound of the word on show.
    void sayWord();
    // The boards of the word on show, in order.
    std::vector<eng::Sprite*> wordBoards() const;
    PieceView& viewOf(int piece) { return pieces_[size_t(piece - 1)]; }
    // The blank's record; null before the first word.
    const PieceView* blankView() const;
    // The animal served last (1-5), the one the boy brings its gift to and the win overlay
    // shows.
    int servedLast() const;
    AnimalView& animalView(int k) { return animals_[size_t(k - 1)]; }
    // The x offset of the end board's contents: half the visible width less 503.
    float boardOffset() const;
    // The street: every strip, gate and ground animal (they move together).
    void moveStreet(eng::Seconds d, eng::Point by);
    // The time bar (z 100) over `picture`, a bar growing from `midpoint` along x; it becomes
    // bloodBar. Null when the picture is missing.
    eng::ProgressTimer* addBloodBar(const eng::Ptr<eng::Sprite>& picture, eng::Point midpoint, eng::Point at);
    // The sticker burst at `at` (z 101), gone when it has finished.
    void addSticker(eng::Point at);
    // A fresh batch of words: the boards and options of the old one removed, new ones built.
    void freshWords();
    // Stops the boy: his walk, his gifts' bobbing (each back at its place, upright); he stands.
    void stopBoy();
    void leaveForMenu();

    wordcake::WordCakeQuiz quiz_;
    std::array<PieceView, wordcake::kPieces> pieces_{};
    std::array<AnimalView, wordcake::kAnimals> animals_{};
    // The lists hold a reference each, from set-up to teardown.
    using Sprites = std::vector<eng::Ptr<eng::Sprite>>;
    // The street's strips.
    Sprites backArray;
    // clockSprite, bloodA, bloodB and the two panel pictures, in that order.
    Sprites gameThingArray;
    // Every sprite of the end board (they move together).
    Sprites failSpriteArray;
    eng::Sprite* manSprite = nullptr;
    eng::Sprite* cakeSprite = nullptr;
    eng::Sprite* cakeNumber = nullptr;  // on the cake's sign
    eng::Sprite* successBg = nullptr;
    eng::Sprite* successAnimal = nullptr;
    eng::Sprite* bgSprite = nullptr;
    eng::Sprite* clockSprite = nullptr;
    eng::Sprite* bloodA = nullptr;
    eng::Sprite* bloodB = nullptr;
    // Cleared when the bar is taken off the layer; every use checks it.
    eng::ProgressTimer* bloodBar = nullptr;
    eng::Sprite* backButton = nullptr;
    eng::Sprite* retryButton = nullptr;
    int startNum = 0;
    bool failOpen = false;
    bool firstRound = true;
    // The game menu has been asked for (back button, or the end after the fifth animal): a
    // second request during the change does nothing.
    bool leaving = false;
};
