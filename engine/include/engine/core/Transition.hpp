#pragma once
// Transition scenes: the incoming scene enters the stage when the transition starts and its
// timelines count from there; the outgoing scene keeps running until the transition ends.
// While one runs, touches and the back key are not dispatched.
#include "engine/scene/Scene.hpp"

namespace eng {

class Transition : public Scene {
public:
    enum class Kind { PageTurn, SlideInB };
    static Ptr<Transition> pageTurn(Seconds duration, const Ptr<Scene>& scene, bool backwards);
    static Ptr<Transition> slideInB(Seconds duration, const Ptr<Scene>& scene);

    Kind kind() const { return kind_; }
    const char* kindName() const { return kind_ == Kind::PageTurn ? "pageTurn" : "slideInB"; }
    double duration() const { return duration_; }
    bool backwards() const { return backwards_; }
    Scene* inScene() const { return in_.get(); }
    Scene* outScene() const { return out_; }
    // 0 at the start, 1 at the end.
    float progress() const;
    bool finished() const { return elapsed_ >= duration_; }

    // Engine-internal (Director): start over `outgoing`, advance, draw.
    void start(Scene* outgoing);
    void advance(double dt);
    void visit(Renderer& renderer, const DrawState& parentState) override;
    std::string typeName() const override;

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
