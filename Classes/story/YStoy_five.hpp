#pragma once
// Story page 5: an elephant beside a cake it eats when the cake is touched, a bee that patrols
// near the ground and flies off when touched, two smoke puffs that rise at the top left, the
// text picture and three word pictures.
#include "TzStoyBaseScene.hpp"

class YStoy_five : public Screen<YStoy_five, TzStoyBaseScene> {
  public:
    YStoy_five() : Screen(5) {}
    enum Tag {
        kBoardTag = 2,
        kCakeTag = 3,
        kLowerPuffTag = 4,
        kUpperPuffTag = 40,
        kTextTag = 50,
        kFirstWordTag = 51,  // words 1-3: tags 51-53
        kBeeTag = 60,
    };
    static constexpr eng::Point kCakeHome{618, 558};
    static constexpr eng::Point kBeeHome{833, 137};
    static constexpr eng::Point kBeeAway{1124, 137};
    static constexpr eng::Seconds kBeeAwayFor{4};

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void update(eng::Seconds dt) override;

    void playVoice() { narrate("p5.mp3"); }
    void openTouch() { touchOpen = true; }
    void openWordTouch1() { wordTouch1 = true; }
    void openWordTouch2() { wordTouch2 = true; }
    void openWordTouch3() { wordTouch3 = true; }
    void bingAction();
    void elephentAction();
    void resetCake();
    void yanAction();
    void resetYan();
    void beeGoAction();
    void beeComeAction();
    void beeRepeat(eng::Node* bee);
    void beeSetRight(eng::Node* bee);
    void beeSetLight(eng::Node* bee);
    void playAudio1() { playSound("p5-bee.mp3"); }
    void playAudio2() { playSound("p5-down.mp3"); }
    void playAudio3() { playSound("p5-elephant.mp3"); }
    void playAudio4() { playSound("p5-maoyan.mp3"); }

    eng::Sprite* elephant = nullptr;

  private:
    bool touchOpen = true;
    bool beeAway = false;
    Stopwatch beeAwayTime;
    bool wordTouch1 = true, wordTouch2 = true, wordTouch3 = true;
    bool cakeReady = false;

    void feedCake();
    // The bee's endless walk: 6 s to the right, 6 s back, facing the way it goes.
    void patrol(eng::Node* bee);
};
