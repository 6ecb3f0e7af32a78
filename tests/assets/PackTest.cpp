// The generated placeholder pack: complete for the checker, readable by the engine's own
// readers, deterministic, and with sounds the mixer recognises by content.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "assetpack/Checker.hpp"
#include "assetpack/Generator.hpp"
#include "assetpack/Manifest.hpp"
#include "engine/resources/SpriteFrameCache.hpp"
#include "engine/widgets/ParticleSystem.hpp"
#include "support/EngineFixture.hpp"

namespace fs = std::filesystem;
using assetpack::Kind;
using assetpack::Manifest;

namespace {

// Checks the placeholder asset pack from several sides: its generator, the pack checker, the
// engine's readers and the SDL mixer. Tests on the built-in manifest read the pack in
// pbtest::assetDir(), which has to exist before they run, while the Generator tests write small
// packs into temporary folders of their own. The manifest is the yardstick throughout: its names,
// kinds and frame sizes drive the loops and are compared with what the readers return. The last
// part needs no pack and feeds hand-made byte headers to the sound format detection.
std::vector<unsigned char> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small pack that still has a picture in a subfolder, a JPEG, an atlas with two frames, a
// particle, an effect with a length, a music track and a font. The list of expected files in
// WritesTheSameBytesOnEveryRun follows from these entries, so the two have to change together.
const char* kSmallManifest =
    "screen S\n"
    "picture a.png 64x32\n"
    "picture sub/b.jpg 40x40 fill=128\n"
    "atlas s.plist\n"
    "  frame f1.png 30x20\n"
    "  frame f2.png 10x50\n"
    "particle p.plist\n"
    "effect e.mp3 0.2s\n"
    "music m.mp3\n"
    "font F.ttf\n";

// The result is dereferenced directly and the errors stay local, so kSmallManifest has to remain
// text that parses.
Manifest small() {
    std::vector<std::string> errors;
    return *Manifest::parse(kSmallManifest, errors);
}

// Keys are paths relative to dir, so two packs in different temporary folders can be compared with
// a plain ==, which then covers both the file names and their contents. Directories are skipped,
// so an empty one goes unnoticed.
std::map<std::string, std::vector<unsigned char>> folderBytes(const fs::path& dir) {
    std::map<std::string, std::vector<unsigned char>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = readAll(e.path());
    return out;
}

}  // namespace

TEST(GeneratedPack, PassesTheCheckerWithTheManifestSizes) {
    assetpack::CheckOptions exact;
    exact.exactSizes = true;
    auto report = assetpack::checkPack(Manifest::builtIn(), pbtest::assetDir(), exact);
    // Each problem becomes a failure of its own, so one run shows them all instead of stopping at
    // the first.
    for (const auto& p : report.problems) ADD_FAILURE() << p.message(Manifest::builtIn());
    EXPECT_EQ(report.assetsChecked, static_cast<int>(Manifest::builtIn().assets().size()));
    // A lower bound on the work done: a report without problems would mean little if hardly any
    // frames had been looked at.
    EXPECT_GT(report.framesChecked, 500);
}

TEST(Generator, WritesTheSameBytesOnEveryRun) {
    pbtest::TempDir one, two;
    std::vector<std::string> errors;
    ASSERT_TRUE(assetpack::generatePack(small(), one.path() + "pack", PB_PLACEHOLDER_FONT, errors))
        << errors[0];
    ASSERT_TRUE(assetpack::generatePack(small(), two.path() + "pack", PB_PLACEHOLDER_FONT, errors))
        << errors[0];
    auto a = folderBytes(one.path() + "pack"), b = folderBytes(two.path() + "pack");
    EXPECT_EQ(a, b);
    // Derived files: the atlas texture beside it, the particle's texture, the marker.
    for (const char* name : {"a.png", "sub/b.jpg", "s.plist", "s.png", "p.plist", "p_particle.png", "e.mp3",
                             "m.mp3", "F.ttf", ".assetgen"}) {
        EXPECT_TRUE(a.count(name)) << name;
    }
    EXPECT_TRUE(assetpack::checkPack(small(), one.path() + "pack", {true}).ok());
}

