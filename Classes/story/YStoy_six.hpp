#pragma once
// Story page 6: Nelo's hand waving once, a person whose animation plays with a sound (twice
// with four sounds when it comes on its own, once with two when touched), a windmill that
// spins, the text picture and two word pictures.
#include "TzStoyBaseScene.hpp"

class YStoy_six : public Screen<YStoy_six, TzStoyBaseScene> {
  public:
    YStoy_six() : Screen(6) {}
    enum Tag {
        kHandTag = 5,
        kPeopleTag = 10,
        kWindmillTag = 49,
        kTextTag = 50,
        kFirstWordTag = 51,  // words 1-2: tags 51-52
    };

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p6-1.mp3"); }
    void playVoice1() { playSound("p6-2.mp3"); }
    void neloHand();
    void postWaitAction();
    void peopleAction();
    void openClick() { clickOpen = true; }
    void openWordTouch1() { wordTouch1 = true; }
    void openWordTouch2() { wordTouch2 = true; }
    void windAction();
    void playAudio1() { playSound("p6-fengche.mp3"); }
    void playAudio2() { playSound("p6-fanliwu.mp3"); }

    eng::Sprite* people = nullptr;

  private:
    bool clickOpen = true;
    bool wordTouch1 = true, wordTouch2 = true;
};
