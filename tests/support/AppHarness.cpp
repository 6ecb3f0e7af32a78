/*
 * Drives one application per test entirely through the glue, from configuration and first surface
 * to frames, touches and shutdown. The engine takes over the audio backend, so the harness keeps
 * only a raw pointer to it, while the event log is shared with the subscription and stays readable
 * once the engine is gone. Questions about the current screen ask the glue for its engine on each
 * call, so they follow launch and shutdown without state of their own.
 */
#include "support/AppHarness.hpp"

#include <cmath>

#include "EngineGlue.hpp"
#include "ScreenRegistry.hpp"
#include "TzUmeng.hpp"

namespace pbtest {

AppTest::AppTest() : host_(RecordingHost::install()), events_(std::make_shared<EventLog>()) {}

// The app goes down first, while the bridge and log still receive what it sends. The hook and
// bridge are cleared after that, so the next test does not inherit them.
AppTest::~AppTest() {
    shutdownApp();
    glue::onEngineCreated(nullptr);
    setHostBridge(nullptr);
}

void AppTest::setSurface(int width, int height) {
    width_ = width;
    height_ = height;
}

void AppTest::launch() {
    ASSERT_FALSE(launched_) << "launch() called twice";
    auto audio = std::make_unique<eng::RecordingAudioBackend>();
    // Taken before the move below, which leaves the unique_ptr empty.
    audio_ = audio.get();
    eng::EngineConfig config;
    config.assetRoot = assetDir();
    config.writablePath = writable_.path();
    config.audio = std::move(audio);
    glue::configure(std::move(config));
    // The log keeps what it recorded after the engine is gone, so it never unsubscribes.
    glue::onEngineCreated([log = events_](eng::Engine& engine) {
        // A fixed seed makes random choices repeat from run to run.
        engine.random().seed(1);
        engine.events().subscribe([log](const eng::Event& e) { log->add(e); });
    });
    launched_ = true;
    glue::surfaceCreated(width_, height_);
}

void AppTest::finishMovie() {
    glue::nativePlayMovieEnd();
    frames(1);
}

void AppTest::launchToMenu() {
    launch();
    finishMovie();
}

void AppTest::startAt(const std::string& className) {
    launchToMenu();
    ASSERT_TRUE(ScreenRegistry::has(className)) << "no screen registered as " << className;
    ASSERT_TRUE(ScreenRegistry::replaceScene(className)) << className << " could not be set up";
    frames(1);
}

void AppTest::frames(int n) {
    for (int i = 0; i < n; ++i) {
        glue::drawFrame(eng::kFrame);
        ++frames_;
    }
}

void AppTest::run(eng::Seconds seconds) {
    // Rounding keeps a product just under a whole number from losing a frame: 0.45 s gives 27.
    frames(int(std::lround(seconds.count() * 60.0)));
}

// Design y grows upwards and surface y downwards, and each axis scales on its own: on a 640 x 384
// surface {1230, 37} becomes {615, 365.5}.
eng::Point AppTest::toSurface(eng::Point design) const {
    return {design.x * float(width_) / 1280.0f, (768.0f - design.y) * float(height_) / 768.0f};
}

void AppTest::touchDown(eng::Point design, int id) {
    const eng::Point p = toSurface(design);
    glue::touchBegan(id, p.x, p.y);
}

void AppTest::touchMove(eng::Point design, int id) {
    const eng::Point p = toSurface(design);
    glue::touchMoved(id, p.x, p.y);
}

void AppTest::touchUp(eng::Point design, int id) {
    const eng::Point p = toSurface(design);
    glue::touchEnded(id, p.x, p.y);
}

void AppTest::tap(eng::Point design, int id) {
    touchDown(design, id);
    touchUp(design, id);
}

// The bounding box is in the parent's coordinates, so the parent converts it; a node without one
// is taken as already in world space.
eng::Point AppTest::centreOf(const eng::Node& node) {
    const eng::Rect box = node.boundingBox();
    const eng::Point local{box.midX(), box.midY()};
    return node.parent() ? node.parent()->convertToWorldSpace(local) : local;
}

void AppTest::backKey() {
    glue::backKey();
}
void AppTest::enterBackground() {
    glue::enterBackground();
}
void AppTest::enterForeground() {
    glue::enterForeground();
}

eng::Node* AppTest::screenLayer() const {
    eng::Engine* e = glue::engine();
    eng::Scene* scene = e ? e->director().runningScene() : nullptr;
    return scene ? scene->screenLayer() : nullptr;
}

std::string AppTest::screen() const {
    eng::Node* layer = screenLayer();
    return layer ? layer->typeName() : std::string{};
}

void AppTest::shutdownApp() {
    glue::shutdown();
    // The backend belonged to the engine, so audio() must not be used from here on.
    audio_ = nullptr;
}

eng::Engine& AppTest::engine() {
    eng::Engine* e = glue::engine();
    if (!e) throw std::logic_error("AppTest::engine() before launch()");
    return *e;
}

std::vector<std::string> AppTest::logLines() const {
    return events_->logLines();
}

bool AppTest::logged(const std::string& needle) const {
    return events_->logged(needle);
}

std::vector<RecordingHost::Analytics> AppTest::analytics() const {
    std::vector<RecordingHost::Analytics> out;
    for (const auto& e : events_->all<eng::AnalyticsEvent>()) out.push_back({e.text, e.type});
    return out;
}

std::vector<std::string> AppTest::sceneChanges() const {
    std::vector<std::string> out;
    for (const auto& e : events_->all<eng::SceneEvent>()) out.push_back(e.layer);
    return out;
}

}  // namespace pbtest
