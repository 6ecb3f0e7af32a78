#pragma once
// Story page 4: a rabbit that jumps out of its box and up into the sky (the whole page moves
// down to follow it), five radishes to pull into a cart, a bird crossing the sky, the text
// picture and three word pictures.
#include "TzStoyBaseScene.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

class YStoy_four : public Screen<YStoy_four, TzStoyBaseScene> {
  public:
    YStoy_four() : Screen(4) {}
    enum Tag {
        kBackgroundTag = 2,
        kBirdTag = 3,
        kBoxTag = 4,
        kFirstRadishTag = 5,  // radishes 1-5: tags 5-9
        kRabbitTag = 12,
        kTextTag = 13,
        kFirstWordTag = 14,  // words 1-3: tags 14-16
    };
    static constexpr eng::Seconds kFirstJumpAt{6.5};
    static constexpr eng::Seconds kPullOpenAt{18.5};
    static constexpr float kBirdStep = 1.8f;

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void update(eng::Seconds frame) override;

    void playVoice() { narrate("p4.mp3"); }
    void jump();
    void openWordTouch1() { wordTouch1 = true; }
    void openWordTouch2() { wordTouch2 = true; }
    void openWordTouch3() { wordTouch3 = true; }
    void playAudio1() { playSound("p4-jump.mp3"); }
    void playAudio2() { playSound("p4-rabbit.mp3"); }
    void playAudio3() { playSound("p4-baluobo.mp3"); }

    eng::Ptr<eng::Animation> jumpAnimation;
    eng::Ptr<eng::Animation> landAnimation;
    eng::Ptr<eng::Action> jumpSequence;

  private:
    bool jumpPending = true;
    Stopwatch jumpWait;
    bool pullCounting = true;
    Stopwatch pullWait;
    bool pullTouch1 = false, pullTouch2 = false, pullTouch3 = false, pullTouch4 = false, pullTouch5 = false;
    eng::Point birdPos{0, 700};
    bool birdRight = true;
    bool wordTouch1 = true, wordTouch2 = true, wordTouch3 = true;

    // Radish i (1-5) pops out of the ground and flies into the cart.
    void pull(int radish, eng::Point start, eng::Point end);
    // Radish i's touch rule, behind its own gate: it flies from `start` to `end` in the cart.
    Rule pullRule(int radish, bool* gate, eng::Point start, eng::Point end);
    void rabbitTouched();
};