TEST(Generator, RewritesItsOwnPackButLeavesOtherFoldersAlone) {
    pbtest::TempDir dir;
    std::vector<std::string> errors;
    const std::string pack = dir.path() + "pack";
    ASSERT_TRUE(assetpack::generatePack(small(), pack, PB_PLACEHOLDER_FONT, errors));
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the generator runs again.
    std::ofstream(pack + "/stale.png") << "left from an older manifest";
    // The same folder a second time: the call has to succeed although the folder is already full,
    // and has to clear out the file the manifest does not name.
    ASSERT_TRUE(assetpack::generatePack(small(), pack, PB_PLACEHOLDER_FONT, errors));
    EXPECT_FALSE(fs::exists(pack + "/stale.png"));

    const std::string foreign = dir.path() + "art";
    fs::create_directories(foreign);
    std::ofstream(foreign + "/real.png") << "someone's work";
    EXPECT_FALSE(assetpack::generatePack(small(), foreign, PB_PLACEHOLDER_FONT, errors));
    EXPECT_TRUE(fs::exists(foreign + "/real.png"));
    // The errors vector is shared by all three calls, so the refusal is looked for in its last
    // entry.
    EXPECT_NE(errors.back().find("did not write"), std::string::npos) << errors.back();
}

// Each picture carries its role on a light plate; a see-through overlay keeps its label in its
// top-right corner, leaving its middle clear for the picture below.
TEST(Generator, LabelsPicturesWithTheirRoleAndKeepsOverlaysClearInTheMiddle) {
    pbtest::TempDir dir;
    std::vector<std::string> errors;
    // plain.png and named.png have the same size and differ in name and role, which makes them
    // comparable pixel by pixel. veil.png has fill=0 and serves the transparency checks.
    auto manifest = Manifest::parse(
        "screen S\n"
        "picture plain.png 200x120\n"
        "role more button\n"
        "picture named.png 200x120\n"
        "role veil\n"
        "picture veil.png 640x384 fill=0\n",
        errors);
    ASSERT_TRUE(manifest);
    ASSERT_TRUE(assetpack::generatePack(*manifest, dir.path() + "pack", PB_PLACEHOLDER_FONT, errors))
        << errors[0];
    // Failures here use EXPECT because gtest's ASSERT macros return without a value and this
    // lambda has to return a surface. A failed load therefore yields null, which SDL_FreeSurface
    // accepts and the ASSERT after the three loads catches. The caller owns the surface returned.
    auto load = [&](const char* name) {
        SDL_Surface* loaded = IMG_Load((dir.path() + "pack/" + name).c_str());
        EXPECT_TRUE(loaded) << name;
        SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(loaded);
        return rgba;
    };
    // RGBA32 puts the bytes in the order R, G, B, A on any machine, so alpha is at offset 3 of
    // each four-byte pixel. Rows are stepped by pitch, which may be larger than the width times 4.
    auto alphaAt = [](SDL_Surface* s, int x, int y) {
        return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
    };
    SDL_Surface* plain = load("plain.png");
    SDL_Surface* named = load("named.png");
    SDL_Surface* veil = load("veil.png");
    ASSERT_TRUE(plain && named && veil);
    // The role is drawn: the same box with and without one differs (the name too, but the
    // colours come from the names, so only the labels are compared in the middle rows).
    int differ = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 20; x < 180; ++x) {
            const auto* a = static_cast<const uint8_t*>(plain->pixels) + y * plain->pitch + x * 4;
            const auto* b = static_cast<const uint8_t*>(named->pixels) + y * named->pitch + x * 4;
            // Compares how far red and green lie apart in each picture, not the colours
            // themselves: (200, 150) and (180, 130) both give 50 and count as equal. Each pixel
            // adds 0 or 1, out of 160 x 60 = 9600 looked at.
            differ += std::abs(int(a[0]) - int(a[1])) != std::abs(int(b[0]) - int(b[1]));
        }
    EXPECT_GT(differ, 100);
    // (320, 192) is the exact centre of the 640x384 picture.
    EXPECT_EQ(alphaAt(veil, 320, 192), 0) << "nothing over the middle of what lies below";
    EXPECT_EQ(alphaAt(veil, 100, 300), 0);
    EXPECT_GT(alphaAt(veil, 620, 20), 100) << "the label's plate in the top-right corner";
    SDL_FreeSurface(plain);
    SDL_FreeSurface(named);
    SDL_FreeSurface(veil);
}

