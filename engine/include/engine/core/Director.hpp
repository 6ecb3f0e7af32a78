#pragma once
// One running scene at a time. Scene requests (the first scene, a replacement) take effect
// at the start of the next frame; the first request of a frame wins, and requests while a
// transition runs are ignored with a log line. A plain replacement: the replaced scene
// leaves the stage and is cleaned up, the new one enters, then the replaced one is
// destroyed. Through a transition: the new scene enters when the transition starts, the
// replaced one keeps running until it ends and is then taken off the stage and destroyed.
// Each change is published on the event bus as a SceneEvent when it takes effect.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/EngineKey.hpp"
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
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The surface in pixels, and the design space stretched over it (exact fit: each axis
    // scaled on its own, no border, no cropping).
    void setFrameSize(Size pixels) { frameSize_ = pixels; }
    Size frameSize() const { return frameSize_; }
    // A size without area is refused with a log line.
    void setDesignResolutionSize(Size design);
    Size designResolutionSize() const { return design_; }
    // What screens read as the window: the design size, from the origin.
    Size visibleSize() const { return design_; }
    Point visibleOrigin() const { return {0, 0}; }
    Size winSize() const { return design_; }
    // Surface pixels (origin top left) -> design space (origin bottom left).
    Point convertFromSurface(Point pixels) const;

    void setAnimationInterval(Seconds interval) { interval_ = interval; }
    Seconds animationInterval() const { return interval_; }

    // --- scenes ---------------------------------------------------------------------
    // The first scene (a plain scene or a transition). Once a scene runs, further calls
    // are ignored with a log line.
    void runWithScene(const Ptr<Scene>& scene);
    // Plain replacement, or a transition scene from Transition's factories. Null, the
    // running scene itself, a second request in the same frame and a request while a
    // transition runs are ignored with a log line. An ignored scene that is not on the
    // stage is cleaned up (its whole subtree's actions and timers stop), so nothing but the
    // caller's pointer holds it: it is destroyed when that goes (released from inside a
    // scheduler step or a touch dispatch, at the end of it).
    void replaceScene(const Ptr<Scene>& scene);
    // Whether a replacement asked for now would be accepted: false while a transition runs,
    // when another one is already due this frame, and once the director has ended. Lets a
    // screen skip building a scene that could not be shown.
    bool canReplaceScene() const { return !ended_ && !pending_ && !isTransitionRunning(); }
    // During a transition: the transition scene.
    Scene* runningScene() const { return running_.get(); }
    Transition* runningTransition() const;
    bool isTransitionRunning() const { return runningTransition() != nullptr; }
    bool hasPendingScene() const { return static_cast<bool>(pending_); }

    // --- time -----------------------------------------------------------------------
    // One main-loop step: queued tasks, a pending scene change, the scheduler and the
    // running transition (both skipped while paused), texture purges, then drawing (when
    // a renderer is set).
    void mainLoop(Seconds dt);
    // Wall-clock variant for devices: a frame longer than 0.1 s counts as one frame of
    // the interval, and the first frame after a resume does not include the pause.
    void mainLoopWallClock(Seconds sinceLastFrame);
    // Pausing stops actions, timers and updates (and a running transition); touches are
    // still dispatched and frames still drawn. Resuming when not paused changes nothing.
    // Each change is published on the event bus as a DirectorEvent ("pause", "resume").
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Asks the main loop to end: at the next step the running scene (and a pending one)
    // leaves the stage and is destroyed; later steps do nothing and scene requests are ignored.
    void end();
    bool hasEnded() const { return ended_; }
    unsigned long frameCount() const { return frames_; }
    // Simulated time handed to mainLoop so far (paused frames included).
    Seconds totalTime() const { return Seconds{totalTime_}; }

    // The renderer is borrowed; it must outlive its use here (or be reset to null).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    // Draws the running scene (or the running transition) into the renderer now.
    void drawScene();

    // The main loop's: completes the running transition now (once it has run its duration).
    void finishTransition(EngineKey);

  private:
    bool acceptRequest(const Ptr<Scene>& scene, const char* what);
    void discardRefused(const Ptr<Scene>& scene);
    void applyPending();
    void publishSceneEvent(const std::string& op, Scene* shown, const Transition* transition);
    void teardown(Ptr<Scene>& scene);
    void setDispatchEnabled(bool enabled);
    void shutDown();

    Size frameSize_{1280, 768};
    Size design_{1280, 768};
    Seconds interval_{1.0 / 60.0};
    Ptr<Scene> running_;
    std::optional<std::chrono::steady_clock::time_point> stepStart_;  // of the main-loop step under way
    Ptr<Scene> pending_;
    bool pendingIsFirst_ = false;
    Ptr<Scene> outgoing_;  // the scene a running transition replaces
    Renderer* renderer_ = nullptr;
    bool paused_ = false, ended_ = false, justResumed_ = false, shutDown_ = false;
    unsigned long frames_ = 0;
    double totalTime_ = 0;
};

}  // namespace eng
