#pragma once
// The engine context: one object owning every service (director, scheduler, touch,
// resources, audio, settings, HTTP, events). Exactly one is current at a time; tests make
// a fresh one per test. Screens reach the services through Engine::current() or the
// shortcuts below.
#include <memory>
#include <string>

#include "engine/audio/Audio.hpp"
#include "engine/base/EventBus.hpp"
#include "engine/base/Notification.hpp"
#include "engine/base/Random.hpp"
#include "engine/base/TaskQueue.hpp"
#include "engine/core/Director.hpp"
#include "engine/core/Scheduler.hpp"
#include "engine/input/Touch.hpp"
#include "engine/resources/FileUtils.hpp"
#include "engine/resources/SpriteFrameCache.hpp"
#include "engine/resources/TextureCache.hpp"

namespace eng {

class Settings;
class HttpClient;

#if defined(__ANDROID__)
inline constexpr const char* kPlatformCaPath = "/system/etc/security/cacerts";
#else
inline constexpr const char* kPlatformCaPath = "";
#endif

struct EngineConfig {
    std::string assetRoot = ".";  // the asset folder, unless an archive is given
    // The assets are the entries under `assetArchiveFolder` of the zip archive `assetArchive`.
    std::string assetArchive;
    std::string assetArchiveFolder;
    // Reads the assets from the archive at `archivePath` (an APK, a zip) under `innerFolder`
    // ("assets" for an APK), in place of the folder. An archive that cannot be opened leaves
    // every asset missing, with one log line.
    void useAssetArchive(std::string archivePath, std::string innerFolder) {
        assetArchive = std::move(archivePath);
        assetArchiveFolder = std::move(innerFolder);
    }
    std::string writablePath = "./";
    Size frameSize{1280, 768};
    std::unique_ptr<AudioBackend> audio;  // silent when null
    bool logToConsole = false;
    // Trusted CA certificates for HTTPS: a folder of them or a bundle file. A build for
    // Android takes the platform store (a curl built for it has no default of its own);
    // elsewhere "" leaves curl's default, the system's store.
    std::string caPath = kPlatformCaPath;
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    EventBus& events() { return events_; }
    TaskQueue& tasks() { return tasks_; }
    Random& random() { return random_; }
    NotificationCenter& notifications() { return notifications_; }
    FileUtils& files() { return files_; }
    TextureCache& textures() { return textures_; }
    SpriteFrameCache& frames() { return frames_; }
    Scheduler& scheduler() { return scheduler_; }
    TouchDispatcher& touch() { return touch_; }
    KeypadDispatcher& keypad() { return keypad_; }
    Audio& audio() { return audio_; }
    Director& director() { return director_; }
    Settings& settings();
    HttpClient& http();

  private:
    // Declaration order is destruction order in reverse: the director (and its scenes)
    // goes first, the bus last.
    EventBus events_;
    TaskQueue tasks_;
    Random random_;
    NotificationCenter notifications_;
    FileUtils files_;
    TextureCache textures_;
    SpriteFrameCache frames_;
    Audio audio_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<HttpClient> http_;
    Scheduler scheduler_;
    TouchDispatcher touch_;
    KeypadDispatcher keypad_;
    Director director_;
    std::string caPath_;
    Engine* previous_ = nullptr;
};

// Shortcuts to the current engine's services.
inline Director& director() {
    return Engine::current().director();
}
inline Audio& audio() {
    return Engine::current().audio();
}
inline Random& random() {
    return Engine::current().random();
}

}  // namespace eng
