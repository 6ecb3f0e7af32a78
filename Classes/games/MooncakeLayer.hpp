#pragma once
// The word-cake game: a boy carrying five gifts walks along a street past five animals, each
// behind a gate. At each animal the player completes words (a word of two or three pieces on
// boards with one piece missing; three options rise, one shows the missing piece) against a
// time bar. Enough right answers open the gate: the boy hands over the gift and a win overlay
// shows the animal happy. When the bar runs out, the end board drops in (the animals served so
// far happy, the others crying) with retry and back; after the fifth animal it shows everybody
// happy and the game goes back to the game menu by itself.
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
// walk the bobbing phase of each gift on the boy, in child order; per word the word group and
// its blank board; per question the first wrong option, the slot of the right one and the
// second wrong option.
#include <array>
#include <vector>

#include "TzBaseScene.hpp"
#include "engine/resources/Animation.hpp"
#include "engine/widgets/ProgressTimer.hpp"

class MooncakeLayer : public Screen<MooncakeLayer, TzBaseScene> {
  public:
    using Sprites = std::vector<eng::Ptr<eng::Sprite>>;

    static constexpr int kAnimals = 5;
    static constexpr int kPieces = 19;
    static constexpr int kFirstBoardTag = 101;   // board N: 100 + N
    static constexpr int kFirstOptionTag = 201;  // option N: 200 + N
    static constexpr int kFirstGroundAnimalTag = 11;
    static constexpr int kFirstBoardGiftTag = 501;
    static constexpr int kFirstBoardAnimalTag = 601;
    static constexpr int kBloodBarTag = 888;
    static constexpr int kStickerTag = 999;
    static constexpr int kPieceTag = 1;       // a board's piece picture
    static constexpr int kCakeSignTag = 1;    // on the count-down cake
    static constexpr int kCakeNumberTag = 2;  // on the cake's sign
    // Sees every touch before the frame's buttons (menus at -128) do.
    static constexpr int kTouchPriority = -2147483647;
    // Right answers counted over the game at which each animal's quiz is complete.
    static constexpr std::array<int, kAnimals> kThresholds{2, 6, 12, 20, 30};

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(const eng::Touch& touch) override;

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

    // A board's piece picture (its child tag 1); null when the board is missing.
    static eng::Node* pieceOf(eng::Node* board);
    // The word sound of a board tag (101-119); null for any other tag.
    static const char* wordSoundOf(int boardTag);
    // The time the bar of the animal now visited allows.
    eng::Seconds timeAllowed() const;
    // The x offset of the end board's contents: half the visible width less 503.
    float boardOffset() const;
    // The street: every strip, gate and ground animal (they move together).
    void moveStreet(eng::Seconds d, eng::Point by);

    Sprites optionArray;
    Sprites backArray;
    Sprites groundArray;
    Sprites gameThingArray;
    std::vector<Sprites> wordzuArray;
    Sprites currentWordArray;
    Sprites failSpriteArray;
    eng::Sprite* manSprite = nullptr;
    eng::Sprite* cakeSprite = nullptr;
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
    int animalIndex = 0;
    int blankTag = 0;
    int rightCount = 0;
    bool answerOpen = false;
    bool answerAllowed = true;
    bool failOpen = false;
    int bloodRunning = 0;
    bool firstRound = true;
    // The game menu has been asked for (back button, or the end after the fifth animal): a
    // second request during the change does nothing.
    bool leaving = false;

  private:
    // The frame's panel allowed again (the game's own phases forbid it by clearing stopOpen).
    // While the panel is opening, up or closing the frame's state stands: opening it twice
    // would drop its pieces twice.
    void allowPanel();
    // The time bar (tag 888, z 100) over `picture`, a bar growing from `midpoint` along x; it
    // becomes bloodBar. Null when the picture is missing.
    eng::ProgressTimer* addBloodBar(const eng::Ptr<eng::Sprite>& picture, eng::Point midpoint, eng::Point at);
    // The sticker burst at `at` (tag 999, z 101), gone when it has finished.
    void addSticker(eng::Point at);
    // A fresh batch of words: the boards and options of the old one removed, new ones built.
    void freshWords();
    // Shows an atlas frame on a sprite.
    static void showFrame(eng::Sprite* sprite, const std::string& frame);
    // Stops the boy: his walk, his gifts' bobbing (each back at its place, upright); he stands.
    void stopBoy();
    void leaveForMenu();
    eng::Sprite* boardAnimal(int k) const;
};
