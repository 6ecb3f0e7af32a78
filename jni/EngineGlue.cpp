#include "EngineGlue.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "ANDROIDPlayMovie.hpp"
#include "AppConfig.hpp"
#include "AppDelegate.hpp"
#include "engine/base/Log.hpp"
#include "engine/core/GraphicsContext.hpp"
#include "engine/render/GlesRenderer.hpp"

namespace glue {

namespace {

struct State {
    eng::EngineConfig config;
    bool configured = false;
    std::optional<std::string> caPath;  // the host's choice, applied to the config
    std::function<void(eng::Engine&)> hook;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<AppDelegate> app;
    std::set<int> touchesDown;  // ids between began and ended/cancelled
    // What the director draws with when the host hands over a GL ES surface.
    std::unique_ptr<eng::GlesRenderer> gles;
};

State& state() {
    static State s;
    return s;
}

bool ready(const char* what) {
    if (state().engine) return true;
    eng::log("glue: %s before the first surface, ignored", what);
    return false;
}

eng::Point toDesign(float x, float y) {
    const eng::Size surface = state().engine->director().frameSize();
    x = std::clamp(x, 0.0f, surface.width);
    y = std::clamp(y, 0.0f, surface.height);
    return state().engine->director().convertFromSurface({x, y});
}

bool insideSurface(float x, float y) {
    const eng::Size surface = state().engine->director().frameSize();
    return x >= 0 && y >= 0 && x <= surface.width && y <= surface.height;
}

// Graphics state is gone with the old context: textures and label glyphs come back from
// their sources, and the screens hear that the app is in the foreground again.
void recreateGraphics() {
    eng::GraphicsContext::recreated(*state().engine);
}

// A surface arrived: when a GL ES context is current (a device's GL thread) and the host has
// not set a renderer of its own, the director draws with a GL ES renderer made in that
// context. A renderer from an earlier surface is dropped without touching GL: its context is
// gone, and the names it held may belong to the new context's objects by now.
void attachGlesRenderer(int width, int height) {
    State& s = state();
    eng::Director& director = s.engine->director();
    const bool ours = !director.renderer() || (s.gles && director.renderer() == s.gles.get());
    if (s.gles) {
        if (director.renderer() == s.gles.get()) director.setRenderer(nullptr);
        s.gles->abandonContext();
        s.gles.reset();
    }
    if (!ours || !eng::GlesRenderer::contextCurrent()) return;
    s.gles = eng::GlesRenderer::create(width, height);
    if (!s.gles) {
        eng::log("glue: no GL ES renderer for the %d x %d surface, nothing is drawn", width, height);
        return;
    }
    s.gles->setDesignSize(director.designResolutionSize());
    director.setRenderer(s.gles.get());
}

}  // namespace

void configure(eng::EngineConfig config) {
    if (state().engine) {
        eng::log("glue: configure() after the first surface, ignored");
        return;
    }
    state().config = std::move(config);
    state().configured = true;
}

void setAdServer(std::string base) {
    if (state().engine) {
        eng::log("glue: setAdServer() after the first surface, ignored");
        return;
    }
    while (!base.empty() && base.back() == '/') base.pop_back();
    AppConfig config = appConfig();
    config.adServerBase = std::move(base);
    setAppConfig(std::move(config));
}

void setCaPath(std::string path) {
    if (state().engine) {
        eng::log("glue: setCaPath() after the first surface, ignored");
        return;
    }
    if (path.empty())
        state().caPath.reset();
    else
        state().caPath = std::move(path);
}

void onEngineCreated(std::function<void(eng::Engine&)> hook) {
    state().hook = std::move(hook);
}

void surfaceCreated(int width, int height) {
    if (width <= 0 || height <= 0) {
        eng::log("glue: refused a %d x %d surface", width, height);
        return;
    }
    State& s = state();
    if (s.engine) {
        s.engine->director().setFrameSize({float(width), float(height)});
        attachGlesRenderer(width, height);
        recreateGraphics();
        return;
    }
    eng::EngineConfig config = std::move(s.config);
    s.config = {};
    s.configured = false;
    config.frameSize = {float(width), float(height)};
    if (s.caPath) config.caPath = *s.caPath;
    s.caPath.reset();
    s.engine = std::make_unique<eng::Engine>(std::move(config));
    if (s.hook) s.hook(*s.engine);
    attachGlesRenderer(width, height);
    s.app = std::make_unique<AppDelegate>();
    s.app->run();
}

void surfaceChanged(int width, int height) {
    if (width <= 0 || height <= 0) {
        eng::log("glue: refused a surface change to %d x %d", width, height);
        return;
    }
    if (!ready("surfaceChanged")) return;
    State& s = state();
    s.engine->director().setFrameSize({float(width), float(height)});
    if (s.gles) s.gles->setOutputSize(width, height);
}

void drawFrame(eng::Seconds dt) {
    if (!state().engine) return;
    state().engine->director().mainLoop(dt);
}

void drawFrameWallClock(eng::Seconds sinceLastFrame) {
    if (!state().engine) return;
    state().engine->director().mainLoopWallClock(sinceLastFrame);
}

void touchBegan(int id, float x, float y) {
    if (!ready("touch")) return;
    if (!insideSurface(x, y)) {
        eng::log("glue: touch %d at (%g, %g) lies outside the surface, ignored", id, double(x), double(y));
        return;
    }
    state().touchesDown.insert(id);
    state().engine->touch().touchBegan(id, toDesign(x, y));
}

void touchMoved(int id, float x, float y) {
    if (!state().engine || !state().touchesDown.count(id)) return;
    state().engine->touch().touchMoved(id, toDesign(x, y));
}

void touchEnded(int id, float x, float y) {
    if (!ready("touch")) return;
    if (!state().touchesDown.erase(id)) {
        eng::log("glue: end of unknown touch %d, ignored", id);
        return;
    }
    state().engine->touch().touchEnded(id, toDesign(x, y));
}

void touchCancelled(int id, float x, float y) {
    if (!ready("touch")) return;
    if (!state().touchesDown.erase(id)) {
        eng::log("glue: cancel of unknown touch %d, ignored", id);
        return;
    }
    state().engine->touch().touchCancelled(id, toDesign(x, y));
}

void backKey() {
    if (!ready("back key")) return;
    if (!state().engine->director().runningScene()) {
        eng::log("glue: back key before the first scene runs, ignored");
        return;
    }
    state().engine->keypad().backClicked();
}

void enterBackground() {
    if (!ready("enterBackground")) return;
    state().app->applicationDidEnterBackground();
}

void enterForeground() {
    if (!ready("enterForeground")) return;
    state().app->applicationWillEnterForeground();
}

void nativeCloseApp() {
    if (!ready("nativeCloseApp")) return;
    state().engine->director().end();
}

void nativeCancleCloseApp() {
    if (!ready("nativeCancleCloseApp")) return;
    state().engine->director().resume();
}

void nativePlayMovieEnd() {
    if (!ready("nativePlayMovieEnd")) return;
    ANDROIDPlayMovie::movieEndedByHost();
}

void shutdown() {
    State& s = state();
    // GL objects can be deleted only in their own context: on another thread, or with the
    // context released or lost, the names are dropped instead (a later context would hand
    // the same numbers out for its own objects).
    if (s.gles && !s.gles->ownContextCurrent()) s.gles->abandonContext();
    // The application object goes while the engine it talks to still exists.
    s.app.reset();
    s.engine.reset();
    s.gles.reset();  // after the textures it uploaded
    s.touchesDown.clear();
}

bool running() {
    const auto& engine = state().engine;
    return engine && !engine->director().hasEnded();
}

std::string runningScreen() {
    if (!state().engine) return {};
    eng::Scene* scene = state().engine->director().runningScene();
    eng::Node* layer = scene ? scene->screenLayer() : nullptr;
    return layer ? layer->typeName() : std::string{};
}

eng::Engine* engine() {
    return state().engine.get();
}

eng::GlesRenderer* glesRenderer() {
    return state().gles.get();
}

}  // namespace glue