// The engine's own atlas reader takes every generated atlas, with every frame at its size.
class PackInEngine : public pbtest::EngineTest {};

TEST_F(PackInEngine, LoadsEveryAtlasWithItsFrames) {
    auto& frames = engine().frames();
    for (const auto& a : Manifest::builtIn().assets()) {
        if (a.kind != Kind::Atlas) continue;
        ASSERT_TRUE(frames.addSpriteFramesWithFile(a.name)) << a.name;
        for (const auto& f : a.frames) {
            auto frame = frames.findFrame(f.name);
            ASSERT_TRUE(frame) << f.name << " in " << a.name;
            EXPECT_EQ(frame->originalSize().width, f.size.w) << f.name;
            EXPECT_EQ(frame->originalSize().height, f.size.h) << f.name;
        }
        // Dropping the frames before the next atlas is loaded keeps a frame name that two atlases
        // share from being answered by the earlier one.
        frames.removeSpriteFramesFromFile(a.name);
    }
    EXPECT_FALSE(logged("cannot load"));
}

TEST_F(PackInEngine, ParticleDescriptionsGiveAVisibleSparkle) {
    for (const auto& a : Manifest::builtIn().assets()) {
        if (a.kind != Kind::Particle) continue;
        auto emitter = eng::ParticleSystem::create(a.name);
        ASSERT_FALSE(emitter->isEmpty()) << a.name;
        // Six steps of 1/60 s make a tenth of a second of simulated time, by which the first
        // particles have to be out.
        for (int i = 0; i < 6; ++i) emitter->update(eng::Seconds{1.0f / 60});
        EXPECT_GT(emitter->particleCount(), 0u) << a.name;
    }
    EXPECT_FALSE(logged("stays empty"));
}

// Sounds keep their ".mp3" names but hold WAV data; the mixer must take them by content, as
// effects and as music, and each effect must sound different.
TEST(GeneratedPack, SoundsDecodeByContentAndDiffer) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound device needed
    // SDL picks its audio driver when the subsystem starts, so the variable has to be set before
    // this call. The 0 passed to setenv keeps a driver already chosen in the environment.
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    // The mixer has to be open before anything is loaded, since Mix_LoadWAV converts each sound to
    // the format chosen here.
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    std::set<std::vector<unsigned char>> distinct;
    int sounds = 0;
    for (const auto& a : Manifest::builtIn().assets()) {
        if (a.kind != Kind::Effect && a.kind != Kind::Music) continue;
        const std::string path = pbtest::assetDir() + "/" + a.name;
        auto bytes = readAll(path);
        EXPECT_EQ(assetpack::soundFormat(bytes), "wav") << a.name;
        // The set holds whole file contents, so identical files collapse into one entry: three
        // sounds of which two are equal would leave 2 against a count of 3.
        distinct.insert(bytes);
        ++sounds;
        if (a.kind == Kind::Effect) {
            Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
            EXPECT_NE(chunk, nullptr) << a.name << ": " << Mix_GetError();
            if (chunk) Mix_FreeChunk(chunk);
        } else {
            // By content: a backend that goes by the ".mp3" name would hand WAV data to the MP3 decoder.
            Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
            // The 1 in the load call hands the stream to the mixer, which closes it, so only the
            // music itself is freed here.
            EXPECT_NE(music, nullptr) << a.name << ": " << Mix_GetError();
            if (music) Mix_FreeMusic(music);
        }
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), sounds);
    // Chunks and music were freed inside the loop, while the mixer was still open; the mixer then
    // closes before the audio subsystem under it.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A track that loops cleanly: the step from the last sample back to the first is no larger
