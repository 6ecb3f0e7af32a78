// The SDL2_mixer backend on SDL's dummy audio driver: formats recognised by content, music
// replace / pause / resume / volume, effect ids against reused channels, failures logged.
// The sounds are long (several seconds) so that nothing ends while a test runs; where a
// test needs an effect to have ended, it halts the channel the way the end of a sound does.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#if PB_HAVE_VORBISENC
#include <vorbis/vorbisenc.h>
#endif

#include "engine/audio/MixerAudio.hpp"
#include "support/EngineFixture.hpp"
#include "support/ZipWriter.hpp"

namespace {

using Bytes = std::vector<unsigned char>;
// Samples per second, shared by the tone and both encoders: a header with another rate would
// change the length and pitch of the sound.
constexpr int kRate = 22050;

// A 440 Hz sine at 0.3 of full scale, so converting it to 16 bits cannot overflow. Five seconds
// make 110250 samples.
std::vector<float> tone(double seconds) {
    std::vector<float> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * float(std::sin(double(i) * 2 * M_PI * 440 / kRate));
    return samples;
}

// Lowest byte first, as RIFF wants it, whatever the byte order of the machine: 22050 is 0x5622 and
// becomes 22 56 00 00.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Copies the characters without the closing zero, since chunk names in the file are exactly as
// long as their text.
void putText(Bytes& b, const char* s) {
    b.insert(b.end(), s, s + std::strlen(s));
}

// 16-bit mono PCM in a RIFF/WAVE container.
Bytes wav(double seconds) {
    const std::vector<float> samples = tone(seconds);
    Bytes b;
    putText(b, "RIFF");
    // The size of everything after this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the data chunk's header, then two bytes per sample. Five seconds give 36 + 220500 = 220536.
    put32(b, uint32_t(36 + samples.size() * 2));
    putText(b, "WAVEfmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, kRate);
    // Bytes per second: one channel of two bytes per sample. The next two fields, 2 bytes per
    // frame and 16 bits per sample, have to agree with it.
    put32(b, kRate * 2);
    put16(b, 2);
    put16(b, 16);
    putText(b, "data");
    put32(b, uint32_t(samples.size() * 2));
    // Goes through int16_t first, so a negative sample keeps its two's complement bits when it is
    // written as unsigned.
    for (float s : samples) put16(b, uint16_t(int16_t(s * 32767)));
    return b;
}

#if PB_HAVE_VORBISENC
// Ogg Vorbis, mono.
Bytes ogg(double seconds) {
    Bytes out;
    // A page only points into the stream's own memory, which later calls on the stream reuse, so
    // its bytes are copied out at once.
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, kRate, 0.1f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentPacket, codes;
    // A Vorbis stream opens with these three packets, in this order. They are flushed to pages of
    // their own before any sound, because the audio must begin on a fresh page.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codes);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codes);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) append(page);

    const std::vector<float> samples = tone(seconds);
    size_t done = 0;
    for (bool ended = false; !ended;) {
        // Feeds the encoder at most 1024 samples a turn. When all are in, n is 0 and that turn
        // finishes the stream.
        const size_t n = std::min<size_t>(1024, samples.size() - done);
        if (n == 0) {
            // Zero samples tell the encoder that the input is over, so it can mark its last packet
            // as the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            std::memcpy(buffer[0], samples.data() + done, n * sizeof(float));
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        }
        // One chunk of input may yield no block or several, so each stage is emptied before more
        // samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Gives out only pages that are ready; a partly filled one waits for more packets.
                while (ogg_stream_pageout(&stream, &page)) {
                    append(page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Writes whatever is still held back if the closing page has not come out above, and ends
        // the loop in either case.
        if (n == 0 && !ended) {
            while (ogg_stream_flush(&stream, &page)) append(page);
            ended = true;
        }
    }
    // Cleared in the reverse order of their setup, since the block refers to the encoder state and
    // that state to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
#endif

class MixerTest : public pbtest::EngineTest {
  protected:
    // A driver already set in the environment is kept. A constructor cannot use the ASSERT macros,
    // so a failed open is only noted here, and the tests check the pointer themselves before using
    // it.
    MixerTest() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // when run by hand, outside CTest
        std::string error;
        mixer = eng::MixerAudioBackend::open({}, &error);
        EXPECT_TRUE(mixer) << "no mixer on the dummy driver: " << error;
    }

    // The content is independent of the name, which is what lets a test put WAV data behind an mp3
    // name. The stream is a temporary and is closed before the path is returned, so the mixer
    // finds the complete file.
    std::string file(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.path() + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Counts matching lines, not matches, so tests can tell a message logged once from one
    // repeated on each call.
    int logLinesWith(const std::string& needle) const {
        int n = 0;
        for (const auto& line : logLines()) n += line.find(needle) != std::string::npos;
        return n;
    }

    // Declared before the mixer and therefore destroyed after it: the device closes while the
    // folder still exists.
    pbtest::TempDir folder;
    std::unique_ptr<eng::MixerAudioBackend> mixer;
};

// --- formats -------------------------------------------------------------------------------

struct Sniff {
    // Also becomes part of the test's name, where only letters, digits and underscores are
    // allowed.
    const char* what;
    Bytes head;
    const char* path;
    // The expected answer; an empty string means that neither bytes nor name settled it.
    const char* format;
};
// Without this a failing test would print the raw bytes of the struct.
void PrintTo(const Sniff& c, std::ostream* os) {
    *os << c.what;
}

class DetectFormat : public ::testing::TestWithParam<Sniff> {};

TEST_P(DetectFormat, TrustsTheBytesBeforeTheName) {
    const Sniff& c = GetParam();
    EXPECT_EQ(eng::MixerAudioBackend::detectFormat(c.head.data(), c.head.size(), c.path), c.format);
}

// The bytes of a literal, zeros included.
template <size_t N>
Bytes text(const char (&s)[N]) {
    // Takes the length from the array, less the closing zero. strlen would stop at the first zero
    // inside the header bytes.
    return Bytes(s, s + N - 1);
}

// Known bytes win over the name, and the name counts only when they settle nothing, as with the
// RIFF file that is AVI. Extensions match in either case, and a dot in a folder name is not an
// extension. The AVI literal is split because its A would otherwise be read as another digit of
// the \x00 before it.
INSTANTIATE_TEST_SUITE_P(
    Mixer, DetectFormat,
    ::testing::Values(Sniff{"WavBehindMp3Name", text("RIFF\x24\x01\x00\x00WAVEfmt "), "p1.mp3", "wav"},
                      Sniff{"VorbisBehindMp3Name", text("OggS\x00\x02........vorbis"), "p1.mp3", "ogg"},
                      Sniff{"OpusInOgg", text("OggS\x00\x02.......OpusHead"), "click.ogg", "opus"},
                      Sniff{"Id3Tag", text("ID3\x03\x00"), "music.wav", "mp3"},
                      Sniff{"Mp3FrameSync", Bytes{0xFF, 0xFB, 0x90, 0x00}, "noname", "mp3"},
                      Sniff{"FlacBehindOggName", text("fLaC\x00\x00"), "a.ogg", "flac"},
                      Sniff{"RiffThatIsNoWave",
                            text("RIFF\x24\x01\x00\x00"
                                 "AVI LIST"),
                            "x.ogg", "ogg"},
                      Sniff{"UnknownBytesKnownName", text("????????"), "sound/EFFECT.MP3", "mp3"},
                      Sniff{"NothingKnown", text("????????"), "folder.mp3/readme", ""},
                      Sniff{"EmptyFile", Bytes{}, "empty.wav", "wav"}),
    [](const ::testing::TestParamInfo<Sniff>& p) { return std::string(p.param.what); });

struct Content {
    const char* what;
    const char* kind;  // "wav" or "ogg"
    const char* name;
};
void PrintTo(const Content& c, std::ostream* os) {
    *os << c.what;
}

// Joins the fixture with a parameter, so each case runs with a newly opened mixer and its own
// folder.
class ByContent : public MixerTest, public ::testing::WithParamInterface<Content> {};

TEST_P(ByContent, PlaysAsMusicAndAsAnEffectWhateverTheName) {
    const Content& c = GetParam();
    ASSERT_TRUE(mixer);
    Bytes bytes;
    if (std::string(c.kind) == "wav") bytes = wav(5);
#if PB_HAVE_VORBISENC
    if (std::string(c.kind) == "ogg") bytes = ogg(5);
#endif
    // The buffer is still empty only for an ogg case built without the encoder, which is skipped
    // and not failed.
    if (bytes.empty()) GTEST_SKIP() << "no Vorbis encoder to make the sound with";
    const std::string path = file(c.name, bytes);

    mixer->playMusic(path, true);
    EXPECT_TRUE(mixer->isMusicPlaying());
    EXPECT_EQ(mixer->currentTrack(), path);
    mixer->playEffect(1, path, false);
    EXPECT_TRUE(mixer->isEffectPlaying(1));
    // Both plays must succeed without a word in the log; a fallback that worked but complained
    // would fail here.
    EXPECT_EQ(logLinesWith("Audio:"), 0);
}

INSTANTIATE_TEST_SUITE_P(Mixer, ByContent,
                         ::testing::Values(Content{"WavNamedMp3", "wav", "mooncake-zhong.mp3"},
                                           Content{"OggNamedMp3", "ogg", "p1.mp3"},
                                           Content{"WavNamedOgg", "wav", "click.ogg"},
                                           Content{"OggWithoutExtension", "ogg", "narration"},
                                           Content{"PlainWav", "wav", "bell.wav"}),
                         [](const ::testing::TestParamInfo<Content>& p) {
                             return std::string(p.param.what);
                         });

TEST_F(MixerTest, AnUnplayableFileIsOneLogLineAndASilentCall) {
    ASSERT_TRUE(mixer);
    const std::string good = file("bg.mp3", wav(5));
    const std::string junk = file("junk.mp3", text("this is not a sound at all, only text"));
    const std::string missing = folder.path() + "missing.mp3";
    mixer->playEffect(1, good, true);
    // Each round uses new effect ids, 2 and 3 for the junk, 4 and 5 for the missing file, but the
    // same paths. A message tied to the path is therefore logged once, while one tied to the id
    // would come twice.
    for (int round = 0; round < 2; ++round) {
        mixer->playEffect(2 + round, junk, false);
        mixer->playEffect(4 + round, missing, false);
        mixer->preloadEffect(missing);
    }
    EXPECT_FALSE(mixer->isEffectPlaying(2));
    EXPECT_FALSE(mixer->isEffectPlaying(4));
    EXPECT_TRUE(mixer->isEffectPlaying(1)) << "the others play on";
    EXPECT_EQ(logLinesWith("Audio: cannot play \"" + junk + "\": not a sound the mixer can decode"), 1);
    EXPECT_EQ(logLinesWith("Audio: cannot play \"" + missing + "\": file not found"), 1);

    mixer->playMusic(good, true);
    // The good track is playing at this point, so the check that nothing plays shows that the
    // failed request stopped it.
    mixer->playMusic(missing, true);
    EXPECT_FALSE(mixer->isMusicPlaying()) << "the new track replaced the old one, even though it cannot play";
    EXPECT_EQ(mixer->currentTrack(), "");
    // Still one line after two effect plays, two preloads and one music play of the missing file:
    // the report is shared between effects and music.
    EXPECT_EQ(logLinesWith(missing), 1);
}

// --- music ---------------------------------------------------------------------------------

TEST_F(MixerTest, MusicReplacesPausesResumesAndKeepsItsVolume) {
    ASSERT_TRUE(mixer);
    const std::string menu = file("menu.mp3", wav(5));
    const std::string page = file("page.mp3", wav(5));

    mixer->setMusicVolume(0.5f);
    mixer->playMusic(menu, true);
    // Passing -1 asks for the volume without changing it. The mixer's scale runs to 128, so 0.5
    // reads as 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    mixer->playMusic(page, false);
    EXPECT_EQ(mixer->currentTrack(), page);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64) << "the volume carries over to the next track";
    mixer->playMusic(page, false);  // the same file again: started over
    EXPECT_TRUE(mixer->isMusicPlaying());

    mixer->pauseMusic();
    EXPECT_FALSE(mixer->isMusicPlaying());
    EXPECT_TRUE(mixer->isMusicPaused());
    mixer->resumeMusic();
    EXPECT_TRUE(mixer->isMusicPlaying());

    mixer->stopMusic();
    // Resuming after a stop must not bring the old track back; the empty track name shows that it
    // was let go.
    mixer->resumeMusic();
    EXPECT_FALSE(mixer->isMusicPlaying()) << "nothing to resume after a stop";
    EXPECT_FALSE(mixer->isMusicPaused());
    EXPECT_EQ(mixer->currentTrack(), "");

    struct Case {
        float volume;
        int mixerVolume;
    };
    // Values are clamped to 0-1 before scaling, so 2 gives 128 and -1 gives 0. NaN, which passes
    // no ordinary comparison, must come out as 0, and 0.25 gives 32.
    for (Case c : {Case{0, 0}, Case{1, 128}, Case{2, 128}, Case{-1, 0}, Case{NAN, 0}, Case{0.25f, 32}}) {
        mixer->setMusicVolume(c.volume);
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixerVolume) << c.volume;
    }
}

TEST_F(MixerTest, MutingSilencesTheOutputAndUnmutingRestoresTheVolumesAskedFor) {
    ASSERT_TRUE(mixer);
    mixer->setMusicVolume(0.5f);
    mixer->playMusic(file("menu.mp3", wav(5)), true);
    mixer->setMuted(true);
    EXPECT_TRUE(mixer->isMuted());
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    // The master volume covers the effect channels and not the music, so muting has to bring both
    // to 0.
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    mixer->setMusicVolume(0.25f);  // asked for while muted: stays unheard
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_TRUE(mixer->isMusicPlaying()) << "the track plays on, unheard";
    mixer->setMuted(false);
    // 0.25 of 128, the volume asked for during the mute, and not the 64 that was in force before
    // it.
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
}

// --- effects -------------------------------------------------------------------------------

TEST_F(MixerTest, AStaleIdNeverStopsTheEffectNowOnItsChannel) {
    ASSERT_TRUE(mixer);
    const std::string click = file("click.mp3", wav(5));
    const std::string bell = file("bell.mp3", wav(5));

    // Stopped, then its channel reused.
    mixer->playEffect(1, click, false);
    // Remembered so that the later steps can prove that the same channel was taken again; a
    // negative number would mean the effect has none.
    const int channel = mixer->channelOf(1);
    ASSERT_GE(channel, 0);
    mixer->stopEffect(1);
    EXPECT_FALSE(mixer->isEffectPlaying(1));
    mixer->playEffect(2, bell, false);
    // An ASSERT, because on a different channel the late stop below could do no harm and the test
    // would prove nothing.
    ASSERT_EQ(mixer->channelOf(2), channel) << "the freed channel is taken again";
    mixer->stopEffect(1);
    EXPECT_TRUE(mixer->isEffectPlaying(2));

    // Ended by itself (what the mixer does at a sound's end), then its channel reused.
    Mix_HaltChannel(channel);
    // The halt went straight to SDL_mixer, past the backend, which must still notice that its
    // effect is over.
    EXPECT_FALSE(mixer->isEffectPlaying(2));
    mixer->playEffect(3, click, true);
    ASSERT_EQ(mixer->channelOf(3), channel);
    mixer->stopEffect(2);
    mixer->stopEffect(99);  // never given
    EXPECT_TRUE(mixer->isEffectPlaying(3));
    // The current id does stop the channel, so the stale stops above had no effect because of
    // their ids and not because stopping fails.
    mixer->stopEffect(3);
    EXPECT_FALSE(mixer->isEffectPlaying(3));
    EXPECT_FALSE(Mix_Playing(channel));
}

TEST_F(MixerTest, StopAllStopsEveryEffectAndLeavesTheMusic) {
    ASSERT_TRUE(mixer);
    const std::string sound = file("s.mp3", wav(5));
    mixer->playMusic(sound, true);
    // Even ids loop and odd ones play once, so both kinds are there to be stopped.
    for (int id = 1; id <= 5; ++id) mixer->playEffect(id, sound, id % 2 == 0);
    for (int id = 1; id <= 5; ++id) EXPECT_TRUE(mixer->isEffectPlaying(id)) << id;
    mixer->stopAllEffects();
    for (int id = 1; id <= 5; ++id) EXPECT_FALSE(mixer->isEffectPlaying(id)) << id;
    EXPECT_TRUE(mixer->isMusicPlaying());
    // With -1 this counts the channels in use. Music does not play on a channel, so 0 is right
    // while the track goes on.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// Starts with two channels, may grow to three, and has a cache budget of one byte, so the limits
// are reached with a handful of sounds.
class FewChannels : public MixerTest {
  protected:
    FewChannels() {
        eng::MixerOptions o;
        o.effectChannels = 2;
        o.maxEffectChannels = 3;
        o.effectCacheBytes = 1;  // nothing is kept that does not sound
        // The base class has already opened a mixer and only one can be open at a time, so it is
        // closed first. Assigning directly would call open while the old one still exists.
        mixer.reset();
        mixer = eng::MixerAudioBackend::open(o);
    }
};

TEST_F(FewChannels, ChannelsGrowToTheLimitThenAnEffectIsRefusedWithALogLine) {
    ASSERT_TRUE(mixer);
    const std::string sound = file("s.mp3", wav(5));
    EXPECT_EQ(mixer->allocatedChannels(), 2);
    // Effects 1 and 2 fill the starting channels, 3 makes the mixer add one, and 4 finds all three
    // busy and is refused without cutting off another.
    for (int id = 1; id <= 4; ++id) mixer->playEffect(id, sound, false);
    EXPECT_EQ(mixer->allocatedChannels(), 3);
    for (int id = 1; id <= 3; ++id) EXPECT_TRUE(mixer->isEffectPlaying(id)) << id;
    EXPECT_FALSE(mixer->isEffectPlaying(4));
    EXPECT_EQ(logLinesWith("Audio: effect 4 (\"" + sound + "\") not played: all 3 channels are busy"), 1);
}

TEST_F(FewChannels, DecodedEffectsOverTheBudgetGoOnceTheyAreSilent) {
    ASSERT_TRUE(mixer);
    const std::string a = file("a.mp3", wav(2)), b = file("b.mp3", wav(2)), c = file("c.mp3", wav(2));
    mixer->playEffect(1, a, false);
    mixer->playEffect(2, b, false);
    // Two decoded sounds are far over the one-byte budget, yet a sound in use must not be freed,
    // so the budget gives way while they play.
    EXPECT_EQ(mixer->loadedEffectCount(), 2u) << "both sound: both stay";
    mixer->stopAllEffects();
    // Loading c makes room by dropping a and b, silent since the stop, and only c remains.
    mixer->playEffect(3, c, false);
    EXPECT_EQ(mixer->loadedEffectCount(), 1u) << "the silent ones went";
    // A dropped sound is decoded from its file again on the next play, while c, still sounding, is
    // left alone.
    mixer->playEffect(4, a, false);  // decoded again
    EXPECT_TRUE(mixer->isEffectPlaying(4));
    EXPECT_TRUE(mixer->isEffectPlaying(3));
}

// --- through the engine's audio ------------------------------------------------------------

TEST_F(MixerTest, TheFacadeResolvesAssetNamesAndHandsOutIdsTheMixerHonours) {
    ASSERT_TRUE(mixer);
    engine().files().setAssetRoot(folder.path());
    file("p1.mp3", wav(5));
    file("click.mp3", wav(5));
    // The facade takes ownership in the next step and leaves the fixture's pointer empty, so the
    // tests keep a plain pointer to look at the backend. It is valid as long as the facade holds
    // that backend.
    eng::MixerAudioBackend* backend = mixer.get();
    engine().audio().setBackend(std::move(mixer));
    eng::Audio& audio = engine().audio();

    audio.playBackgroundMusic("p1.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The facade passes on the full path under the asset root, although the caller gave only the
    // name.
    EXPECT_EQ(backend->currentTrack(), folder.path() + "p1.mp3");
    const int first = audio.playEffect("click.mp3");
    const int second = audio.playEffect("click.mp3", true);
    // The same sound played twice gets two ids, so stopping the first leaves the second, looping
    // one playing.
    EXPECT_NE(first, second);
    audio.stopEffect(first);
    EXPECT_FALSE(backend->isEffectPlaying(first));
    EXPECT_TRUE(backend->isEffectPlaying(second));
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The engine closes the device when it goes, with the backend.
}

// Waits until the device thread has mixed `chunks` more chunks (at most 5 s): a playing track is
// read from its source meanwhile.
void mixChunks(int chunks) {
    struct Count {
        std::mutex lock;
        std::condition_variable mixed;
        int chunks = 0;
    };
    // Static because the callback below is a plain function pointer and cannot capture a local.
    // The count therefore outlives each call and is set back to 0 before the callback is
    // installed.
    static Count count;
    {
        std::lock_guard hold(count.lock);
        count.chunks = 0;
    }
    Mix_SetPostMix(
        [](void*, Uint8*, int) {
            {
                std::lock_guard hold(count.lock);
                ++count.chunks;
            }
            count.mixed.notify_all();
        },
        nullptr);
    std::unique_lock hold(count.lock);
    // The condition is checked before waiting and after every wake-up, so chunks mixed before this
    // line count too. A timeout is not reported: the function just returns and the caller's own
    // checks decide.
    count.mixed.wait_for(hold, std::chrono::seconds(5), [&] { return count.chunks >= chunks; });
    // Released before the callback is removed. Removing it waits for the audio lock, which the
    // audio thread holds while its callback waits for this mutex; keeping both would deadlock.
    hold.unlock();
    Mix_SetPostMix(nullptr, nullptr);
}

// On the desktop the sounds may lie in an archive too: the mixer reads them through the asset
// source and decodes them from memory, the music streaming from bytes it keeps while it plays.
TEST_F(MixerTest, SoundsPlayFromAnArchiveAndADamagedOneIsSilent) {
    ASSERT_TRUE(mixer);
    const std::string apk = folder.path() + "sounds.apk";
    // The music is stored uncompressed, and the broken entry carries a checksum of 1 that does not
    // match its data, so reading it fails although the archive itself opens.
    pbtest::writeZip(apk, {{.name = "assets/p1.mp3", .data = wav(5), .deflate = false},
                           {.name = "assets/click.mp3", .data = wav(5)},
                           {.name = "assets/broken.mp3", .data = wav(1), .crc = 1u}});
    ASSERT_TRUE(engine().files().setAssetArchive(apk, "assets"));
    eng::MixerAudioBackend* backend = mixer.get();
    engine().audio().setBackend(std::move(mixer));
    eng::Audio& audio = engine().audio();

    audio.playBackgroundMusic("p1.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // A sound in an archive is named by the archive's path followed by the entry's, so log lines
    // and track names point to one place.
    EXPECT_EQ(backend->currentTrack(), apk + "/assets/p1.mp3");
    const int click = audio.playEffect("click.mp3");
    EXPECT_TRUE(backend->isEffectPlaying(click));
    // Three more chunks make the stream read on past its start, which shows that its bytes are
    // still held after the play call has returned.
    mixChunks(3);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    EXPECT_FALSE(backend->isEffectPlaying(audio.playEffect("broken.mp3")));
    EXPECT_FALSE(backend->isEffectPlaying(audio.playEffect("broken.mp3")));
    // Two failed plays leave one line from the asset source, with the reason, and one from the
    // mixer, which only learns that it got no file.
    EXPECT_EQ(logLinesWith("\"broken.mp3\" in the archive \"" + apk + "\" cannot be read (CRC error)"), 1);
    EXPECT_EQ(logLinesWith("cannot play \"" + apk + "/assets/broken.mp3\": file not found"), 1);
}

TEST_F(MixerTest, OnlyOneMixerOpensAtATime) {
    ASSERT_TRUE(mixer);
    std::string error;
    // Refused while the fixture's mixer is open, with the reason in the error string and a null
    // result.
    EXPECT_FALSE(eng::MixerAudioBackend::open({}, &error));
    EXPECT_EQ(error, "the mixer is already open in this process");
    mixer.reset();
    // Opens once the first one is gone. The new mixer is a temporary, closed again at the end of
    // the statement.
    EXPECT_TRUE(eng::MixerAudioBackend::open({}, &error)) << "closing frees the device";
}

}  // namespace
