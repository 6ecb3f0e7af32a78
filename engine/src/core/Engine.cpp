#include "engine/Engine.hpp"

#include <atomic>
#include <cassert>

#include "engine/base/Log.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/resources/Leftovers.hpp"
#include "engine/resources/Settings.hpp"

namespace eng {

namespace {
// Read from other threads too: the log publishes their lines on the current engine's bus.
std::atomic<Engine*> g_current{nullptr};
}  // namespace

Engine::Engine(EngineConfig config)
    : audio_(config.audio ? std::move(config.audio) : std::make_unique<SilentAudioBackend>()) {
    previous_ = g_current.exchange(this);
    setLogToConsole(config.logToConsole);
    if (config.assetArchive.empty())
        files_.setAssetRoot(config.assetRoot);
    else
        files_.setAssetArchive(config.assetArchive, config.assetArchiveFolder);
    files_.setWritablePath(config.writablePath);
    removeLeftoverTemporaries(files_.writablePath());
    director_.setFrameSize(config.frameSize);
    caPath_ = std::move(config.caPath);
}

Engine::~Engine() {
    // Scenes go first, while every service they may call in their destructors still exists.
    director_.end();
    director_.mainLoop(Seconds{0});
    scheduler_.shutDown();
    http_.reset();
    g_current.store(previous_);
}

Engine& Engine::current() {
    Engine* e = g_current.load();
    assert(e && "no engine: make an eng::Engine first");
    return *e;
}

Engine* Engine::currentOrNull() {
    return g_current.load();
}

Settings& Engine::settings() {
    if (!settings_) settings_ = std::make_unique<Settings>(files_.writablePath() + "UserDefault.xml");
    return *settings_;
}

HttpClient& Engine::http() {
    if (!http_) http_ = std::make_unique<HttpClient>(tasks_, events_, caPath_);
    return *http_;
}

}  // namespace eng
