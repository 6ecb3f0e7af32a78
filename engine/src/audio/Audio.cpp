/*
 * Passes music and effect requests to a replaceable backend, and holds a second backend that
 * merely records what it was asked to do. A playback request first goes out as an event on the
 * current engine's bus, then to the backend, so listeners hear of it even when the music state
 * makes it a no-op. The volume and the music state live in the facade, so the volume outlasts a
 * change of backend.
 */
#include "engine/audio/Audio.hpp"

#include <algorithm>

#include "engine/Engine.hpp"

namespace eng {

// --- recording backend -----------------------------------------------------------------

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    music = MusicState::Playing;
    track = path;
    trackLoops = loop;
    ++trackStarts;
}

void RecordingAudioBackend::pauseMusic() {
    if (music == MusicState::Playing) music = MusicState::Paused;
}

// Resuming works only from Paused, so stopped music stays stopped.
void RecordingAudioBackend::resumeMusic() {
    if (music == MusicState::Paused) music = MusicState::Playing;
}

void RecordingAudioBackend::playEffect(int id, const std::string& path, bool loop) {
    effects.push_back(Playing{id, path, loop});
}

// An id that is not in the list leaves it unchanged.
void RecordingAudioBackend::stopEffect(int id) {
    std::erase_if(effects, [id](const Playing& p) { return p.id == id; });
}

bool RecordingAudioBackend::isEffectPlaying(int id) const {
    return std::any_of(effects.begin(), effects.end(), [id](const Playing& p) { return p.id == id; });
}

// --- facade ----------------------------------------------------------------------------

namespace {

// Without a current engine the event is dropped and the audio call still goes through.
void publish(const Event& event) {
    if (Engine* engine = Engine::currentOrNull()) engine->events().publish(event);
}

}  // namespace

// A null backend is replaced by the silent one, here and in setBackend, so the other methods use
// backend_ without a check.
Audio::Audio(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {}

Audio::~Audio() = default;

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->stopAllEffects();
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    backend_->setMusicVolume(volume_);
    // The new backend has not been told to play anything, so a resume is ignored until the next
    // playBackgroundMusic.
    music_ = MusicState::Stopped;
}

// A backend that plays asset names gets the name untouched; for others the engine's file lookup
// supplies the full path, or the bare name serves when there is no engine.
std::string Audio::resolve(const std::string& file) const {
    if (backend_->playsAssetNames()) return file;
    Engine* engine = Engine::currentOrNull();
    return engine ? engine->files().fullPathForFilename(file) : file;
}

void Audio::preloadBackgroundMusic(const std::string& file) {
    publish(MusicEvent{"preload", file, std::nullopt, std::nullopt});
    backend_->preloadMusic(resolve(file));
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    publish(MusicEvent{"play", file, loop, std::nullopt});
    backend_->setMusicVolume(volume_);
    backend_->playMusic(resolve(file), loop);
    music_ = MusicState::Playing;
}

void Audio::stopBackgroundMusic() {
    publish(MusicEvent{"stop", "", std::nullopt, std::nullopt});
    backend_->stopMusic();
    music_ = MusicState::Stopped;
}

void Audio::pauseBackgroundMusic() {
    publish(MusicEvent{"pause", "", std::nullopt, std::nullopt});
    // Only playing music may become Paused; otherwise a pause after a stop would let a later
    // resume through.
    if (music_ != MusicState::Playing) return;
    backend_->pauseMusic();
    music_ = MusicState::Paused;
}

void Audio::resumeBackgroundMusic() {
    publish(MusicEvent{"resume", "", std::nullopt, std::nullopt});
    if (music_ != MusicState::Paused) return;  // nothing to resume after a stop
    backend_->resumeMusic();
    music_ = MusicState::Playing;
}

void Audio::setBackgroundMusicVolume(float volume) {
    // The test is written as >= because NaN fails it and falls to 0; 1.7 becomes 1 and -0.2
    // becomes 0.
    volume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as silence
    publish(MusicEvent{"volume", "", std::nullopt, volume_});
    backend_->setMusicVolume(volume_);
}

bool Audio::isBackgroundMusicPlaying() const {
    // The backend is asked because music_ follows only the calls made here and does not change
    // when a track ends by itself.
    return backend_->isMusicPlaying();
}

void Audio::preloadEffect(const std::string& file) {
    publish(EffectEvent{"preload", file, std::nullopt, std::nullopt});
    backend_->preloadEffect(resolve(file));
}

int Audio::playEffect(const std::string& file, bool loop) {
    // The id is taken before publishing, so the event and the backend carry the same one, and a
    // listener that starts another effect meanwhile gets a different id.
    const int id = nextEffectId_++;
    publish(EffectEvent{"play", file, loop, id});
    backend_->playEffect(id, resolve(file), loop);
    return id;
}

void Audio::stopEffect(int id) {
    publish(EffectEvent{"stop", "", std::nullopt, id});
    backend_->stopEffect(id);
}

void Audio::stopAllEffects() {
    publish(EffectEvent{"stopAll", "", std::nullopt, std::nullopt});
    backend_->stopAllEffects();
}

}  // namespace eng
