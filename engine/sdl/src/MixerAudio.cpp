#include "engine/audio/MixerAudio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/SharedLibrary.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

namespace eng {

namespace {

// One device per process: two backends would fight over the same channels.
bool g_deviceOpen = false;

// SDL2_mixer's functions, looked up when the first device opens. The library and the decoders
// it pulls in (FluidSynth with glib, JACK and PulseAudio, libsndfile, the Vorbis, Opus, FLAC,
// MP3 and module decoders: some thirty shared libraries) are mapped only into a process that
// plays sound, not into every start of the player or the headless driver.
// clang-format off
#define PB_MIXER_FUNCTIONS(X)                                                                     \
    X(AllocateChannels) X(CloseAudio) X(FreeChunk) X(FreeMusic) X(GetChunk) X(HaltChannel)        \
    X(HaltMusic) X(Init) X(LoadMUSType_RW) X(LoadWAV_RW) X(MasterVolume) X(OpenAudio)             \
    X(PauseMusic) X(PausedMusic) X(PlayChannel) X(PlayMusic) X(Playing) X(PlayingMusic) X(Quit)   \
    X(ResumeMusic) X(VolumeMusic)
// clang-format on
struct Mixer {
#define PB_MIXER_POINTER(name) decltype(&::Mix_##name) name = nullptr;
    PB_MIXER_FUNCTIONS(PB_MIXER_POINTER)
#undef PB_MIXER_POINTER
};

// Opens the library once per process; null, with `error`, when it cannot be opened or lacks a
// function.
const Mixer* loadMixer(std::string& error) {
    static const auto loaded = []() -> std::pair<std::unique_ptr<Mixer>, std::string> {
        std::string why;
        void* library = openSharedLibrary({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, why);
        if (!library) return {nullptr, "cannot load SDL2_mixer (" + why + ")"};
        auto mixer = std::make_unique<Mixer>();
        std::string lacking;
#define PB_MIXER_LOOKUP(name) lookUpFunction(library, "Mix_" #name, mixer->name, lacking);
        PB_MIXER_FUNCTIONS(PB_MIXER_LOOKUP)
#undef PB_MIXER_LOOKUP
        if (!lacking.empty()) return {nullptr, "SDL2_mixer lacks " + lacking};
        return {std::move(mixer), ""};
    }();
    error = loaded.second;
    return loaded.first.get();
}

// The functions of the open device; set by open(), so every backend's calls go through it.
const Mixer* mix = nullptr;

// Looks for the dot in the last path component only: "a/b.MP3" gives "mp3", while "dir.v2/song"
// gives "" because its dot (3) comes before its slash (6).
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative char
    // values, which bytes of non-ASCII names can be.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The strings must match those detectFormat() returns. Anything else, the empty string included,
// becomes MUS_NONE, which leaves the choice to the mixer.
Mix_MusicType musicType(const std::string& format) {
    if (format == "wav") return MUS_WAV;
    if (format == "ogg") return MUS_OGG;
    if (format == "mp3") return MUS_MP3;
    if (format == "flac") return MUS_FLAC;
    if (format == "opus") return MUS_OPUS;
    if (format == "mid") return MUS_MID;
    if (format == "mod") return MUS_MOD;
    return MUS_NONE;
}

// The whole sound file, read through the engine's asset source: the assets may lie in an
// archive, so the mixer decodes from memory.
std::optional<std::vector<uint8_t>> readSound(const std::string& path) {
    Engine* engine = Engine::currentOrNull();
    return engine ? engine->files().readBytes(path) : FileUtils().readBytes(path);
}

SDL_RWops* openMemory(const std::vector<uint8_t>& bytes) {
    return SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
}

// Must reach past Ogg's page header: with a one-entry segment table "OpusHead" takes bytes 28 to
// 35, so fewer than 36 bytes would report Opus files as "ogg".
constexpr size_t kSniffBytes = 64;

}  // namespace

std::string MixerAudioBackend::detectFormat(const unsigned char* head, size_t size, const std::string& path) {
    // True only when the whole magic lies inside the bytes read, so short or empty files fall
    // through to the extension without reading past the end.
    auto at = [&](size_t offset, const char* magic) {
        const size_t n = std::strlen(magic);
        return size >= offset + n && std::memcmp(head + offset, magic, n) == 0;
    };
    if (at(0, "RIFF") && at(8, "WAVE")) return "wav";
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) return "wav";  // the mixer's WAV reader takes AIFF
    if (at(0, "OggS")) {
        // An Ogg stream says in its first packet whether it carries Opus or Vorbis.
        for (size_t i = 0; i + 8 <= size; ++i)
            if (std::memcmp(head + i, "OpusHead", 8) == 0) return "opus";
        return "ogg";
    }
    if (at(0, "fLaC")) return "flac";
    if (at(0, "MThd")) return "mid";
    if (at(0, "ID3")) return "mp3";
    // An MPEG frame starts with eleven set bits, and layer bits of 00 are reserved. FF FB passes
    // (FB & 06 is 02), whereas FF F1, an AAC ADTS header, fails (F1 & 06 is 0).
    if (size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x06) != 0)
        return "mp3";  // frame sync
    const std::string ext = lowerExtension(path);
    if (ext == "wav" || ext == "wave" || ext == "aif" || ext == "aiff") return "wav";
    if (ext == "ogg" || ext == "oga") return "ogg";
    if (ext == "opus") return "opus";
    if (ext == "mp3" || ext == "mpg" || ext == "mpeg") return "mp3";
    if (ext == "flac") return "flac";
    if (ext == "mid" || ext == "midi") return "mid";
    if (ext == "mod" || ext == "xm" || ext == "s3m" || ext == "it") return "mod";
    return {};
}

