#include "engine/core/Director.hpp"

#include "base/EngineAccess.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/core/Transition.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

namespace {
// Pictures decoded ahead are uploaded after a frame's drawing until this much of the frame has
// passed, counted from its start (its update and drawing included; the strip under way when it
// runs out is finished): a light frame (a pulse's) uploads several milliseconds, a busy one
// little or nothing, and none is made longer than this by them (a GL driver may finish its part
// of them later). A slower decoder finishes the next screen's pictures late in the pulse; the
// frames left must still take them all, or the frame that builds the screen uploads the rest
// and runs over. A frame of 16.7 ms keeps nearly half its time.
constexpr Seconds kUploadsUntil{0.009};
}  // namespace

namespace {

// Frames longer than this (a stall, a debugger stop) count as one frame of the interval.
constexpr Seconds kLongestFrame{0.1};

// The scene a request would show: the scene itself, or the one a transition brings in.
Scene* shownScene(Scene* scene) {
    if (auto* t = dynamic_cast<Transition*>(scene)) return t->inScene();
    return scene;
}

// How a scene is named in log lines: by its screen layer, as the scene events do.
std::string nameOf(Scene* scene) {
    Scene* shown = shownScene(scene);
    if (!shown) return "no scene";
    Node* layer = shown->screenLayer();
    return layer ? layer->typeName() : shown->typeName();
}

}  // namespace

Director::Director() = default;

// Scenes are taken down by the engine (end() and a last step) while every service still
// exists; whatever is left here is only released.
Director::~Director() = default;

void Director::setDesignResolutionSize(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        log("Director: design resolution %gx%g refused", double(design.width), double(design.height));
        return;
    }
    design_ = design;
}

Point Director::convertFromSurface(Point pixels) const {
    if (frameSize_.width <= 0 || frameSize_.height <= 0) return pixels;
    return {pixels.x * design_.width / frameSize_.width,
            (frameSize_.height - pixels.y) * design_.height / frameSize_.height};
}

Transition* Director::runningTransition() const {
    return dynamic_cast<Transition*>(running_.get());
}

// --- scenes ------------------------------------------------------------------------------

bool Director::acceptRequest(const Ptr<Scene>& scene, const char* what) {
    if (ended_) {
        log("Director: %s ignored, the director has ended", what);
        return false;
    }
    if (!scene || !shownScene(scene.get())) {
        log("Director: %s without a scene, ignored", what);
        return false;
    }
    const std::string name = nameOf(scene.get());
    if (isTransitionRunning()) {
        log("Director: %s(%s) ignored, a transition is running", what, name.c_str());
        return false;
    }
    if (pending_) {
        log("Director: %s(%s) ignored, %s is already due this frame", what, name.c_str(),
            nameOf(pending_.get()).c_str());
        return false;
    }
    if (shownScene(scene.get())->isRunning()) {
        log("Director: %s(%s) ignored, that scene is already on the stage", what, name.c_str());
        return false;
    }
    return true;
}

// A scene built for a request that was refused would otherwise be kept alive, paused, by the
// actions and timers its set-up started (they hold their targets, and call-backs may hold the
// scene), until the app ends. Scenes on the stage, or due, are someone else's and are left be.
void Director::discardRefused(const Ptr<Scene>& scene) {
    if (!scene || scene == pending_ || scene == running_ || scene == outgoing_) return;
    Scene* shown = shownScene(scene.get());
    if (scene->isRunning() || (shown && shown->isRunning())) return;
    if (pending_ && shown == shownScene(pending_.get())) return;
    scene->cleanup();  // a transition cleans its incoming scene up too
}

void Director::runWithScene(const Ptr<Scene>& scene) {
    if (running_) {
        log("Director: runWithScene(%s) ignored, a scene is already running", nameOf(scene.get()).c_str());
        discardRefused(scene);
        return;
    }
    if (!acceptRequest(scene, "runWithScene")) {
        discardRefused(scene);
        return;
    }
    pending_ = scene;
    pendingIsFirst_ = true;
}

void Director::replaceScene(const Ptr<Scene>& scene) {
    if (!acceptRequest(scene, "replaceScene")) {
        discardRefused(scene);
        return;
    }
    pending_ = scene;
    pendingIsFirst_ = false;
}

void Director::setDispatchEnabled(bool enabled) {
    Engine& engine = Engine::current();
    engine.touch().setDispatchEnabled(enabled);
    engine.keypad().setDispatchEnabled(enabled);
}

void Director::publishSceneEvent(const std::string& op, Scene* shown, const Transition* transition) {
    SceneEvent event;
    event.op = op;
    Node* layer = shown ? shown->screenLayer() : nullptr;
    event.layer = layer ? layer->typeName() : std::string();
    event.transition = transition ? transition->kindName() : "none";
    event.duration = transition ? transition->duration().count() : 0;
    event.backwards = transition && transition->backwards();
    Engine::current().events().publish(event);
}

