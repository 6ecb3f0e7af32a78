#pragma once
// Story page 13: a patch of mist and an animal beside it. Touching the mist wipes it away; then
// the animal breathes (a short animation, a breath cloud with its sound) and the mist forms
// again. At 14 s the animal breathes once by itself. The page starts the story's fourth track.
#include "TzStoyBaseScene.hpp"

class YStoy_thirteen : public Screen<YStoy_thirteen, TzStoyBaseScene> {
  public:
    YStoy_thirteen() : Screen(13) {}
    enum Tag {
        kBreathTag = 2,
        kMistTag = 3,
        kTextTag = 50,
    };
    static constexpr int kMusicCode = 780;
    static constexpr eng::Seconds kTimedBreathAt{14};

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p13.mp3"); }
    // The animal's short animation, then qiAction.
    void eyuAction();
    // The breath cloud and its sound; waterAction 0.4 s later.
    void qiAction();
    // The mist forms again, then openClick.
    void waterAction();
    void openClick() { clickOpen = true; }

    eng::Sprite* mist = nullptr;
    eng::Sprite* breath = nullptr;
    eng::Sprite* animal = nullptr;

  private:
    bool clickOpen = true;
};
