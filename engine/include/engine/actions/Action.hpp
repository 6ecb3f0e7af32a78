#pragma once
// Timed actions. An action advances by the dt it is given and hands back the part it did
// not use, so a sequence carries the leftover into its next step and long chains do not
// drift: sequence(delay 0.3 s, call-back) fires on the frame where 0.3 s is reached.
// Start values (a scale-to's start scale, say) are read at the action's first step.
#include <functional>
#include <vector>

#include "engine/base/EngineKey.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"

namespace eng {

class Node;
class Animation;

class Action : public Ref {
  public:
    // Advances by dt; returns the leftover (> 0 only when it finished within dt).
    // A done action does nothing and hands the whole dt back.
    Seconds step(Seconds dt);
    // Makes the action start afresh on its next step (repeats use this).
    virtual void restart();
    // Marks the action stopped: it never runs again and counts as done. Stopped from
    // inside its own step (a call-back of it), it still runs the instant actions due in
    // that step, but starts nothing that takes time.
    void stop() { stopped_ = true; }
    // Done when finished or stopped.
    bool isDone() const { return stopped_ || finished_; }
    bool isStopped() const { return stopped_; }
    virtual bool isInstant() const { return false; }
    // Total length; repeat-forever answers infinity.
    virtual Seconds duration() const = 0;

    Node* target() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    // The engine's own: the container an action runs in (sequence, spawn, repeat, ease).
    void setParent(Action* parent, EngineKey) { parent_ = parent; }
    // The scheduler's: prepares a fresh run and counts it, so that a record of an earlier
    // run of the same action can tell it is stale.
    void beginRun(EngineKey) {
        ++runId_;
        stopped_ = false;
        restart();
    }
    unsigned runId(EngineKey) const { return runId_; }
    // True while the action is inside its own step().
    bool isStepping() const { return stepping_; }

  protected:
    // First step: read start values from target().
    virtual void begin() {}
    // Advance by dt after begin(); return the leftover and set finished when done.
    virtual Seconds advance(Seconds dt) = 0;
    void markFinished() { finished_ = true; }
    // This action or one of its containers was stopped.
    bool isHalted() const;

  private:
    Node* target_ = nullptr;
    Action* parent_ = nullptr;
    int tag_ = -1;
    unsigned runId_ = 0;
    bool started_ = false, finished_ = false, stopped_ = false, stepping_ = false;
};

// An action that only does something at one instant (show, hide, call-back).
class InstantAction : public Action {
  public:
    bool isInstant() const override { return true; }
    Seconds duration() const override { return Seconds{0}; }

  protected:
    virtual void perform() = 0;
    Seconds advance(Seconds dt) override;
};

// An action over a fixed duration described by update(t) with t in [0, 1].
class Tween : public Action {
  public:
    explicit Tween(Seconds d) : duration_(d < Seconds{0} ? Seconds{0} : d) {}
    Seconds duration() const override { return duration_; }
    void restart() override;
    // Time run since the start (capped at the duration).
    Seconds elapsed() const { return elapsed_ < duration_ ? elapsed_ : duration_; }
    // Applies the state at normalised time t (eases call it with eased t).
    virtual void update(float t) = 0;
    // The engine's own: lets an ease start its inner tween.
    void beginOn(Node* target, EngineKey) {
        setTarget(target);
        begin();
    }

  protected:
    Seconds advance(Seconds dt) override;

  private:
    Seconds duration_;
    Seconds elapsed_{0};
};

// --- factories: one function per action, returning an owned pointer ---------------
Ptr<Tween> delay(Seconds d);
Ptr<Tween> scaleTo(Seconds d, float s);
Ptr<Tween> scaleTo(Seconds d, float sx, float sy);
Ptr<Tween> scaleBy(Seconds d, float s);
Ptr<Tween> scaleBy(Seconds d, float sx, float sy);
// Moves compose: each step adds its change since its own previous step, so concurrent
// moves add up, and a move alone lands exactly on its target.
Ptr<Tween> moveTo(Seconds d, Point p);
Ptr<Tween> moveBy(Seconds d, Point delta);
Ptr<Tween> jumpTo(Seconds d, Point p, float height, unsigned jumps);
Ptr<Tween> jumpBy(Seconds d, Point delta, float height, unsigned jumps);
Ptr<Tween> bezierTo(Seconds d, Point control1, Point control2, Point end);
Ptr<Tween> bezierBy(Seconds d, Point control1, Point control2, Point end);
Ptr<Tween> rotateTo(Seconds d, float degrees);
Ptr<Tween> rotateBy(Seconds d, float degrees);
// Fades go from the current opacity to 255 / 0 / the given value.
Ptr<Tween> fadeIn(Seconds d);
Ptr<Tween> fadeOut(Seconds d);
Ptr<Tween> fadeTo(Seconds d, int opacity);
// Shows the frames of an animation, each for its delay; leaves the last frame shown
// unless the animation asks to restore the original frame.
Ptr<Tween> animate(const Ptr<Animation>& animation);

Ptr<Action> show();
Ptr<Action> hide();
Ptr<Action> callFunc(std::function<void()> fn);
Ptr<Action> callFuncN(std::function<void(Node*)> fn);

// Runs the actions one after another; instant ones run in the same step as the one before.
Ptr<Action> sequence(std::vector<Ptr<Action>> actions);
// Runs the actions together; instant children run before interval children read their start values.
Ptr<Action> spawn(std::vector<Ptr<Action>> actions);
// times may be up to 2^32 - 1, which behaves as endless.
Ptr<Action> repeat(const Ptr<Action>& action, unsigned times);
Ptr<Action> repeatForever(const Ptr<Action>& action);

enum class Ease { BounceOut, SineIn, SineOut, SineInOut, Linear };
// The easing curves as pure functions of normalised time, exact at 0 and 1.
float easeValue(Ease curve, float t);
Ptr<Tween> ease(Ease curve, const Ptr<Tween>& inner);

// Variadic conveniences: sequence(a, b, c).
template <class... A>
Ptr<Action> sequence(const Ptr<A>&... actions) {
    return sequence(std::vector<Ptr<Action>>{Ptr<Action>(actions)...});
}
template <class... A>
Ptr<Action> spawn(const Ptr<A>&... actions) {
    return spawn(std::vector<Ptr<Action>>{Ptr<Action>(actions)...});
}

}  // namespace eng
