/*
 * Runs timed and instant changes on scene nodes, from single property tweens up to nested
 * sequences, groups, repeats and eased tweens. A caller hands step() a slice of time; after a
 * start or restart it first calls begin(), then advance(), which returns the time it did not use.
 * Containers pass that leftover on to the next child or cycle, so a chain keeps exact time. Tweens
 * turn elapsed time into a fraction t, and update(t) writes the result to the node. Containers
 * also set themselves as parent of their children, which lets a stop higher up reach them through
 * isHalted().
 */
#include "engine/actions/Action.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/EngineAccess.hpp"
#include "engine/resources/Animation.hpp"
#include "engine/scene/Node.hpp"
#include "engine/scene/Sprite.hpp"

namespace eng {

// --- the stepping rule ----------------------------------------------------------------

Seconds Action::step(Seconds dt) {
    // A finished action uses no time and hands the whole slice back, so a container can step it
    // again without running it twice.
    if (isDone()) return dt;
    stepping_ = true;
    if (!started_) {
        started_ = true;
        // Start values are read on the first step and not at construction; in a sequence the
        // second child thus sees the state the first one left behind.
        begin();
    }
    const Seconds left = advance(dt);
    stepping_ = false;
    return left;
}

// Makes the next step() call begin() again, which reads fresh start values. stopped_ is not
// touched, so a halted action stays halted.
void Action::restart() {
    started_ = false;
    finished_ = false;
}

// Walks up the parents, so a child deep inside nested containers counts as halted as soon as one
// of them was stopped.
bool Action::isHalted() const {
    for (const Action* a = this; a; a = a->parent_)
        if (a->stopped_) return true;
    return false;
}

// An instant takes no time: the full dt goes back for the next action in the chain.
Seconds InstantAction::advance(Seconds dt) {
    perform();
    markFinished();
    return dt;
}

void Tween::restart() {
    Action::restart();
    // Without this reset a repeated tween would start its next cycle already at its end.
    elapsed_ = Seconds{0};
}

Seconds Tween::advance(Seconds dt) {
    elapsed_ += dt;
    // The epsilon lets a sum of rounded steps that lands a hair short still count as finished. A
    // zero duration also ends here, before the division below.
    if (elapsed_.count() + kTimeEpsilon >= duration_.count()) {
        update(1.0f);
        markFinished();
        // With a duration of 1.0, 0.9 elapsed and a step of 0.25, the sum is 1.15 and 0.15 goes
        // back. The max keeps an end reached through the epsilon from returning negative time.
        return std::max(Seconds{0}, elapsed_ - duration_);
    }
    update(float(elapsed_ / duration_));
    return Seconds{0};
}

namespace {

struct Vec2d {
    double x = 0, y = 0;
};

// --- property tweens ----------------------------------------------------------------

class Delay final : public Tween {
  public:
    using Tween::Tween;
    void update(float) override {}
};

class ScaleTween final : public Tween {
  public:
    // By: the end is the start times (sx, sy); to: the end is (sx, sy).
    ScaleTween(Seconds d, float sx, float sy, bool by) : Tween(d), sx_(sx), sy_(sy), by_(by) {}
    void begin() override {
        x0_ = target()->scaleX();
        y0_ = target()->scaleY();
        // The by-form multiplies the scale found at the start: from 2 with a factor of 1.5 the end
        // is 3. The to-form would end at 1.5.
        x1_ = by_ ? x0_ * sx_ : sx_;
        y1_ = by_ ? y0_ * sy_ : sy_;
    }
    void update(float t) override {
        // std::lerp gives its end value exactly at t = 1, so no rounding error stays on the node.
        target()->setScaleX(std::lerp(x0_, x1_, t));
        target()->setScaleY(std::lerp(y0_, y1_, t));
    }

