#pragma once
// The audio backend that plays through SDL2_mixer: the background track on the mixer's
// music stream, effects on its channels. Files are recognised by their content first and
// by their extension second, so a WAV or Ogg file behind an ".mp3" name plays. Main thread
// only, like the facade that drives it.
//
// Effect ids and channels: each effect plays on a free channel, and the channel remembers
// the id it plays. Stopping an id stops its channel only while that channel still plays
// that id, so a stale id (its effect over, the channel since reused) never stops the effect
// now on the channel.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/audio/Audio.hpp"

namespace eng {

struct MixerOptions {
    int frequency = 44100;
    int channels = 2;            // output channels (stereo)
    int chunkSize = 1024;        // samples per mixing buffer
    int effectChannels = 16;     // mixer channels at the start; grows up to maxEffectChannels
    int maxEffectChannels = 64;  // effects at once; one more is refused with a log line
    // Decoded effects are kept for the next play; past this many bytes the least recently
    // used ones that are not sounding are dropped (and decoded again when played again).
    size_t effectCacheBytes = size_t(64) << 20;
};

class MixerAudioBackend : public AudioBackend {
  public:
    // Opens the audio device (SDL's audio subsystem and the mixer). Null, with `error` set
    // when given, when no device can be opened; the caller falls back to silence.
    static std::unique_ptr<MixerAudioBackend> open(const MixerOptions& options = {},
                                                   std::string* error = nullptr);
    // Stops everything, frees what was loaded and closes the device.
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    // Paths are full paths (the facade resolves asset names), read through the current engine's
    // asset source, so sounds play from an archive as from a folder. A file that is missing or in
    // no format the mixer knows is one log line (once per file) and the call stays silent.
    void preloadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;
    bool isMusicPaused() const;
    // Silences the output (music and effects keep playing, unheard) or lets it be heard again
    // at the volumes asked for meanwhile; the player's mute key.
    void setMuted(bool muted);
    bool isMuted() const;
    // The path of the track last started (empty after a stop).
    const std::string& currentTrack() const;

    void preloadEffect(const std::string& fullPath) override;
    void playEffect(int id, const std::string& fullPath, bool loop) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    // Whether the effect with this id is still sounding.
    bool isEffectPlaying(int id) const;
    // The mixer channel the effect plays on; -1 when it is not playing.
    int channelOf(int id) const;
    int allocatedChannels() const;
    // Decoded effects held for the next play.
    size_t loadedEffectCount() const;

    // What a file's first bytes say it is ("wav", "ogg", "mp3", "flac", "opus", "mid",
    // "mod"), or, when they say nothing, what its extension says; "" when neither knows.
    static std::string detectFormat(const unsigned char* head, size_t size, const std::string& path);

  private:
    struct Impl;
    explicit MixerAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
