#pragma once
#include "engine/input/Touch.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

// A full-window node that can receive touches and the back key. Touch handling, once
// enabled, is registered while the layer is on the stage; registerWithTouchDispatcher()
// decides how (by default a targeted handler at priority 0 that does not swallow).
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Ptr<Layer> create();
    Layer();
    ~Layer() override;
    // The set-up step; screens override it and call the base first. Answers false on failure.
    virtual bool init();

    bool isTouchEnabled() const { return touchEnabled_; }
    // Switching off drops the touches this layer claimed: no moved or ended follows.
    void setTouchEnabled(bool enabled);
    virtual void registerWithTouchDispatcher();

    bool isKeypadEnabled() const { return keypadEnabled_; }
    void setKeypadEnabled(bool enabled);
    void keyBackClicked() override {}

    bool onTouchBegan(const Touch& touch) override { return false; }

    void onEnter() override;
    void onExit() override;

private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

}  // namespace eng