  private:
    float sx_, sy_;
    bool by_;
    float x0_ = 1, y0_ = 1, x1_ = 1, y1_ = 1;
};

class RotateTo final : public Tween {
  public:
    RotateTo(Seconds d, float degrees) : Tween(d), end_(degrees) {}
    void begin() override {
        // The shorter way round; the end value is the one asked for.
        start_ = std::fmod(double(target()->rotation()), 360.0);
        double diff = std::fmod(double(end_) - start_, 360.0);
        // From 350 to 10 the difference is -340; adding 360 makes it 20, so the node turns on
        // towards 370 instead of nearly all the way back.
        if (diff > 180) diff -= 360;
        if (diff < -180) diff += 360;
        diff_ = diff;
    }
    // The last step writes end_ itself, so after the turn from 350 the node reads 10 and not 370.
    void update(float t) override { target()->setRotation(t >= 1.0f ? end_ : float(start_ + diff_ * t)); }

  private:
    float end_;
    double start_ = 0, diff_ = 0;
};

// Rotate-by composes like the moves: each step adds its own change, so spins started while
// another runs add to it, and a spin alone ends exactly at start + angle.
class RotateBy final : public Tween {
  public:
    RotateBy(Seconds d, float degrees) : Tween(d), angle_(degrees) {}
    void begin() override {
        base_ = target()->rotation();
        last_ = target()->rotation();
    }
    void update(float t) override {
        // Example: start 0, angle 90, t = 0.5 sets 45. If another action then adds 5, the node
        // reads 50, base_ becomes 5, and t = 1 ends at 95.
        base_ += double(target()->rotation()) - double(last_);  // what others did since
        last_ = float(base_ + double(angle_) * t);
        target()->setRotation(last_);
    }

  private:
    float angle_;
    double base_ = 0;
    float last_ = 0;
};

class FadeTween final : public Tween {
  public:
    // Clamping here keeps the interpolated values in 0..255 too, provided the start is in that
    // range.
    FadeTween(Seconds d, int opacity) : Tween(d), end_(std::clamp(opacity, 0, 255)) {}
    void begin() override { start_ = target()->opacity(); }
    void update(float t) override {
        // Rounds to the nearest value instead of cutting off: from 255 to 0, t = 0.5 gives 127.5
        // and sets 128.
        target()->setOpacity(int(std::lround(std::lerp(float(start_), float(end_), t))));
    }

  private:
    int end_, start_ = 255;
};

// --- moves --------------------------------------------------------------------------

// A move knows its offset from the start at each t (exactly its total at t = 1) and adds to
// the node the change since its own previous step.
class Move : public Tween {
  public:
    using Tween::Tween;
    void begin() override {
        // Offsets count from the start of the current run. If the last run's total stayed here,
        // the first step of a repeat would pull the node back by it.
        applied_ = {};
        resolve(target()->position());
    }
    void update(float t) override {
        const Vec2d o = offsetAt(t >= 1.0f ? 1.0 : double(t));
        // For a move by 100, going from t = 0.25 to 0.5 adds 50 - 25 = 25. Since only the
        // difference is added, several moves can run on one node and their paths sum.
        target()->movePositionBy(o.x - applied_.x, o.y - applied_.y);
        applied_ = o;
    }

  protected:
    // The move-to forms turn their absolute points into offsets from the start here.
    virtual void resolve(Point start) {}
    virtual Vec2d offsetAt(double t) const = 0;

  private:
    Vec2d applied_;
};

class MoveBy final : public Move {
  public:
    MoveBy(Seconds d, Point p, bool absolute) : Move(d), p_(p), absolute_(absolute), delta_{p.x, p.y} {}

  protected:
    void resolve(Point start) override {
        // The offset is fixed once per run: from x = 100 to 300 it is 200. Another move running
        // meanwhile therefore shifts the point where this one ends.
        if (absolute_) delta_ = {double(p_.x) - start.x, double(p_.y) - start.y};
    }
    Vec2d offsetAt(double t) const override { return {delta_.x * t, delta_.y * t}; }

