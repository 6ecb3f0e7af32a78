#pragma once
// One running scene at a time. Replacement requests take effect at the start of the next
// frame; the first request of a frame wins, and requests while a transition runs are
// ignored with a log line. The replaced scene leaves the stage, is cleaned up and is
// destroyed right after the new one has taken over (after its transition, if any).
#include <functional>
#include <string>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"
#include "engine/scene/Scene.hpp"

namespace eng {

class Renderer;
class Transition;

class Director {
public:
    Director();
    ~Director();

    // The surface in pixels, and the design space stretched over it (exact fit).
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    Size frameSize() const { return frameSize_; }
    void setDesignResolutionSize(Size design);
    Size designResolutionSize() const { return design_; }
    // What screens read as the window: the design size.
    Size visibleSize() const { return design_; }
    Size winSize() const { return design_; }
    // Surface pixels (origin top left) -> design space (origin bottom left).
    Point convertFromSurface(Point pixels) const;

    void setAnimationInterval(Seconds interval) { interval_ = interval; }
    Seconds animationInterval() const { return interval_; }

    // --- scenes ---------------------------------------------------------------------
    void runWithScene(const Ptr<Scene>& scene);
    // Plain replacement, or a transition scene from Transition's factories.
    void replaceScene(const Ptr<Scene>& scene);
    Scene* runningScene() const { return running_.get(); }
    bool isTransitionRunning() const;
    bool hasPendingScene() const { return static_cast<bool>(pending_); }

    // --- time -----------------------------------------------------------------------
    // One main-loop step: queued tasks, a pending replacement, the scheduler (unless
    // paused), the running transition, texture purges, then drawing (when a renderer is set).
    void mainLoop(Seconds dt);
    // Wall-clock variant for devices: a frame longer than 0.1 s counts as one frame of
    // the interval, and the first frame after a resume does not include the pause.
    void mainLoopWallClock(Seconds sinceLastFrame);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Asks the main loop to end: the running scene is torn down at the next step.
    void end();
    bool hasEnded() const { return ended_; }
    unsigned long frameCount() const { return frames_; }
    // Seconds of simulated time since the first step.
    double totalTime() const { return totalTime_; }

    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    // Draws the running scene (and a running transition) into the renderer now.
    void drawScene();

    // Engine-internal, for Transition.
    void finishTransition();

private:
    void applyPending();
    void publishSceneEvent(const std::string& op, Scene* scene);
    void teardown(Ptr<Scene>& scene);

    Size frameSize_{1280, 768};
    Size design_{1280, 768};
    Seconds interval_{1.0 / 60.0};
    Ptr<Scene> running_;
    Ptr<Scene> pending_;
    Ptr<Scene> outgoing_;  // the scene a running transition replaces
    Renderer* renderer_ = nullptr;
    bool paused_ = false, ended_ = false, justResumed_ = false;
    unsigned long frames_ = 0;
    double totalTime_ = 0;
};

}  // namespace eng