// --- implementation ----------------------------------------------------------------------

struct MixerAudioBackend::Impl {
    MixerOptions options;

    // Music: tracks kept loaded (preloaded ones, and the one playing).
    struct Track {
        Mix_Music* music = nullptr;
        std::shared_ptr<const std::vector<uint8_t>> bytes;  // what the mixer streams from
    };
    std::unordered_map<std::string, Track> music;
    // Paths that freeMusicUnlessKept() spares; nothing takes a path out again, so these tracks
    // stay loaded until the destructor.
    std::unordered_set<std::string> preloadedMusic;
    std::string track;         // the track last started; empty after a stop
    float musicVolume = 1.0f;  // what the app asked for; muting sets the mixer's to 0 only
    bool muted = false;

    // Effects: decoded sounds by path, and per channel the id it plays (0: none).
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        // The value of `uses` at the latest load or play, so a smaller number means used longer
        // ago.
        unsigned long lastUse = 0;
    };
    std::unordered_map<std::string, Sound> sounds;
    // Indexed by channel and kept as long as the mixer's channel count. An entry is not reset when
    // its effect ends by itself, so an id found here counts only together with Mix_Playing().
    std::vector<int> owners;
    unsigned long uses = 0;

    // Files already reported as unplayable, so a sound played on every touch logs once.
    std::unordered_set<std::string> reported;

    // The set is shared by music and effects and keyed by path alone, so a second failure of the
    // same file is not logged even when its reason differs.
    void report(const std::string& path, const std::string& why) {
        if (reported.insert(path).second) log("Audio: cannot play \"%s\": %s", path.c_str(), why.c_str());
    }

    Mix_Music* loadMusic(const std::string& path) {
        if (auto it = music.find(path); it != music.end()) return it->second.music;
        auto read = readSound(path);
        if (!read) {
            report(path, "file not found");
            return nullptr;
        }
        if (read->size() > size_t(std::numeric_limits<int>::max())) {
            report(path, "too large");
            return nullptr;
        }
        // The mixer streams music from the bytes while it plays: they live as long as the track.
        auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*read));
        const Mix_MusicType type =
            musicType(detectFormat(bytes->data(), std::min(bytes->size(), kSniffBytes), path));
        Mix_Music* m = mix->LoadMUSType_RW(openMemory(*bytes), type, 1);  // owns and closes the stream
        if (!m && type != MUS_NONE) {
            // What the bytes or the name suggested did not decode: let the mixer guess.
            m = mix->LoadMUSType_RW(openMemory(*bytes), MUS_NONE, 1);
        }
        if (!m) {
            report(path, std::string("not a sound the mixer can decode (") + Mix_GetError() + ")");
            return nullptr;
        }
        music[path] = Track{m, std::move(bytes)};
        return m;
    }

    void freeMusicUnlessKept(const std::string& path) {
        if (path.empty() || preloadedMusic.count(path)) return;
        auto it = music.find(path);
        if (it == music.end()) return;
        mix->FreeMusic(it->second.music);
        music.erase(it);
    }

    bool chunkInUse(const Mix_Chunk* chunk) const {
        for (int c = 0; c < int(owners.size()); ++c)
            if (mix->Playing(c) && mix->GetChunk(c) == chunk) return true;
        return false;
    }

    // Keeps the decoded sounds under the byte budget by dropping the least recently used
    // ones that no channel plays.
    void trimSounds(const std::string& keep) {
        size_t total = 0;
        for (const auto& [path, s] : sounds) total += s.chunk->alen;
        while (total > options.effectCacheBytes) {
            auto victim = sounds.end();
            for (auto it = sounds.begin(); it != sounds.end(); ++it) {
                if (it->first == keep || chunkInUse(it->second.chunk)) continue;
                if (victim == sounds.end() || it->second.lastUse < victim->second.lastUse) victim = it;
            }
            if (victim == sounds.end()) return;
            total -= victim->second.chunk->alen;
            mix->FreeChunk(victim->second.chunk);
            sounds.erase(victim);
        }
    }

    Mix_Chunk* loadSound(const std::string& path) {
        if (auto it = sounds.find(path); it != sounds.end()) {
            it->second.lastUse = ++uses;
            return it->second.chunk;
        }
        auto bytes = readSound(path);
        if (!bytes) {
            report(path, "file not found");
            return nullptr;
        }
        if (bytes->size() > size_t(std::numeric_limits<int>::max())) {
            report(path, "too large");
            return nullptr;
        }
        // The mixer decodes chunks whole, by their content whatever the name says.
        Mix_Chunk* chunk = mix->LoadWAV_RW(openMemory(*bytes), 1);
        if (!chunk) {
            report(path, std::string("not a sound the mixer can decode (") + Mix_GetError() + ")");
            return nullptr;
        }
        sounds[path] = Sound{chunk, ++uses};
        trimSounds(path);
        return chunk;
    }

    int freeChannelOrGrow() {
        const int count = int(owners.size());
        if (count < options.maxEffectChannels) {
            const int grown = std::min(options.maxEffectChannels, std::max(count * 2, count + 1));
            mix->AllocateChannels(grown);
            owners.resize(size_t(mix->AllocateChannels(-1)), 0);
        }
        return -1;  // let the mixer pick among the channels now there
    }
};

