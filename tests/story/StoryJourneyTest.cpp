// Reading the book the way a child does: pages 1 to 4 from the main menu's story button,
// forward with the next arrows and back with the back arrows, then home; the middle of the
// book, page 2 forward to page 11 and back to page 4, with the music of each stretch; and the
// whole book, page 1 to page 16 and back to page 1, then home.
#include <gtest/gtest.h>

#include "StoryFixture.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kStoryButton{376, 435};
constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr eng::Point kHome{50, 720};

// One turn of the page by an arrow: the scene change it asks for 0.4 s later, then the page it
// shows once the transition is over.
struct Turn {
    eng::Point arrow;
    const char* to;
    const char* transition;
    double seconds;
    bool backwards;
};

class StoryJourney : public storytest::StoryTest {
  protected:
    void turn(const Turn& t) {
        run(1s);  // a moment of reading
        clearLog();
        tap(t.arrow);
        run(0.45s);
        const auto scenes = sceneEvents();
        ASSERT_EQ(scenes.size(), 1u) << "towards " << t.to;
        EXPECT_EQ(scenes[0].layer, t.to);
        EXPECT_EQ(scenes[0].transition, t.transition);
        EXPECT_DOUBLE_EQ(scenes[0].duration, t.seconds);
        EXPECT_EQ(scenes[0].backwards, t.backwards);
        run(eng::Seconds(t.seconds + 0.1));
        ASSERT_EQ(screen(), t.to);
    }
};

TEST_F(StoryJourney, StoryButtonThenForwardAndBackThroughPagesOneToFour) {
    launchToMenu();
    tap(kStoryButton);
    run(0.4s);
    ASSERT_EQ(screen(), "YStoy_one");
    EXPECT_TRUE(audio().track.ends_with("bgmusic2.mp3"));

    const Turn turns[] = {
        {kNextArrow, "YStoy_two", "pageTurn", 1, false},  {kNextArrow, "YStoy_three", "slideInB", 1.5, false},
        {kNextArrow, "YStoy_four", "pageTurn", 1, false}, {kBackArrow, "YStoy_three", "pageTurn", 1, true},
        {kBackArrow, "YStoy_two", "pageTurn", 1, true},   {kBackArrow, "YStoy_one", "pageTurn", 1, true},
    };
    for (const auto& t : turns) {
        turn(t);
        // Page 2 starts the story's first track; pages 3 and 4 keep it.
        if (std::string(t.to) != "YStoy_one") {
            EXPECT_TRUE(audio().track.ends_with("bgmusic1.mp3")) << t.to;
        }
    }

    clearLog();
    tap(kHome);
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Stopped);
    run(0.45s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_EQ(analyticsCount("YStoy_one", 2), 1);
    EXPECT_EQ(analyticsCount("TzMainMenuScene", 1), 1);
}

// Page 7 switches to the third track, going back into page 7 starts it again and going back
// into page 6 restores the first one; every other turn leaves the music alone.
TEST_F(StoryJourney, ForwardFromPageTwoToElevenAndBackToFourWithTheMusicOfEachStretch) {
    startAt("YStoy_two");
    ASSERT_TRUE(audio().track.ends_with("bgmusic1.mp3"));
    struct Step {
        Turn turn;
        const char* track;  // playing once the page runs
        int restarts;       // times a track was started from its beginning by this turn
    };
    const Step steps[] = {
        {{kNextArrow, "YStoy_three", "slideInB", 1.5, false}, "bgmusic1.mp3", 0},
        {{kNextArrow, "YStoy_four", "pageTurn", 1, false}, "bgmusic1.mp3", 0},
        {{kNextArrow, "YStoy_five", "pageTurn", 1, false}, "bgmusic1.mp3", 0},
        {{kNextArrow, "YStoy_six", "pageTurn", 1, false}, "bgmusic1.mp3", 0},
        {{kNextArrow, "YStoy_seven", "pageTurn", 1, false}, "bgmusic3.mp3", 1},
        {{kNextArrow, "YStoy_eight", "pageTurn", 1, false}, "bgmusic3.mp3", 0},
        {{kNextArrow, "YStoy_nine", "pageTurn", 1, false}, "bgmusic3.mp3", 0},
        {{kNextArrow, "YStoy_ten", "pageTurn", 1, false}, "bgmusic3.mp3", 0},
        {{kNextArrow, "YStoy_eleven", "pageTurn", 1, false}, "bgmusic3.mp3", 0},
        {{kBackArrow, "YStoy_ten", "pageTurn", 1, true}, "bgmusic3.mp3", 0},
        {{kBackArrow, "YStoy_nine", "pageTurn", 1, true}, "bgmusic3.mp3", 0},
        {{kBackArrow, "YStoy_eight", "pageTurn", 1, true}, "bgmusic3.mp3", 0},
        {{kBackArrow, "YStoy_seven", "pageTurn", 1, true}, "bgmusic3.mp3", 1},
        {{kBackArrow, "YStoy_six", "pageTurn", 1, true}, "bgmusic1.mp3", 1},
        {{kBackArrow, "YStoy_five", "pageTurn", 1, true}, "bgmusic1.mp3", 0},
        {{kBackArrow, "YStoy_four", "pageTurn", 1, true}, "bgmusic1.mp3", 0},
    };
    for (const auto& s : steps) {
        const int starts = audio().trackStarts;
        turn(s.turn);
        EXPECT_TRUE(audio().track.ends_with(s.track)) << s.turn.to << ": " << audio().track;
        EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Playing) << s.turn.to;
        EXPECT_EQ(audio().trackStarts - starts, s.restarts) << s.turn.to;
    }
}

