#pragma once
// Story page 1, the title page: a title picture that glides away to a road scene, a postman's
// car, and an endless landscape of three strips that every swipe speeds up.
#include "TzStoyBaseScene.hpp"

class YStoy_one : public Screen<YStoy_one, TzStoyBaseScene> {
  public:
    YStoy_one() : Screen(1) {}
    static constexpr int kTitleTag = 20;
    static constexpr int kHandTag = 99;
    static constexpr int kSpeedLimit = 1100;

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void onTouchEnded(const eng::Touch& touch) override;
    void update(eng::Seconds frame) override;

    void playTitleEfc() { playSound("title.mp3"); }
    void playVice() { narrate("p1.mp3"); }
    void openTouch();
    void openWordTouch();
    void postManAction();
    void postManMeetStone();
    void playDianbo() { playSound("p1-dianbo.mp3"); }
    void bgAddSomething();

    // The speed a swipe of `distance` design units adds (before the limit).
    static int swipeBoost(float distance);

    eng::Sprite* stripA = nullptr;
    eng::Sprite* stripB = nullptr;
    eng::Sprite* stripC = nullptr;
    eng::Sprite* postMan = nullptr;
    eng::Sprite* word1Sprite = nullptr;

  private:
    int speed = 0;
    int motoEffectId = -1;
    bool motoReady = true;
    Stopwatch fastTime;  // counted while the speed is above 100
    bool swipeOpen = false;
    bool wordTouch1 = true;
    float touchStartX = 0;

    // The four roadside pictures of the title picture, on `parent`.
    void addRoadside(eng::Node* parent);
};
