// The audio facade over the recording backend: effect ids, the one background track, volume,
// what is published and what the backend is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "support/EngineFixture.hpp"

namespace {

using Music = eng::RecordingAudioBackend::MusicState;

// Drives the engine's audio facade and checks it from two other sides: the recording backend,
// reached through audio(), shows what was handed down, and recorder() holds the events that were
// published. The backend is given resolved paths, which asset() works out for comparison, while
// the events carry the name the caller used. Effects are followed by the id each play returns,
// whereas music is a single track with a state and a volume.
class AudioTest : public pbtest::EngineTest {
  protected:
    eng::Audio& facade() { return engine().audio(); }
    std::string asset(const std::string& name) { return engine().files().fullPathForFilename(name); }
};

TEST_F(AudioTest, EffectIdsAreNewForEveryPlayAndAStaleIdStopsNothing) {
    const int click = facade().playEffect("click.mp3");
    const int loop = facade().playEffect("motor.mp3", true);
    EXPECT_EQ(click, 1);
    EXPECT_EQ(loop, 2);
    // Ids 1 and 2 are both stopped here, so a counter that started again would hand out 1 next
    // instead of 3.
    facade().stopAllEffects();
    const int after = facade().playEffect("click.mp3");
    EXPECT_EQ(after, 3) << "ids are never reused within a run, not even after stopping all";

    facade().stopEffect(click);  // ended long ago
    facade().stopEffect(12345);  // never given
    EXPECT_TRUE(audio().isEffectPlaying(after));
    facade().stopEffect(after);
    EXPECT_FALSE(audio().isEffectPlaying(after));
    facade().stopEffect(after);  // twice: nothing more happens
    ASSERT_EQ(audio().effects.size(), 0u);

    facade().playEffect("motor.mp3", true);
    // An ASSERT, since the lines after it index element 0.
    ASSERT_EQ(audio().effects.size(), 1u);
    EXPECT_EQ(audio().effects[0].path, asset("motor.mp3")) << "the backend gets the resolved path";
    EXPECT_TRUE(audio().effects[0].loop);
}

TEST_F(AudioTest, PlayingReplacesTheTrackAndStartsItOverEvenWhenItIsTheSameFile) {
    facade().playBackgroundMusic("bg_main.mp3", true);
    facade().playBackgroundMusic("p1.mp3", false);
    EXPECT_EQ(audio().track, asset("p1.mp3"));
    EXPECT_FALSE(audio().trackLoops);
    facade().playBackgroundMusic("p1.mp3", false);
    // Three plays, three starts: bg_main.mp3, p1.mp3 and p1.mp3 again. A facade that skipped a
    // file already playing would stop at 2.
    EXPECT_EQ(audio().trackStarts, 3);
    EXPECT_TRUE(facade().isBackgroundMusicPlaying());
}

// One row per sequence of calls: what a listener hears at the end.
struct MusicCase {
    const char* what;
    std::vector<const char*> calls;  // play, stop, pause, resume
    Music heard;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of MusicCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const MusicCase& c, std::ostream* os) {
    *os << c.what;
}

class MusicState : public AudioTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicState, FollowsPauseResumeAndStop) {
    // Copying each call into a std::string makes the == below compare text and not pointers. A
    // word outside the four matches nothing and is passed over silently.
    for (const std::string call : GetParam().calls) {
        if (call == "play") facade().playBackgroundMusic("bg.mp3", true);
        if (call == "stop") facade().stopBackgroundMusic();
        if (call == "pause") facade().pauseBackgroundMusic();
        if (call == "resume") facade().resumeBackgroundMusic();
    }
    EXPECT_EQ(audio().music, GetParam().heard);
    // Paused and Stopped both have to answer false here; the line above tells them apart.
    EXPECT_EQ(facade().isBackgroundMusicPlaying(), GetParam().heard == Music::Playing);
}