struct Page {
    const char* className;
    const char* track;    // the music while the page is read
    const char* arrival;  // the transition that brings the page in going forward
    double seconds;
    bool startsTrack;  // its set-up starts its track, whichever way the reader comes in
    bool backTrack;    // the frame restarts its track before turning back into it
};

// Page n at index n - 1. Page 16 comes in through page 15's next arrow, a plain page-turn.
const Page kBook[] = {
    {"YStoy_one", "bgmusic2.mp3", "none", 0, true, false},
    {"YStoy_two", "bgmusic1.mp3", "pageTurn", 1, true, false},
    {"YStoy_three", "bgmusic1.mp3", "slideInB", 1.5, false, false},
    {"YStoy_four", "bgmusic1.mp3", "pageTurn", 1, false, false},
    {"YStoy_five", "bgmusic1.mp3", "pageTurn", 1, false, false},
    {"YStoy_six", "bgmusic1.mp3", "pageTurn", 1, false, true},
    {"YStoy_seven", "bgmusic3.mp3", "pageTurn", 1, true, false},
    {"YStoy_eight", "bgmusic3.mp3", "pageTurn", 1, false, false},
    {"YStoy_nine", "bgmusic3.mp3", "pageTurn", 1, false, false},
    {"YStoy_ten", "bgmusic3.mp3", "pageTurn", 1, false, false},
    {"YStoy_eleven", "bgmusic3.mp3", "pageTurn", 1, false, false},
    {"YStoy_twelve", "bgmusic3.mp3", "pageTurn", 1, false, true},
    {"YStoy_thirteen", "bgmusic4.mp3", "pageTurn", 1, true, false},
    {"YStoy_fourteen", "bgmusic4.mp3", "pageTurn", 1, false, false},
    {"YStoy_fifteen", "bgmusic4.mp3", "pageTurn", 1, false, false},
    {"YStoy_sixteen", "bgmusic4.mp3", "pageTurn", 1, false, false},
};

TEST_F(StoryJourney, TheWholeBookFromPageOneToSixteenAndBackThenHome) {
    launchToMenu();
    tap(kStoryButton);
    run(0.4s);
    ASSERT_EQ(screen(), "YStoy_one");
    auto check = [this](const Page& p, int starts, bool backwards) {
        EXPECT_TRUE(audio().track.ends_with(p.track)) << p.className << ": " << audio().track;
        EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Playing) << p.className;
        const bool restarted = p.startsTrack || (backwards && p.backTrack);
        EXPECT_EQ(audio().trackStarts - starts, restarted ? 1 : 0) << p.className;
    };
    for (size_t n = 1; n < std::size(kBook); ++n) {
        const Page& p = kBook[n];
        const int starts = audio().trackStarts;
        turn({kNextArrow, p.className, p.arrival, p.seconds, false});
        if (HasFatalFailure()) return;
        check(p, starts, false);
    }
    for (size_t n = std::size(kBook) - 1; n-- > 0;) {
        const Page& p = kBook[n];
        const int starts = audio().trackStarts;
        turn({kBackArrow, p.className, "pageTurn", 1, true});
        if (HasFatalFailure()) return;
        check(p, starts, true);
    }

    tap(kHome);
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Stopped);
    run(0.45s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

}  // namespace
