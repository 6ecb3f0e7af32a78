// Reading the middle of the book the way a child does: from page 2 forward with the next
// arrows to page 10 and back with the back arrows to page 4, with the music of each stretch:
// page 7 switches to the third track, going back into page 7 starts it again and going back
// into page 6 restores the first one.
#include <gtest/gtest.h>

#include "PageChecks.hpp"

using namespace std::chrono_literals;

namespace {

class MiddleJourney : public storytest::StoryTest {};

TEST_F(MiddleJourney, ForwardFromPageTwoToTenAndBackToFour) {
    startPage("YStoy_two");
    ASSERT_TRUE(audio().track.ends_with("bgmusic1.mp3"));

    struct Turn {
        eng::Point arrow;
        const char* to;
        const char* transition;
        bool backwards;
        const char* track;  // playing once the page runs
        int restarts;       // times the track was started from its beginning by this turn
    };
    const Turn turns[] = {
        {storytest::kNextArrow, "YStoy_three", "slideInB", false, "bgmusic1.mp3", 0},
        {storytest::kNextArrow, "YStoy_four", "pageTurn", false, "bgmusic1.mp3", 0},
        {storytest::kNextArrow, "YStoy_five", "pageTurn", false, "bgmusic1.mp3", 0},
        {storytest::kNextArrow, "YStoy_six", "pageTurn", false, "bgmusic1.mp3", 0},
        {storytest::kNextArrow, "YStoy_seven", "pageTurn", false, "bgmusic3.mp3", 1},
        {storytest::kNextArrow, "YStoy_eight", "pageTurn", false, "bgmusic3.mp3", 0},
        {storytest::kNextArrow, "YStoy_nine", "pageTurn", false, "bgmusic3.mp3", 0},
        {storytest::kNextArrow, "YStoy_ten", "pageTurn", false, "bgmusic3.mp3", 0},
        {storytest::kBackArrow, "YStoy_nine", "pageTurn", true, "bgmusic3.mp3", 0},
        {storytest::kBackArrow, "YStoy_eight", "pageTurn", true, "bgmusic3.mp3", 0},
        {storytest::kBackArrow, "YStoy_seven", "pageTurn", true, "bgmusic3.mp3", 1},
        {storytest::kBackArrow, "YStoy_six", "pageTurn", true, "bgmusic1.mp3", 1},
        {storytest::kBackArrow, "YStoy_five", "pageTurn", true, "bgmusic1.mp3", 0},
        {storytest::kBackArrow, "YStoy_four", "pageTurn", true, "bgmusic1.mp3", 0},
    };
    for (const auto& t : turns) {
        run(1s);  // a moment of reading
        const int starts = audio().trackStarts;
        clearLog();
        tap(t.arrow);
        run(0.45s);
        const auto scenes = sceneEvents();
        ASSERT_EQ(scenes.size(), 1u) << "towards " << t.to;
        EXPECT_EQ(scenes[0].layer, t.to);
        EXPECT_EQ(scenes[0].transition, t.transition) << t.to;
        EXPECT_EQ(scenes[0].backwards, t.backwards) << t.to;
        run(1.6s);
        ASSERT_EQ(screen(), t.to);
        EXPECT_TRUE(audio().track.ends_with(t.track)) << t.to << ": " << audio().track;
        EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Playing) << t.to;
        EXPECT_EQ(audio().trackStarts - starts, t.restarts) << t.to;
    }
}

}  // namespace