  private:
    Point p_;
    bool absolute_;
    Vec2d delta_;
};

class JumpBy final : public Move {
  public:
    JumpBy(Seconds d, Point p, float height, unsigned jumps, bool absolute)
        : Move(d), p_(p), height_(height), jumps_(jumps), absolute_(absolute), delta_{p.x, p.y} {}

  protected:
    void resolve(Point start) override {
        if (absolute_) delta_ = {double(p_.x) - start.x, double(p_.y) - start.y};
    }
    Vec2d offsetAt(double t) const override {
        // Each hop is a parabola of the given height; at t = 1 every hop is over.
        const double frac = std::fmod(t * jumps_, 1.0);
        // With 2 jumps and height 40, t = 0.25 gives frac 0.5 and a hop of 40, the top. At t = 0.5
        // frac wraps to 0 and the node is back on the straight line.
        const double hop = t >= 1.0 ? 0.0 : double(height_) * 4.0 * frac * (1.0 - frac);
        return {delta_.x * t, delta_.y * t + hop};
    }

  private:
    Point p_;
    float height_;
    unsigned jumps_;
    bool absolute_;
    Vec2d delta_;
};

class BezierBy final : public Move {
  public:
    BezierBy(Seconds d, Point c1, Point c2, Point end, bool absolute)
        : Move(d), c1_(c1), c2_(c2), end_(end), absolute_(absolute) {}

  protected:
    void resolve(Point start) override {
        const Point origin = absolute_ ? start : Point{};
        r1_ = {double(c1_.x) - origin.x, double(c1_.y) - origin.y};
        r2_ = {double(c2_.x) - origin.x, double(c2_.y) - origin.y};
        re_ = {double(end_.x) - origin.x, double(end_.y) - origin.y};
    }
    Vec2d offsetAt(double t) const override {
        const double u = 1.0 - t;
        // Weights of a cubic Bezier curve. The start point's weight is left out because its offset
        // is zero; at t = 1 only k3 = 1 remains, so the move ends exactly on re_.
        const double k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
        return {k1 * r1_.x + k2 * r2_.x + k3 * re_.x, k1 * r1_.y + k2 * r2_.y + k3 * re_.y};
    }

  private:
    Point c1_, c2_, end_;
    bool absolute_;
    Vec2d r1_, r2_, re_;
};

// --- frames -------------------------------------------------------------------------

class Animate final : public Tween {
  public:
    // A null animation gets a zero duration, so it finishes on its first step and update() returns
    // early.
    explicit Animate(const Ptr<Animation>& animation)
        : Tween(animation ? animation->duration() : Seconds{0}), animation_(animation) {}
    void begin() override {
        // For a target that is not a Sprite the cast gives null; update() then does nothing while
        // the duration still runs, so timing in a sequence stays the same.
        sprite_ = dynamic_cast<Sprite*>(target());
        original_ = sprite_ ? sprite_->displayFrame() : nullptr;
        shown_ = -1;
    }
    void update(float t) override {
        if (!sprite_ || !animation_ || animation_->frames().empty()) return;
        const auto& frames = animation_->frames();
        const int n = int(frames.size());
        if (t >= 1.0f && animation_->restoreOriginalFrame()) {
            if (original_) sprite_->setDisplayFrame(original_);
            shown_ = -1;
            return;
        }
        // Frame i shows from i * delay; the small margin absorbs the rounding of t.
        int index = t >= 1.0f ? n - 1 : int(std::floor(double(t) * n + 1e-4));
        // Just below t = 1 the margin can lift the index to n: with 4 frames, t = 0.99999 gives 4,
        // and the clamp brings it back to 3.
        index = std::clamp(index, 0, n - 1);
        if (index != shown_) {
            shown_ = index;
            sprite_->setDisplayFrame(frames[size_t(index)]);
        }
    }

  private:
    Ptr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    Ptr<SpriteFrame> original_;
    int shown_ = -1;
};

// --- instants -----------------------------------------------------------------------

class Visibility final : public InstantAction {
  public:
    explicit Visibility(bool visible) : visible_(visible) {}

  protected:
    void perform() override { target()->setVisible(visible_); }