// than the steps inside the track.
TEST(GeneratedPack, MusicLoopsWithoutAClick) {
    for (const auto& a : Manifest::builtIn().assets()) {
        if (a.kind != Kind::Music) continue;
        auto bytes = readAll(pbtest::assetDir() + "/" + a.name);
        // 44 bytes of WAV header, then 22050 samples of two bytes each. The check also guards the
        // reads below, which would run past the end of a short file.
        ASSERT_GT(bytes.size(), 44u + 22050u * 2) << a.name << " is shorter than a second";
        // Joins two bytes, low one first, into a signed sample: 0xFF 0xFF gives 65535, which
        // becomes -1 as int16_t. Differences of samples are computed as int, so even 32767 -
        // (-32768) = 65535 does not overflow.
        auto sample = [&](size_t i) {
            return static_cast<int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
        };
        size_t n = (bytes.size() - 44) / 2;
        int largestStep = 0;
        for (size_t i = 1; i < n; ++i)
            largestStep = std::max(largestStep, std::abs(sample(i) - sample(i - 1)));
        // The seam may be as large as the largest inner step. Silence would pass this with 0 <= 0,
        // hence the next check.
        EXPECT_LE(std::abs(sample(0) - sample(n - 1)), largestStep) << a.name;
        EXPECT_GT(largestStep, 0) << a.name << " is silent";
    }
}

// The label becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores. An empty format means the bytes are not recognised as a sound.
struct SoundCase {
    const char* label;
    std::vector<unsigned char> bytes;
    const char* format;
};

class SoundSniffing : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundSniffing, NamesWhatTheMixerWouldRecognise) {
    EXPECT_EQ(assetpack::soundFormat(GetParam().bytes), GetParam().format);
}

// Builds a 44-byte header followed by dataBytes zeros, while the data chunk claims declared bytes;
// the two differ on purpose in some cases. wav(1, 10, 100) gives 54 bytes that promise 100 of
// sound. Only the low byte of channels is stored, and the RIFF size stays 0, so the Wav case also
// requires that size to be tolerated.
std::vector<unsigned char> wav(uint16_t channels, uint32_t dataBytes, uint32_t declared) {
    std::vector<unsigned char> b = {'R',
                                    'I',
                                    'F',
                                    'F',
                                    0,
                                    0,
                                    0,
                                    0,
                                    'W',
                                    'A',
                                    'V',
                                    'E',
                                    'f',
                                    'm',
                                    't',
                                    ' ',
                                    16,
                                    0,
                                    0,
                                    0,
                                    1,
                                    0,
                                    static_cast<unsigned char>(channels),
                                    0,
                                    0x22,
                                    0x56,
                                    0,
                                    0,
                                    0x44,
                                    0xAC,
                                    0,
                                    0,
                                    2,
                                    0,
                                    16,
                                    0,
                                    'd',
                                    'a',
                                    't',
                                    'a'};
    // WAV sizes are little-endian: 100 is stored as 100, 0, 0, 0 and 300 would be 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(declared >> (8 * i)));
    b.resize(b.size() + dataBytes, 0);
    return b;
}

// The cases expecting "" cover a data chunk longer than the file, a channel count of zero, an
// image, and no bytes at all, where there is nothing to read.
INSTANTIATE_TEST_SUITE_P(Headers, SoundSniffing,
                         ::testing::Values(SoundCase{"Wav", wav(1, 100, 100), "wav"},
                                           SoundCase{"WavDataPastTheEnd", wav(1, 10, 100), ""},
                                           SoundCase{"WavNoChannels", wav(0, 100, 100), ""},
                                           SoundCase{"Id3", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}, "mp3"},
                                           SoundCase{"MpegFrame", {0xFF, 0xFB, 0x90, 0x64}, "mp3"},
                                           SoundCase{"Ogg", {'O', 'g', 'g', 'S', 0}, "ogg"},
                                           SoundCase{"Png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, ""},
                                           SoundCase{"Empty", {}, ""}),
                         [](const ::testing::TestParamInfo<SoundCase>& param) { return param.param.label; });
