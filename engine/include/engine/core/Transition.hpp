#pragma once
// Transition scenes: the incoming scene enters the stage when the transition starts and its
// timelines count from there; the outgoing scene keeps running until the transition ends,
// then leaves the stage and is destroyed. While one runs, touches and the back key are not
// dispatched and further scene requests are ignored. The director drives a transition: it
// starts it when the replacement takes effect and advances it after each scheduler step
// (not while paused), by the frame's dt.
#include "engine/base/EngineKey.hpp"
#include "engine/scene/Scene.hpp"

namespace eng {

class Transition : public Scene {
  public:
    enum class Kind { PageTurn, SlideInB };
    // Null (with a log line) when `scene` is null. A negative duration counts as 0.
    static Ptr<Transition> pageTurn(Seconds duration, const Ptr<Scene>& scene, bool backwards);
    static Ptr<Transition> slideInB(Seconds duration, const Ptr<Scene>& scene);

    Kind kind() const { return kind_; }
    const char* kindName() const { return kind_ == Kind::PageTurn ? "pageTurn" : "slideInB"; }
    Seconds duration() const { return Seconds{duration_}; }
    bool backwards() const { return backwards_; }
    Scene* inScene() const { return in_.get(); }
    Scene* outScene() const { return out_; }
    // 0 at the start, 1 at the end (linear in time).
    float progress() const;
    bool finished() const { return elapsed_ + kTimeEpsilon >= duration_; }

    // The director's steps: start over `outgoing` (null when nothing ran before), advance
    // by dt, and hand the incoming scene over once finished.
    void start(Scene* outgoing, EngineKey);
    void advance(Seconds dt, EngineKey);
    Ptr<Scene> releaseInScene(EngineKey);

    // Draws the outgoing and the incoming scene as the transition's progress places them: a
    // sheet turned over for the page-turn, a push from below for the slide-in.
    void visit(Renderer& renderer, const DrawState& parentState) override;
    std::string typeName() const override;
    // Leaving the stage while still running (the director ends) takes the incoming scene along.
    void onExit() override;
    void cleanup() override;

  private:
    Transition(Kind kind, double duration, const Ptr<Scene>& in, bool backwards);
    Kind kind_;
    double duration_;
    double elapsed_ = 0;
    bool backwards_;
    Ptr<Scene> in_;
    Scene* out_ = nullptr;
};

}  // namespace eng
