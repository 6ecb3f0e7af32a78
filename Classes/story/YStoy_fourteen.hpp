#pragma once
// Story page 14, driven by time alone: an animal laughs at 10 s, an upper group (a panel, a
// cayman and a first lion) fades in at 11 s, a lower group (a panel and a second lion) at 13 s,
// and from then on every 4 s one of the three characters plays its animation, in a fixed turn.
#include "TzStoyBaseScene.hpp"
#include "engine/resources/Animation.hpp"

class YStoy_fourteen : public Screen<YStoy_fourteen, TzStoyBaseScene> {
  public:
    YStoy_fourteen() : Screen(14) {}
    enum Tag {
        kUpperPanelTag = 10,
        kLowerPanelTag = 11,
        kTextTag = 50,
        kLaughingTag = 51,
        kLaughTag = 52,
    };
    static constexpr eng::Seconds kUpperAt{11};
    static constexpr eng::Seconds kLowerAt{13};
    static constexpr eng::Seconds kTurnEvery{4};

    bool init() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    void update(eng::Seconds dt) override;

    void playVoice() { narrate("p14-1.mp3"); }
    void playVoice1() { playSound("p14-2.mp3"); }
    // The animal laughs.
    void theAction();

    eng::Sprite* cayman = nullptr;
    eng::Sprite* lion1 = nullptr;
    eng::Sprite* lion2 = nullptr;
    eng::Ptr<eng::Animation> caymanAnimation;
    eng::Ptr<eng::Animation> lion1Animation;
    eng::Ptr<eng::Animation> lion2Animation;

  private:
    bool upperPending = true;
    Stopwatch upperTime;
    bool lowerPending = true;
    Stopwatch lowerTime;
    bool turnsRunning = false;
    Stopwatch turnTime;
    int turn = 0;

    // The character whose turn it is animates; the turn passes on.
    void takeTurn();
};
