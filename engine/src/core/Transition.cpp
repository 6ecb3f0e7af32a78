/*
 * Keeps two scenes on the stage while one replaces the other. The Director calls start, advances
 * the clock on each unpaused frame, and at the end takes the incoming scene back before onExit and
 * cleanup. The incoming scene is owned here; the outgoing one is a raw pointer that the Director
 * keeps alive.
 */
#include "engine/core/Transition.hpp"

#include <algorithm>

#include "engine/base/Log.hpp"
#include "engine/render/TransitionPainter.hpp"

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
    // A zero duration counts as complete at once and avoids the division.
    if (duration_ <= 0) return 1.0f;
    return float(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

void Transition::start(Scene* outgoing, EngineKey) {
    out_ = outgoing;
    elapsed_ = 0;
    Node::onEnter();
    if (out_) out_->onExitTransitionDidStart();
    // Its onEnterTransitionDidFinish comes later, from Director::finishTransition.
    if (in_) in_->onEnter();
}

void Transition::advance(Seconds dt, EngineKey) {
    // Negative steps add nothing and overshoot is cut: 0.45 plus 0.1 of 0.5 gives 0.5.
    elapsed_ = std::min(duration_, elapsed_ + std::max(0.0, dt.count()));
}

Ptr<Scene> Transition::releaseInScene(EngineKey) {
    out_ = nullptr;
    // Leaves in_ null, so the onExit and cleanup that follow spare the scene now running.
    return std::move(in_);
}

void Transition::onExit() {
    // Reached when the transition is torn down midway, with in_ still held.
    if (in_ && in_->isRunning()) in_->onExit();
    Node::onExit();
}

void Transition::cleanup() {
    if (in_) in_->cleanup();
    Node::cleanup();
}

void Transition::visit(Renderer& renderer, const DrawState& parentState) {
    // The look of each kind lives with the renderer (engine/render/TransitionPainter.hpp).
    const DrawState base = childState(parentState);
    const Size page = in_ && in_->contentSize().width > 0 ? in_->contentSize() : contentSize();
    // A backwards turn swaps the pages and reverses progress: 0.25 is drawn as 0.75.
    if (kind_ == Kind::SlideInB)
        drawSlideInB(renderer, base, in_.get(), out_, progress(), page);
    else if (backwards_)  // the incoming page is laid back down over the outgoing one
        drawPageTurn(renderer, base, in_.get(), out_, 1 - progress(), page);
    else  // the outgoing page is turned away from the incoming one
        drawPageTurn(renderer, base, out_, in_.get(), progress(), page);
}

}  // namespace eng