// In PauseAfterStopDoesNothing the final resume exposes a wrong pause: had pause turned Stopped
// into Paused, resume would go on to Playing.
INSTANTIATE_TEST_SUITE_P(
    Audio, MusicState,
    ::testing::Values(MusicCase{"PauseThenResume", {"play", "pause", "resume"}, Music::Playing},
                      MusicCase{"PausedStaysPaused", {"play", "pause", "pause"}, Music::Paused},
                      MusicCase{"ResumeAfterStopDoesNothing", {"play", "stop", "resume"}, Music::Stopped},
                      MusicCase{
                          "PauseAfterStopDoesNothing", {"play", "stop", "pause", "resume"}, Music::Stopped},
                      MusicCase{"ResumeWithoutPauseIsHarmless", {"play", "resume"}, Music::Playing},
                      MusicCase{"PlayWhilePausedStartsAfresh", {"play", "pause", "play"}, Music::Playing},
                      MusicCase{"NothingPlayedYet", {"pause", "resume"}, Music::Stopped}),
    [](const ::testing::TestParamInfo<MusicCase>& p) { return std::string(p.param.what); });

TEST_F(AudioTest, TheVolumeIsClampedAndCarriesOverToEveryTrack) {
    struct Case {
        float asked, kept;
    };
    // NAN needs a case of its own because every ordering comparison with it is false, so a clamp
    // built from < and > alone would let it through. It has to end as 0.
    for (Case c :
         {Case{0.4f, 0.4f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{NAN, 0.0f}, Case{1.0f, 1.0f}}) {
        facade().setBackgroundMusicVolume(c.asked);
        EXPECT_FLOAT_EQ(facade().backgroundMusicVolume(), c.kept) << c.asked;
        EXPECT_FLOAT_EQ(audio().volume, c.kept) << c.asked;
    }
    facade().setBackgroundMusicVolume(0.3f);
    facade().playBackgroundMusic("a.mp3", true);
    audio().volume = 1.0f;  // as if a backend forgot it between tracks
    // Starting the second track has to bring the backend from 1.0 back to 0.3, which shows that
    // the facade keeps the volume itself and sends it again.
    facade().playBackgroundMusic("b.mp3", true);
    EXPECT_FLOAT_EQ(audio().volume, 0.3f);

    auto fresh = std::make_unique<eng::RecordingAudioBackend>();
    // Taken before the move, because fresh is empty afterwards and the facade owns the backend.
    eng::RecordingAudioBackend* next = fresh.get();
    facade().setBackend(std::move(fresh));
    EXPECT_FLOAT_EQ(next->volume, 0.3f) << "a new backend gets the volume";
}

TEST_F(AudioTest, EveryCallIsPublishedWithTheNameTheAppGave) {
    facade().preloadBackgroundMusic("bg.mp3");
    facade().playBackgroundMusic("bg.mp3", true);
    facade().setBackgroundMusicVolume(0.5f);
    facade().pauseBackgroundMusic();
    facade().preloadEffect("click.mp3");
    const int id = facade().playEffect("click.mp3", false);
    facade().stopEffect(id);
    facade().stopAllEffects();

    const auto music = recorder().all<eng::MusicEvent>();
    // Four calls, four events in call order: preload, play, volume, pause. The count is asserted
    // first because the indexes below rely on it.
    ASSERT_EQ(music.size(), 4u);
    EXPECT_EQ(music[0].op, "preload");
    EXPECT_EQ(music[1].op, "play");
    EXPECT_EQ(music[1].file, "bg.mp3");
    EXPECT_EQ(music[1].loop, true);
    // 0.5 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(music[2].volume, 0.5f);
    EXPECT_EQ(music[3].op, "pause");
    const auto effects = recorder().all<eng::EffectEvent>();
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects[1].op, "play");
    EXPECT_EQ(effects[1].file, "click.mp3");
    EXPECT_EQ(effects[1].id, id);
    EXPECT_EQ(effects[2].op, "stop");
    EXPECT_EQ(effects[2].id, id);
    // stopAll is published although the one effect had already been stopped.
    EXPECT_EQ(effects[3].op, "stopAll");
}

}  // namespace
