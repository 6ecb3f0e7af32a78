#pragma once
// Story page 10: five burgers that bounce when touched (one gate for all five), and a cat with
// its board, its tongue and a star that fade in late in the narration; touching the cat makes
// it lick with one of two cat sounds picked at random. The text picture and two word pictures.
#include <vector>

#include "TzStoyBaseScene.hpp"

class YStoy_ten : public Screen<YStoy_ten, TzStoyBaseScene> {
  public:
    YStoy_ten() : Screen(10) {}
    enum Tag {
        kCatTag = 1,
        kBoardTag = 2,
        kStarTag = 3,
        kFirstBurgerTag = 4,  // burgers 1-5: tags 4-8
        kTongueTag = 12,
        kTextTag = 50,
        kFirstWordTag = 51,  // words 1-2: tags 51-52
    };
    static constexpr int kBurgers = 5;

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p10-1.mp3"); }
    void playVoice1() { playSound("p10-2.mp3"); }
    void showCat();
    void sheAction();
    void playAudio1();
    void playAudio2() { playSound("p10-hanbao.mp3"); }
    void openCatClick() { catClickOpen = true; }
    void openBaoClick() { baoClickOpen = true; }
    void openWordTouch1() { wordTouch1 = true; }
    void openWordTouch2() { wordTouch2 = true; }

    std::vector<eng::Sprite*> burgers;
    eng::Sprite* tongue = nullptr;

  private:
    bool catClickOpen = true;
    bool baoClickOpen = true;
    bool wordTouch1 = true, wordTouch2 = true;

    void catTouched();
    // Burger i of the list (0-4) behind the one gate all five share.
    Rule burgerRule(size_t i);
    // showCat has started the star's appearance.
    bool starAppearing_ = false;
};