void Director::teardown(Ptr<Scene>& scene) {
    if (!scene) return;
    Ptr<Scene> gone = std::move(scene);
    if (gone->isRunning()) gone->onExit();
    gone->cleanup();
    gone.reset();  // destroyed here, unless someone else still holds it
}

void Director::applyPending() {
    if (!pending_) return;
    Ptr<Scene> next = std::move(pending_);
    const char* op = pendingIsFirst_ ? "run" : "replace";
    pendingIsFirst_ = false;

    if (auto* transition = dynamic_cast<Transition*>(next.get())) {
        // The outgoing scene stays on the stage, running, until the transition is over.
        outgoing_ = std::move(running_);
        running_ = next;
        setDispatchEnabled(false);
        publishSceneEvent(op, transition->inScene(), transition);
        transition->start(outgoing_.get(), engineKey());
        return;
    }

    // Plain: the old scene leaves the stage first, so what the new one starts on entering
    // (music, say) is not undone by the old one leaving; it is destroyed after the new
    // one has entered.
    Ptr<Scene> old = std::move(running_);
    if (old && old->isRunning()) {
        old->onExitTransitionDidStart();
        old->onExit();
    }
    if (old) old->cleanup();
    running_ = next;
    publishSceneEvent(op, next.get(), nullptr);
    next->onEnter();
    next->onEnterTransitionDidFinish();
    old.reset();
}

void Director::finishTransition(EngineKey) {
    Transition* transition = runningTransition();
    if (!transition) return;
    Ptr<Scene> done(transition);
    running_ = transition->releaseInScene(engineKey());
    done->onExit();  // the transition alone: the incoming scene is no longer attached
    done->cleanup();
    Ptr<Scene> old = std::move(outgoing_);
    teardown(old);
    setDispatchEnabled(true);
    if (running_) running_->onEnterTransitionDidFinish();
}

void Director::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    // During a transition both scenes are on the stage; the transition takes its
    // incoming scene along when it leaves.
    teardown(outgoing_);
    teardown(running_);
    pending_.reset();
    setDispatchEnabled(true);
    Engine::current().textures().purgeIfRequested(engineKey());
}

// --- time --------------------------------------------------------------------------------

void Director::mainLoop(Seconds dt) {
    if (ended_) {
        shutDown();
        return;
    }
    if (dt < Seconds{0}) dt = Seconds{0};
    stepStart_ = std::chrono::steady_clock::now();
    Engine& engine = Engine::current();
    ++frames_;
    totalTime_ += dt.count();
    justResumed_ = false;

    engine.tasks().runPending();
    if (ended_) {  // a queued host call may have closed the app
        shutDown();
        return;
    }
    applyPending();
    if (!paused_) {
        engine.scheduler().step(dt);
        if (Transition* transition = runningTransition()) {
            transition->advance(dt, engineKey());
            if (transition->finished()) finishTransition(engineKey());
        }
    }
    engine.textures().purgeIfRequested(engineKey());
    if (renderer_) drawScene();
    stepStart_.reset();
}

void Director::mainLoopWallClock(Seconds sinceLastFrame) {
    Seconds dt = sinceLastFrame;
    if (justResumed_ || dt > kLongestFrame) dt = interval_;
    mainLoop(dt);
}

void Director::pause() {
    if (paused_) return;
    paused_ = true;
    if (Engine* engine = Engine::currentOrNull()) engine->events().publish(DirectorEvent{"pause"});
}

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    justResumed_ = true;
    if (Engine* engine = Engine::currentOrNull()) engine->events().publish(DirectorEvent{"resume"});
}

void Director::end() {
    ended_ = true;
}

void Director::drawScene() {
    if (!renderer_) return;
    // Drawn outside a main-loop step, the frame starts here.
    const auto frameStart = stepStart_.value_or(std::chrono::steady_clock::now());
    renderer_->beginFrame();
    if (running_) running_->visit(*renderer_, DrawState{});
    renderer_->endFrame();
    // A scene due next frame (built in this one) has its pictures uploaded now, so the first
    // frame that shows it, the dearest of a transition, does not also upload them.
    if (Scene* next = shownScene(pending_.get())) next->prepareTextures(*renderer_);
    // Pictures decoded ahead for a screen still to come (or shown later) are uploaded a few
    // strips at a time meanwhile; not while a transition runs, whose frames are the dearest and
    // draw only.
    const Seconds left = kUploadsUntil - (std::chrono::steady_clock::now() - frameStart);
    if (Engine* engine = Engine::currentOrNull(); engine && left > Seconds{0} && !isTransitionRunning())
        engine->textures().uploadDecoded(*renderer_, left, engineKey());
}

}  // namespace eng