// --- life ----------------------------------------------------------------------------------

MixerAudioBackend::MixerAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(const MixerOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        log("Audio: no sound device (%s); playing silently", why.c_str());
        if (error) *error = why;
        return nullptr;
    };
    if (g_deviceOpen) return fail("the mixer is already open in this process");
    std::string unloaded;
    mix = loadMixer(unloaded);
    if (!mix) return fail(unloaded);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("SDL audio: ") + SDL_GetError());
    mix->Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC |
              MIX_INIT_OPUS);  // what is missing simply will not decode
    if (mix->OpenAudio(options.frequency, MIX_DEFAULT_FORMAT, options.channels, options.chunkSize) != 0) {
        const std::string why = std::string("mixer: ") + Mix_GetError();
        mix->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    g_deviceOpen = true;
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->options.maxEffectChannels = std::max(1, options.maxEffectChannels);
    const int start = std::clamp(options.effectChannels, 1, impl->options.maxEffectChannels);
    impl->owners.assign(size_t(mix->AllocateChannels(start)), 0);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(std::move(impl)));
}

MixerAudioBackend::~MixerAudioBackend() {
    mix->HaltChannel(-1);
    mix->HaltMusic();
    for (auto& [path, s] : impl_->sounds) mix->FreeChunk(s.chunk);
    for (auto& [path, track] : impl_->music) mix->FreeMusic(track.music);
    mix->CloseAudio();
    mix->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceOpen = false;
}

// --- music ---------------------------------------------------------------------------------