  private:
    bool visible_;
};

class CallFunc final : public InstantAction {
  public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

  protected:
    void perform() override {
        // Calling an empty std::function throws, so an empty one is skipped and the action simply
        // finishes.
        if (fn_) fn_();
    }

  private:
    std::function<void()> fn_;
};

class CallFuncN final : public InstantAction {
  public:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}

  protected:
    void perform() override {
        if (fn_) fn_(target());
    }

  private:
    std::function<void(Node*)> fn_;
};

// --- containers ---------------------------------------------------------------------

std::vector<Ptr<Action>> withoutNulls(std::vector<Ptr<Action>> actions) {
    // The containers use their children without null checks, so nulls have to go before the list
    // is stored.
    std::erase_if(actions, [](const Ptr<Action>& a) { return !a; });
    return actions;
}

class Sequence final : public Action {
  public:
    explicit Sequence(std::vector<Ptr<Action>> items) : items_(withoutNulls(std::move(items))) {
        for (auto& a : items_) {
            a->setParent(this, engineKey());
            duration_ += a->duration();
        }
    }
    Seconds duration() const override { return duration_; }
    bool isInstant() const override {
        // all_of is true for an empty list, so the first test is what keeps an empty sequence from
        // counting as instant.
        return !items_.empty() &&
               std::all_of(items_.begin(), items_.end(), [](auto& a) { return a->isInstant(); });
    }
    void restart() override {
        Action::restart();
        index_ = 0;
        // Children that already ran must be reset as well, or their step() would return at once in
        // the next cycle.
        for (auto& a : items_) a->restart();
    }

  protected:
    void begin() override {
        // Only the target is handed out here; each child reads its start values later, in its own
        // first step.
        for (auto& a : items_) a->setTarget(target());
    }
    Seconds advance(Seconds dt) override {
        // Each child gets what the previous one left over, so the chain never drifts.
        while (index_ < items_.size()) {
            Action& a = *items_[index_];
            // Stopped from inside this step: the instants due now still run, nothing else starts.
            if (isHalted() && !a.isInstant()) return Seconds{0};
            const Seconds left = a.step(dt);
            // An unfinished child has used up the slice. index_ stays on it, so the next step
            // resumes there.
            if (!a.isDone()) return Seconds{0};
            // If dt was 0.5 and the child needed only 0.2 more, the next child starts with 0.3 in
            // this same step.
            dt = left;
            ++index_;
        }
        markFinished();
        return dt;
    }

  private:
    std::vector<Ptr<Action>> items_;
    size_t index_ = 0;
    Seconds duration_{0};
};

class Spawn final : public Action {
  public:
    explicit Spawn(std::vector<Ptr<Action>> items) : items_(withoutNulls(std::move(items))) {
        for (auto& a : items_) {
            a->setParent(this, engineKey());
            // The children run side by side, so the longest one sets the length.
            duration_ = std::max(duration_, a->duration());
        }
    }
    Seconds duration() const override { return duration_; }
    bool isInstant() const override {
        return !items_.empty() &&
               std::all_of(items_.begin(), items_.end(), [](auto& a) { return a->isInstant(); });
    }
    void restart() override {
        Action::restart();
        for (auto& a : items_) a->restart();
    }

  protected:
    void begin() override {
        for (auto& a : items_) a->setTarget(target());
    }
    Seconds advance(Seconds dt) override {
        // Instants first, so that a call-back setting the stage runs before the tweens
        // read their start values.
        for (auto& a : items_)
            if (a->isInstant()) a->step(dt);
        Seconds left = dt;  // of the children that end in this step, the least
        bool allDone = true;
        // Read after the instants have run, so a call-back among them that stops the action keeps
        // the tweens from being stepped.
        const bool halted = isHalted();
        for (auto& a : items_) {
            if (a->isInstant() || a->isDone()) continue;
            if (halted) {
                allDone = false;
                continue;
            }
            // With dt = 0.5 and two children needing 0.1 and 0.3 more, the leftovers are 0.4 and
            // 0.2. The smaller, 0.2, is the time that remains after the slower child ended.
            const Seconds l = a->step(dt);
            if (a->isDone())
                left = std::min(left, l);
            else
                allDone = false;
        }
        if (!allDone) return Seconds{0};
        markFinished();
        return left;
    }

