#pragma once
#include "engine/input/Touch.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

// A full-window node that can receive touches and the back key. It is sized to the
// window (the director's visible size), its anchor is the centre but does not move it
// (position = bottom left). Touch handling, once enabled, is registered while the layer
// is on the stage; registerWithTouchDispatcher() decides how (by default a targeted
// handler at priority 0 that does not swallow). The back key, once enabled, is delivered
// while the layer is on the stage. Per-frame logic: scheduleUpdate() and update(dt).
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
  public:
    static Ptr<Layer> create();
    Layer();
    ~Layer() override;
    // The set-up step; screens override it and call the base first. Answers false on failure.
    virtual bool init();

    bool isTouchEnabled() const { return touchEnabled_; }
    // Switching off drops the touch this layer claimed: no moved or ended follows.
    // Switching on again registers anew (after the handlers of equal priority).
    void setTouchEnabled(bool enabled);
    // Registers this layer with the engine's touch dispatcher; overrides pick the
    // priority and swallow flag: Engine::current().touch().addTargetedDelegate(this, p, s).
    virtual void registerWithTouchDispatcher();

    bool isKeypadEnabled() const { return keypadEnabled_; }
    void setKeypadEnabled(bool enabled);
    void keyBackClicked() override {}

    bool onTouchBegan(const Touch& touch) override { return false; }

    // Overrides must call these.
    void onEnter() override;
    void onExit() override;

  private:
    void unregisterTouch();
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

}  // namespace eng
