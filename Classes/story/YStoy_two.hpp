#pragma once
// Story page 2: a house with a short animation, a person arriving at it, a flash over the
// house, two sweets that sparkle when touched, and the text picture. Starts the story's music.
#include "TzStoyBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class YStoy_two : public Screen<YStoy_two, TzStoyBaseScene> {
  public:
    YStoy_two() : Screen(2) {}
    enum Tag { kSweet1Tag = 10, kSweet2Tag = 11, kFlashTag = 12 };
    static constexpr int kSparkleZ = 100;

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;

    void playVoice() { narrate("p2.mp3"); }
    // The bell sound plays first, then the door: the names of the two methods are crossed.
    void playDoor() { playSound("p2-ring.mp3"); }
    void playRing() { playSound("p2-door.mp3"); }
    void playMouse() { playSound("p2-mouse.mp3"); }
    void postAction();

    eng::Sprite* person = nullptr;
    eng::Sprite* houseSprite = nullptr;
    eng::Sprite* flashSprite = nullptr;
    eng::Ptr<eng::Animation> personAnimation;
    eng::Ptr<eng::Animation> houseAnimation;

  private:
    void sparkle(int sweetTag);
};