  private:
    std::vector<Ptr<Action>> items_;
    Seconds duration_{0};
};

class Repeat final : public Action {
  public:
    // times == Node::kRepeatForever (2^32 - 1) repeats without end.
    Repeat(const Ptr<Action>& inner, unsigned times, bool forever)
        : inner_(inner), times_(times), forever_(forever || times == Node::kRepeatForever) {
        if (inner_) inner_->setParent(this, engineKey());
    }
    Seconds duration() const override {
        if (forever_) return Seconds{std::numeric_limits<double>::infinity()};
        return inner_ ? inner_->duration() * double(times_) : Seconds{0};
    }
    void restart() override {
        Action::restart();
        count_ = 0;
        if (inner_) inner_->restart();
    }

  protected:
    void begin() override {
        if (inner_) inner_->setTarget(target());
    }
    Seconds advance(Seconds dt) override {
        // With nothing to run, the whole slice passes on to whatever follows.
        if (!inner_ || (!forever_ && times_ == 0)) {
            markFinished();
            return dt;
        }
        // One long step can cover several cycles: an inner length of 0.3 and a step of 1.0 leave
        // 0.7, 0.4 and 0.1, and the fourth cycle starts with that 0.1.
        for (;;) {
            const Seconds before = dt;
            const Seconds left = inner_->step(dt);
            if (!inner_->isDone()) return Seconds{0};
            ++count_;
            if (!forever_ && count_ >= times_) {
                markFinished();
                return left;
            }
            // A stop made during the cycle takes effect here, before the inner action is reset and
            // run again.
            if (isHalted()) return Seconds{0};
            inner_->restart();
            // A cycle that took no time (instants only, or zero-length tweens) runs once a
            // step; otherwise the leftover starts the next cycle at once.
            if (left.count() + kTimeEpsilon >= before.count()) return Seconds{0};
            dt = left;
        }
    }

  private:
    Ptr<Action> inner_;
    uint64_t times_;
    uint64_t count_ = 0;
    bool forever_;
};

// --- easing -------------------------------------------------------------------------

float bounceOut(float t) {
    // 7.5625 is 2.75 squared, so the first arc reaches 1 at t = 1/2.75. The later arcs touch 1 at
    // both ends and dip to 0.75, 0.9375 and 0.984375 between them; t = 0.5 gives 0.765625.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float linear(float t) {
    return t;
}
float sineIn(float t) {
    // Starts slowly and ends fast: t = 0.5 gives about 0.29, where sineOut gives about 0.71.
    return 1.0f - float(std::cos(t * std::numbers::pi / 2));
}
float sineOut(float t) {
    return float(std::sin(t * std::numbers::pi / 2));
}
float sineInOut(float t) {
    return -0.5f * (float(std::cos(std::numbers::pi * t)) - 1.0f);
}

// Indexed by Ease.
constexpr float (*kCurves[])(float) = {bounceOut, sineIn, sineOut, sineInOut, linear};
// Catches a missing curve but not a wrong order: the entries must follow the enumerators of Ease.
static_assert(std::size(kCurves) == size_t(Ease::Linear) + 1);

// Keeps the time itself and passes the curved fraction straight to the inner tween's update(). The
// inner tween is not stepped from here, so its own elapsed time plays no part.
class Eased final : public Tween {
  public:
    Eased(Ease curve, const Ptr<Tween>& inner)
        : Tween(inner ? inner->duration() : Seconds{0}), curve_(curve), inner_(inner) {
        if (inner_) inner_->setParent(this, engineKey());
    }
    void restart() override {
        Tween::restart();
        if (inner_) inner_->restart();
    }
    void update(float t) override {
        if (inner_) inner_->update(easeValue(curve_, t));
    }

