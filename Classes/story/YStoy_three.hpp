#pragma once
// Story page 3: a mouse that rises and eats, cheese, three pairs of nuts, a hanging lamp that
// swings, a small figure that jumps in, the text picture and three word pictures.
#include "TzStoyBaseScene.hpp"

class YStoy_three : public Screen<YStoy_three, TzStoyBaseScene> {
  public:
    YStoy_three() : Screen(3) {}
    enum Tag {
        kCheese1Tag = 1,
        kCheese2Tag = 2,
        kLampTag = 3,
        kFigureTag = 4,
        kMouseTag = 5,
        kFirstNutTag = 20
    };

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVioce() { narrate("p3.mp3"); }
    void runRiseJump(eng::Node* figure);
    void playRiseAction();
    void cheeseAction();
    void dengAction();
    void nutClickAction();
    void initWord();
    void openRiseTouch() { riseTouch = true; }
    void openNutTouch() { nutTouch = true; }
    void openDengTouch() { dengTouch = true; }
    void openCheeseTouch() { cheeseTouch = true; }
    void openWord1Touch() { wordTouch1 = true; }
    void openWord2Touch() { wordTouch2 = true; }
    void openWord3Touch() { wordTouch3 = true; }
    void playAudio1() { playSound("p3-mouseeat.mp3"); }
    void playAudio2() { playSound("p3-light.mp3"); }
    void playAudio3() { playSound("p3-chijianguo.mp3"); }

    eng::Sprite* mouseSprite = nullptr;
    eng::Sprite* word1Sprite = nullptr;
    eng::Sprite* word2Sprite = nullptr;
    eng::Sprite* word3Sprite = nullptr;

  private:
    bool riseTouch = false;
    bool nutTouch = true;
    bool dengTouch = true;
    bool cheeseTouch = true;
    bool wordTouch1 = true;
    bool wordTouch2 = true;
    bool wordTouch3 = true;
};
