#pragma once
// A bare game on the frame, for the frame's and the dialog's tests: it counts its frames and
// touches, and says when the frame took its touch away.
#include "ScreenRegistry.hpp"
#include "TzBaseScene.hpp"

class FrameProbe : public Screen<FrameProbe, TzBaseScene> {
  public:
    bool init() override {
        if (!TzBaseScene::init()) return false;
        setTouchEnabled(true);
        scheduleUpdate();
        return true;
    }
    void update(eng::Seconds) override { ++updates; }
    bool onTouchBegan(const eng::Touch&) override {
        ++began;
        holding = true;
        return true;
    }
    void onTouchEnded(const eng::Touch&) override {
        ++ended;
        holding = false;
    }
    void touchTakenAway() override {
        ++takenAway;
        holding = false;
    }

    int updates = 0, began = 0, ended = 0, takenAway = 0;
    bool holding = false;
};

// Registers the probe for a test's duration.
struct FrameProbeScreen {
    ScreenRegistry::Override entry{FrameProbe::className(), [] { return FrameProbe::scene(); }};
};