void MixerAudioBackend::preloadMusic(const std::string& fullPath) {
    // Marked as kept only after a successful load, so a file that failed here is treated as an
    // ordinary track if it plays later.
    if (impl_->loadMusic(fullPath)) impl_->preloadedMusic.insert(fullPath);
}

void MixerAudioBackend::playMusic(const std::string& fullPath, bool loop) {
    // The current track goes even when the new one cannot play: a new track was asked for.
    mix->HaltMusic();
    const std::string previous = std::move(impl_->track);
    impl_->track.clear();
    if (previous != fullPath) impl_->freeMusicUnlessKept(previous);
    Mix_Music* m = impl_->loadMusic(fullPath);
    if (!m) return;
    if (mix->PlayMusic(m, loop ? -1 : 0) != 0) {
        impl_->report(fullPath, std::string("the mixer refused to play it (") + Mix_GetError() + ")");
        return;
    }
    impl_->track = fullPath;
}

void MixerAudioBackend::stopMusic() {
    mix->HaltMusic();
    impl_->freeMusicUnlessKept(impl_->track);
    impl_->track.clear();
}

void MixerAudioBackend::pauseMusic() {
    if (mix->PlayingMusic() && !mix->PausedMusic()) mix->PauseMusic();
}

void MixerAudioBackend::resumeMusic() {
    if (mix->PlayingMusic() && mix->PausedMusic()) mix->ResumeMusic();
}

void MixerAudioBackend::setMusicVolume(float volume) {
    impl_->musicVolume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (!impl_->muted) mix->VolumeMusic(int(std::lround(impl_->musicVolume * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::setMuted(bool muted) {
    impl_->muted = muted;
    mix->MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
    mix->VolumeMusic(muted ? 0 : int(std::lround(impl_->musicVolume * MIX_MAX_VOLUME)));
}

bool MixerAudioBackend::isMuted() const {
    return impl_->muted;
}

bool MixerAudioBackend::isMusicPlaying() const {
    return mix->PlayingMusic() && !mix->PausedMusic();
}

bool MixerAudioBackend::isMusicPaused() const {
    return mix->PlayingMusic() && mix->PausedMusic();
}

// A track that ends by itself is still named here; only stopMusic() or another playMusic() clears
// it.
const std::string& MixerAudioBackend::currentTrack() const {
    return impl_->track;
}

// --- effects -------------------------------------------------------------------------------

void MixerAudioBackend::preloadEffect(const std::string& fullPath) {
    impl_->loadSound(fullPath);
}

void MixerAudioBackend::playEffect(int id, const std::string& fullPath, bool loop) {
    Mix_Chunk* chunk = impl_->loadSound(fullPath);
    if (!chunk) return;
    int channel = mix->PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        impl_->freeChannelOrGrow();
        channel = mix->PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        log("Audio: effect %d (\"%s\") not played: all %d channels are busy", id, fullPath.c_str(),
            int(impl_->owners.size()));
        return;
    }
    if (size_t(channel) >= impl_->owners.size()) impl_->owners.resize(size_t(channel) + 1, 0);
    impl_->owners[size_t(channel)] = id;  // whatever id the channel played before is stale now
}

int MixerAudioBackend::channelOf(int id) const {
    if (id <= 0) return -1;
    for (int c = 0; c < int(impl_->owners.size()); ++c)
        if (impl_->owners[size_t(c)] == id) return mix->Playing(c) ? c : -1;
    return -1;
}

bool MixerAudioBackend::isEffectPlaying(int id) const {
    return channelOf(id) >= 0;
}

void MixerAudioBackend::stopEffect(int id) {
    const int channel = channelOf(id);
    if (channel < 0) return;  // over, or never played: the channel may carry another effect now
    mix->HaltChannel(channel);
    impl_->owners[size_t(channel)] = 0;
}

void MixerAudioBackend::stopAllEffects() {
    mix->HaltChannel(-1);
    std::fill(impl_->owners.begin(), impl_->owners.end(), 0);
}

int MixerAudioBackend::allocatedChannels() const {
    return int(impl_->owners.size());
}

size_t MixerAudioBackend::loadedEffectCount() const {
    return impl_->sounds.size();
}

}  // namespace eng