  protected:
    void begin() override {
        // As step() is not called on the inner tween, it must be told here to read its start
        // values.
        if (inner_) inner_->beginOn(target(), engineKey());
    }

  private:
    Ease curve_;
    Ptr<Tween> inner_;
};

}  // namespace

float easeValue(Ease curve, float t) {
    // Both ends are exact whatever the curve rounds to; the inner tween needs a full 1 to land on
    // its end value.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return kCurves[size_t(curve)](t);
}

// --- factories ------------------------------------------------------------------------

Ptr<Tween> delay(Seconds d) {
    return make<Delay>(d);
}
Ptr<Tween> scaleTo(Seconds d, float s) {
    return make<ScaleTween>(d, s, s, false);
}
Ptr<Tween> scaleTo(Seconds d, float sx, float sy) {
    return make<ScaleTween>(d, sx, sy, false);
}
Ptr<Tween> scaleBy(Seconds d, float s) {
    return make<ScaleTween>(d, s, s, true);
}
Ptr<Tween> scaleBy(Seconds d, float sx, float sy) {
    return make<ScaleTween>(d, sx, sy, true);
}
Ptr<Tween> moveTo(Seconds d, Point p) {
    // The last argument marks p as a point to reach; with false, as in moveBy, it is an offset
    // from the start.
    return make<MoveBy>(d, p, true);
}
Ptr<Tween> moveBy(Seconds d, Point delta) {
    return make<MoveBy>(d, delta, false);
}
Ptr<Tween> jumpTo(Seconds d, Point p, float height, unsigned jumps) {
    return make<JumpBy>(d, p, height, jumps, true);
}
Ptr<Tween> jumpBy(Seconds d, Point delta, float height, unsigned jumps) {
    return make<JumpBy>(d, delta, height, jumps, false);
}
Ptr<Tween> bezierTo(Seconds d, Point control1, Point control2, Point end) {
    return make<BezierBy>(d, control1, control2, end, true);
}
Ptr<Tween> bezierBy(Seconds d, Point control1, Point control2, Point end) {
    return make<BezierBy>(d, control1, control2, end, false);
}
Ptr<Tween> rotateTo(Seconds d, float degrees) {
    return make<RotateTo>(d, degrees);
}
Ptr<Tween> rotateBy(Seconds d, float degrees) {
    return make<RotateBy>(d, degrees);
}
Ptr<Tween> fadeIn(Seconds d) {
    // Fades from the opacity the node has at the start, so a node already at 255 shows no change.
    return make<FadeTween>(d, 255);
}
Ptr<Tween> fadeOut(Seconds d) {
    return make<FadeTween>(d, 0);
}
Ptr<Tween> fadeTo(Seconds d, int opacity) {
    return make<FadeTween>(d, opacity);
}
Ptr<Tween> animate(const Ptr<Animation>& animation) {
    return make<Animate>(animation);
}

Ptr<Action> show() {
    return make<Visibility>(true);
}
Ptr<Action> hide() {
    return make<Visibility>(false);
}
Ptr<Action> callFunc(std::function<void()> fn) {
    return make<CallFunc>(std::move(fn));
}
Ptr<Action> callFuncN(std::function<void(Node*)> fn) {
    return make<CallFuncN>(std::move(fn));
}

Ptr<Action> sequence(std::vector<Ptr<Action>> actions) {
    return make<Sequence>(std::move(actions));
}
Ptr<Action> spawn(std::vector<Ptr<Action>> actions) {
    return make<Spawn>(std::move(actions));
}
Ptr<Action> repeat(const Ptr<Action>& action, unsigned times) {
    return make<Repeat>(action, times, false);
}
Ptr<Action> repeatForever(const Ptr<Action>& action) {
    // The count of 0 is not looked at, since forever is set.
    return make<Repeat>(action, 0u, true);
}

Ptr<Tween> ease(Ease curve, const Ptr<Tween>& inner) {
    return make<Eased>(curve, inner);
}

}  // namespace eng
