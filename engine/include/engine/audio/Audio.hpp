#pragma once
// The app's audio: one background track and sound effects. Audio is the facade the app
// calls; it publishes every operation on the event bus and forwards it to a backend
// (recording for tests, silent, or SDL2_mixer on the desktop).
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // True for a backend that plays sounds by the names the app gives ("p1.mp3", relative to
    // the asset folder: a device host plays them from its own package); otherwise it gets
    // full paths resolved against the asset root.
    virtual bool playsAssetNames() const { return false; }
    virtual void preloadMusic(const std::string& fullPath) {}
    // Replaces the current track and starts it from the beginning, even when it is the same file.
    virtual void playMusic(const std::string& fullPath, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    // Does nothing after a stop.
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const { return false; }
    virtual void preloadEffect(const std::string& fullPath) {}
    // `id` is chosen by the facade: ints never reused within a run.
    virtual void playEffect(int id, const std::string& fullPath, bool loop) = 0;
    // Stopping an id whose effect has ended does nothing.
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
};

// Does nothing (a device with no sound, or a run that must be quiet).
class SilentAudioBackend : public AudioBackend {
  public:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(int, const std::string&, bool) override {}
    void stopEffect(int) override {}
    void stopAllEffects() override {}
};

// Remembers the state a listener would hear, for tests.
class RecordingAudioBackend : public AudioBackend {
  public:
    enum class MusicState { Stopped, Playing, Paused };
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override { music = MusicState::Stopped; }
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override { volume = v; }
    bool isMusicPlaying() const override { return music == MusicState::Playing; }
    void playEffect(int id, const std::string& path, bool loop) override;
    void stopEffect(int id) override;
    void stopAllEffects() override { effects.clear(); }
    bool isEffectPlaying(int id) const;

    MusicState music = MusicState::Stopped;
    std::string track;
    bool trackLoops = false;
    int trackStarts = 0;  // how often a track was started from its beginning
    float volume = 1.0f;
    struct Playing {
        int id;
        std::string path;
        bool loop;
    };
    std::vector<Playing> effects;  // effects still playing (looping or not yet stopped)
};

// Every call is published as a MusicEvent (ops "play", "stop", "pause", "resume", "volume",
// "preload") or an EffectEvent (ops "play", "stop", "stopAll", "preload") with the name as the
// app gave it, then forwarded with the name resolved against the asset root (as given to a
// backend that plays asset names). A missing sound is the backend's to report; the call stays
// silent. Main thread only.
class Audio {
  public:
    // A null backend means silence.
    explicit Audio(std::unique_ptr<AudioBackend> backend);
    ~Audio();
    // Swaps the backend: effects of the old one stop, the new one gets the current volume.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Names resolve against the asset root.
    void preloadBackgroundMusic(const std::string& file);
    // Replaces the current track and starts from the beginning, even for the same file.
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    // Pause only pauses a playing track; resume only resumes a paused one (not after a stop).
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Clamped to 0-1; persists across tracks.
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return volume_; }
    bool isBackgroundMusicPlaying() const;

    void preloadEffect(const std::string& file);
    // The id is new for every call (1, 2, 3, ...), never reused within a run.
    int playEffect(const std::string& file, bool loop = false);
    // Stopping an effect that has ended (or an id never given) does nothing.
    void stopEffect(int id);
    void stopAllEffects();

  private:
    std::string resolve(const std::string& file) const;
    enum class MusicState { Stopped, Playing, Paused };
    std::unique_ptr<AudioBackend> backend_;
    MusicState music_ = MusicState::Stopped;
    float volume_ = 1.0f;
    int nextEffectId_ = 1;
};

}  // namespace eng
