#pragma once
// Story page 12: a 17.5 s opening scene that plays by itself (an animal's animation, a roller
// turning, a hill swelling twice, a puff rising twice), then each touch on the animal replays a
// short version of it with a panting sound, the hill growing a step with every touch and
// dropping back on the fifth.
#include <array>

#include "TzStoyBaseScene.hpp"

class YStoy_twelve : public Screen<YStoy_twelve, TzStoyBaseScene> {
  public:
    YStoy_twelve() : Screen(12) {}
    enum Tag {
        kHillTag = 2,
        kRollerTag = 3,
        kPuffTag = 4,
        kAnimalTag = 5,
        kTextTag = 50,
    };
    // The hill's size after a touch, by the touch count that touch left (0-4).
    static constexpr std::array<float, 5> kHillSizes{1.034f, 1.08f, 1.11f, 1.17f, 1.23f};
    static constexpr int kTouchesPerRound = 5;
    static constexpr eng::Point kPuffStart{492, 574};
    static constexpr eng::Point kPuffEnd{562, 535};

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p12.mp3"); }
    void eyuAction();
    void daqiuAction();
    void chuqiAction();
    void playAudio();
    void openTouch() { touchOpen = true; }

    eng::Sprite* animal = nullptr;
    eng::Sprite* roller = nullptr;

  private:
    bool touchOpen = false;
    int touchCount = 0;
    bool touched = false;

    void animalTouched();
    void puffAction();
};
