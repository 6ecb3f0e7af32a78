// Reading the book the way a child does: from the main menu's story button, forward with the
// next arrows and back with the back arrows, then home.
#include <gtest/gtest.h>

#include "StoryFixture.hpp"

using namespace std::chrono_literals;

namespace {

constexpr eng::Point kStoryButton{376, 435};
constexpr eng::Point kNextArrow{1230, 37};
constexpr eng::Point kBackArrow{50, 37};
constexpr eng::Point kHome{50, 720};

class StoryJourney : public storytest::StoryTest {};

TEST_F(StoryJourney, StoryButtonThenForwardAndBackThroughPagesOneToFour) {
    launchToMenu();
    tap(kStoryButton);
    run(0.4s);
    ASSERT_EQ(screen(), "YStoy_one");
    EXPECT_TRUE(audio().track.ends_with("bgmusic2.mp3"));

    struct Turn {
        eng::Point arrow;
        const char* to;
        const char* transition;
        double seconds;
        bool backwards;
    };
    const Turn turns[] = {
        {kNextArrow, "YStoy_two", "pageTurn", 1, false},  {kNextArrow, "YStoy_three", "slideInB", 1.5, false},
        {kNextArrow, "YStoy_four", "pageTurn", 1, false}, {kBackArrow, "YStoy_three", "pageTurn", 1, true},
        {kBackArrow, "YStoy_two", "pageTurn", 1, true},   {kBackArrow, "YStoy_one", "pageTurn", 1, true},
    };
    for (const auto& t : turns) {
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

struct Page {
    const char* className;
    const char* track;    // the music while the page is read
    const char* arrival;  // the transition that brings the page in going forward
    double seconds;
};

// Page n at index n - 1. Page 16 comes in through page 15's next arrow, a plain page-turn.
const Page kBook[] = {
    {"YStoy_one", "bgmusic2.mp3", "none", 0},          {"YStoy_two", "bgmusic1.mp3", "pageTurn", 1},
    {"YStoy_three", "bgmusic1.mp3", "slideInB", 1.5},  {"YStoy_four", "bgmusic1.mp3", "pageTurn", 1},
    {"YStoy_five", "bgmusic1.mp3", "pageTurn", 1},     {"YStoy_six", "bgmusic1.mp3", "pageTurn", 1},
    {"YStoy_seven", "bgmusic3.mp3", "pageTurn", 1},    {"YStoy_eight", "bgmusic3.mp3", "pageTurn", 1},
    {"YStoy_nine", "bgmusic3.mp3", "pageTurn", 1},     {"YStoy_ten", "bgmusic3.mp3", "pageTurn", 1},
    {"YStoy_eleven", "bgmusic3.mp3", "pageTurn", 1},   {"YStoy_twelve", "bgmusic3.mp3", "pageTurn", 1},
    {"YStoy_thirteen", "bgmusic4.mp3", "pageTurn", 1}, {"YStoy_fourteen", "bgmusic4.mp3", "pageTurn", 1},
    {"YStoy_fifteen", "bgmusic4.mp3", "pageTurn", 1},  {"YStoy_sixteen", "bgmusic4.mp3", "pageTurn", 1},
};

TEST_F(StoryJourney, TheWholeBookFromPageOneToSixteenAndBackThenHome) {
    launchToMenu();
    tap(kStoryButton);
    run(0.4s);
    ASSERT_EQ(screen(), "YStoy_one");
    // Turns the page with an arrow; answers whether the expected page came in the expected way.
    auto turn = [this](eng::Point arrow, const Page& to, const char* transition, double seconds,
                       bool backwards) {
        run(1s);  // a moment of reading
        clearLog();
        tap(arrow);
        run(0.45s);
        const auto scenes = sceneEvents();
        ASSERT_EQ(scenes.size(), 1u) << "towards " << to.className;
        EXPECT_EQ(scenes[0].layer, to.className);
        EXPECT_EQ(scenes[0].transition, transition) << to.className;
        EXPECT_DOUBLE_EQ(scenes[0].duration, seconds) << to.className;
        EXPECT_EQ(scenes[0].backwards, backwards) << to.className;
        run(eng::Seconds(seconds + 0.1));
        ASSERT_EQ(screen(), to.className);
        EXPECT_TRUE(audio().track.ends_with(to.track)) << to.className << " plays " << audio().track;
        EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Playing) << to.className;
    };
    for (size_t n = 1; n < std::size(kBook); ++n) {
        SCOPED_TRACE(kBook[n].className);
        turn(kNextArrow, kBook[n], kBook[n].arrival, kBook[n].seconds, false);
        if (HasFatalFailure()) return;
    }
    for (size_t n = std::size(kBook) - 1; n-- > 0;) {
        SCOPED_TRACE(kBook[n].className);
        turn(kBackArrow, kBook[n], "pageTurn", 1, true);
        if (HasFatalFailure()) return;
    }

    tap(kHome);
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Stopped);
    run(0.45s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

}  // namespace
