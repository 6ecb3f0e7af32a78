#include "engine/core/Transition.hpp"

#include <algorithm>

#include "engine/base/Log.hpp"

namespace eng {

Transition::Transition(Kind kind, double duration, const Ptr<Scene>& in, bool backwards)
    : kind_(kind), duration_(std::max(0.0, duration)), backwards_(backwards), in_(in) {}

Ptr<Transition> Transition::pageTurn(Seconds duration, const Ptr<Scene>& scene, bool backwards) {
    if (!scene) {
        log("Transition: page-turn without a scene to show");
        return nullptr;
    }
    return Ptr<Transition>(new Transition(Kind::PageTurn, duration.count(), scene, backwards));
}

Ptr<Transition> Transition::slideInB(Seconds duration, const Ptr<Scene>& scene) {
    if (!scene) {
        log("Transition: slide-in without a scene to show");
        return nullptr;
    }
    return Ptr<Transition>(new Transition(Kind::SlideInB, duration.count(), scene, false));
}

std::string Transition::typeName() const {
    return kind_ == Kind::PageTurn ? "TransitionPageTurn" : "TransitionSlideInB";
}

float Transition::progress() const {
    if (duration_ <= 0) return 1.0f;
    return float(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

void Transition::start(Scene* outgoing) {
    out_ = outgoing;
    elapsed_ = 0;
    Node::onEnter();
    if (out_) out_->onExitTransitionDidStart();
    if (in_) in_->onEnter();
}

void Transition::advance(double dt) { elapsed_ = std::min(duration_, elapsed_ + std::max(0.0, dt)); }

Ptr<Scene> Transition::releaseInScene() {
    out_ = nullptr;
    return std::move(in_);
}

void Transition::onExit() {
    if (in_ && in_->isRunning()) in_->onExit();
    Node::onExit();
}

void Transition::cleanup() {
    if (in_) in_->cleanup();
    Node::cleanup();
}

void Transition::visit(Renderer& renderer, const DrawState& parentState) {
    const float p = progress();
    const DrawState base = childState(parentState);
    DrawState outState = base, inState = base;
    Scene* below = out_;
    Scene* above = in_.get();
    switch (kind_) {
        case Kind::SlideInB: {
            // The incoming scene rises from below the window over the outgoing one.
            const float height = in_ ? in_->contentSize().height : 0;
            AffineTransform lift{1, 0, 0, 1, 0, -(1 - p) * height};
            inState.transform = base.transform * lift;
            break;
        }
        case Kind::PageTurn:
            // Forwards the outgoing page lifts away off the incoming one; backwards the
            // incoming page comes down over the outgoing one.
            if (backwards_) {
                inState.opacity = base.opacity * p;
            } else {
                std::swap(below, above);
                outState.opacity = base.opacity * (1 - p);
            }
            break;
    }
    auto draw = [&](Scene* s) {
        if (!s) return;
        s->visit(renderer, s == out_ ? outState : inState);
    };
    draw(below);
    draw(above);
}

}  // namespace eng
