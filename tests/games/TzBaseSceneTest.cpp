// The game frame: its pieces, the pause panel's states and every press in each of them, the
// freeze 1.15 s after opening, continue, back to the game menu, the back key, a drag cut by
// the panel, and the app going to the background while the game is frozen.
#include <gtest/gtest.h>

#include "GameFrameProbe.hpp"
#include "StoryFixture.hpp"

using namespace std::chrono_literals;
using Music = eng::RecordingAudioBackend::MusicState;
using Panel = TzBaseScene::Panel;

namespace {

// Each test here starts on a fresh frame probe with music playing and an empty log. Times are
// counted from the last mark(), which the helpers set at the press that starts a phase, so
// at(1.15) after openPanel and at(0.3) after pressContinue are the ends of those phases.
class GameFrame : public storytest::StoryTest {
  protected:
    void SetUp() override {
        startPage(FrameProbe::className());
        game = screenAs<FrameProbe>();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use `game` without checking it again.
        ASSERT_NE(game, nullptr);
        audio().playMusic("g1bgmusic.mp3", true);
        // Comes last, so that what starting the page and the music logged is not counted by the
        // tests.
        clearLog();
    }
    // Back key now; at() counts from here.
    void openPanel() {
        backKey();
        mark();
    }
    void untilPaused() {
        openPanel();
        at(1.15);
        ASSERT_EQ(game->panel(), Panel::Paused);
    }
    // Taps where the button is at this moment, not where it comes to rest, so a press also lands
    // on it while the panel is dropping or going back up.
    void pressButton(int tag) { tap(child(tag)->position()); }
    void pressContinue() {
        pressButton(TzBaseScene::kContinueTag);
        mark();
    }
    // A member, so it is built before SetUp asks for the probe's screen by name and lives until
    // the test is over.
    FrameProbeScreen probe;
    // Not owned. Once a press has led to another screen and a frame has run, it must not be used
    // any more.
    FrameProbe* game = nullptr;
};

TEST_F(GameFrame, SetUpPlacesTheVeilTheStopButtonAndThePanelAboveTheScreen) {
    struct Piece {
        int tag, z;
        eng::Point at;
        bool visible;
    };
    // At a width of 1280 the panel's pieces stand at 0.4 (512), 0.5 (640) and 0.6 (768) of it.
    // They wait above the screen, whose height is 768, so they count as visible even while the
    // panel is shut; only the veil is hidden.
    const Piece pieces[] = {
        {TzBaseScene::kVeilTag, 196, {640, 384}, false},
        {TzBaseScene::kStopTag, 2000, {33, 737}, true},
        {TzBaseScene::kBackMenuTag, 2006, {512, 950}, true},
        {TzBaseScene::kContinueTag, 2006, {768, 945}, true},
        {TzBaseScene::kBoardTag, 2000, {640, 1048}, true},
    };
    for (const auto& p : pieces) {
        SCOPED_TRACE(p.tag);
        eng::Node* node = child(p.tag);
        EXPECT_EQ(node->zOrder(), p.z);
        EXPECT_EQ(node->position(), p.at);
        EXPECT_EQ(node->isVisible(), p.visible);
    }
    // The veil (1280 x 768 in the pack) stretched to the window.
    EXPECT_FLOAT_EQ(
        child(TzBaseScene::kVeilTag)->scaleX() * child(TzBaseScene::kVeilTag)->contentSize().width, 1280);
    EXPECT_TRUE(game->stopOpen);
    EXPECT_FALSE(game->gamePaused);
    EXPECT_TRUE(game->isKeypadEnabled());
    EXPECT_TRUE(game->isTouchEnabled());
}

TEST(GameFrameWidth, ThePanelsXFollowsTheVisibleWidth) {
    // A fixture built by hand inside a plain TEST. GoogleTest does not call SetUp on it, so
    // check() launches the app itself, and the empty TestBody is there only because the base class
    // leaves it pure virtual.
    struct Wide : storytest::StoryTest {
        void TestBody() override {}
        void check() {
            launchToMenu();
            // Set before the scene is replaced, so that the frame is laid out for the new width:
            // 0.4 * 1600 = 640, 0.5 * 1600 = 800 and 0.6 * 1600 = 960. The stop button keeps its
            // fixed place.
            engine().director().setDesignResolutionSize({1600, 768});
            ASSERT_TRUE(ScreenRegistry::replaceScene(FrameProbe::className()));
            frames(1);
            EXPECT_EQ(child(TzBaseScene::kBackMenuTag)->position(), (eng::Point{640, 950}));
            EXPECT_EQ(child(TzBaseScene::kBoardTag)->position(), (eng::Point{800, 1048}));
            // Compared with a tolerance because 0.6 has no exact float: 1600 * 0.6f, for one,
            // comes out a rounding step above 960.
            EXPECT_NEAR(child(TzBaseScene::kContinueTag)->positionX(), 960, 0.01);
            EXPECT_EQ(child(TzBaseScene::kStopTag)->position(), (eng::Point{33, 737}));
            backKey();
            run(1s);
            EXPECT_EQ(child(TzBaseScene::kBackMenuTag)->position(), (eng::Point{640, 389}));
            EXPECT_EQ(child(TzBaseScene::kBoardTag)->position(), (eng::Point{800, 487}));
            EXPECT_NEAR(child(TzBaseScene::kContinueTag)->positionX(), 960, 0.01);
            EXPECT_EQ(child(TzBaseScene::kContinueTag)->positionY(), 384);
        }
        FrameProbeScreen probe;
    } wide;
    wide.check();
}

TEST_F(GameFrame, ThePanelDropsInAndTheGameFreezesOnTheFrameOfOnePointFifteenSeconds) {
    // A sound that is still going when the freeze comes, so that the test can see it listed one
    // frame before 1.15 s and gone on that frame.
    const int effect = eng::audio().playEffect("g1-liukoushui.mp3", true);
    ASSERT_GE(effect, 0);
    openPanel();
    EXPECT_FALSE(game->stopOpen);
    EXPECT_FALSE(game->isTouchEnabled());
    at(0.65);
    EXPECT_TRUE(child(TzBaseScene::kVeilTag)->isVisible());
    // All three pieces have dropped by the same 561: 950 to 389, 945 to 384 and 1048 to 487.
    EXPECT_EQ(child(TzBaseScene::kBackMenuTag)->position(), (eng::Point{512, 389}));
    EXPECT_EQ(child(TzBaseScene::kContinueTag)->position(), (eng::Point{768, 384}));
    EXPECT_EQ(child(TzBaseScene::kBoardTag)->position(), (eng::Point{640, 487}));

    // The game runs on behind the veil until the frame of 1.15 s.
    at(1.15 - 1.0 / 60);
    EXPECT_FALSE(engine().director().isPaused());
    EXPECT_EQ(audio().effects.size(), 1u);
    // Counted one frame before the freeze. The frame of 1.15 s may still update the game once
    // before the director stops, hence the allowance of one further down.
    const int updates = game->updates;
    at(1.15);
    EXPECT_TRUE(engine().director().isPaused());
    EXPECT_TRUE(game->gamePaused);
    EXPECT_EQ(game->panel(), Panel::Paused);
    EXPECT_TRUE(audio().effects.empty());
    EXPECT_EQ(effectOps("stopAll"), 1);
    EXPECT_EQ(audio().music, Music::Playing);  // the music goes on behind the panel

    run(2s);
    EXPECT_LE(game->updates, updates + 1);
    EXPECT_TRUE(engine().director().isPaused());
    EXPECT_EQ(audio().music, Music::Playing);
}

enum class Press { StopButton, BackKey, Continue, BackToMenu };

struct PhaseCase {
    const char* name;
    // The state the test brings the panel to before it presses. Where `after` equals it, the press
    // is expected to be ignored, and the test then expects no click sound.
    Panel phase;
    Press press;
    Panel after;          // the panel's state right after the press
    const char* leaveTo;  // null: the game stays
};

// Three phases by four presses. Only the two panel buttons in the Paused phase change anything;
// the other ten rows must leave the state as it was. The names become test names, so they must be
// unique and hold only letters, digits and underscores.
const PhaseCase kPhaseCases[] = {
    {"OpeningStop", Panel::Opening, Press::StopButton, Panel::Opening, nullptr},
    {"OpeningBackKey", Panel::Opening, Press::BackKey, Panel::Opening, nullptr},
    {"OpeningContinue", Panel::Opening, Press::Continue, Panel::Opening, nullptr},
    {"OpeningBackToMenu", Panel::Opening, Press::BackToMenu, Panel::Opening, nullptr},
    {"PausedStop", Panel::Paused, Press::StopButton, Panel::Paused, nullptr},
    {"PausedBackKey", Panel::Paused, Press::BackKey, Panel::Paused, nullptr},
    {"PausedContinue", Panel::Paused, Press::Continue, Panel::Closing, nullptr},
    {"PausedBackToMenu", Panel::Paused, Press::BackToMenu, Panel::Gone, "TzGameMenuScene"},
    {"ClosingStop", Panel::Closing, Press::StopButton, Panel::Closing, nullptr},
    {"ClosingBackKey", Panel::Closing, Press::BackKey, Panel::Closing, nullptr},
    {"ClosingContinue", Panel::Closing, Press::Continue, Panel::Closing, nullptr},
    {"ClosingBackToMenu", Panel::Closing, Press::BackToMenu, Panel::Closing, nullptr},
};

class GameFramePhase : public GameFrame, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(GameFramePhase, EachPressDoesWhatItsPhaseAllows) {
    const PhaseCase& c = GetParam();
    if (c.phase == Panel::Opening) {
        openPanel();
        // Before 0.65 s, when the pieces are known to have landed, and well before the freeze at
        // 1.15 s.
        at(0.5);
    } else {
        untilPaused();
        if (c.phase == Panel::Closing) {
            pressContinue();
            // Six frames are 0.1 s, well inside the 0.3 s that closing takes.
            frames(6);
        }
    }
    ASSERT_EQ(game->panel(), c.phase);
    // Drops the click that pressContinue made on the way to Closing; otherwise the ClosingContinue
    // case would count 1 where it expects 0.
    clearLog();
    switch (c.press) {
        case Press::StopButton:
            tap({33, 737});
            break;
        case Press::BackKey:
            backKey();
            break;
        case Press::Continue:
            pressButton(TzBaseScene::kContinueTag);
            break;
        case Press::BackToMenu:
            pressButton(TzBaseScene::kBackMenuTag);
            break;
    }
    // Read before the next frame runs, while the game is still there even in the case that leaves
    // for the menu.
    EXPECT_EQ(game->panel(), c.after);
    // Only the panel's two buttons make a sound, and only when they act.
    EXPECT_EQ(timesPlayed("pubclick.mp3"), c.after != c.phase ? 1 : 0);
    frames(1);
    if (c.leaveTo) {
        EXPECT_EQ(screen(), c.leaveTo);
        return;
    }
    EXPECT_EQ(screen(), FrameProbe::className());
    if (c.phase == Panel::Opening) {
        // The press was ignored: the panel still freezes at 1.15 s and waits for a new press.
        at(1.15);
        EXPECT_EQ(game->panel(), Panel::Paused);
        EXPECT_TRUE(engine().director().isPaused());
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, GameFramePhase, ::testing::ValuesIn(kPhaseCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GameFrame, ContinueResumesAndGivesTouchBackAfterThreeTenthsEvenIfTheGameHadSwitchedItOff) {
    game->setTouchEnabled(false);
    untilPaused();
    // Taken while the director is paused, so the single frame after continue is enough to show
    // that the game updates again.
    const int updates = game->updates;
    // A request of the game while the panel is up does not reach the layer.
    game->setTouchEnabled(true);
    EXPECT_FALSE(game->isTouchEnabled());

    pressContinue();
    EXPECT_FALSE(engine().director().isPaused());
    EXPECT_FALSE(game->gamePaused);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
    frames(1);
    EXPECT_FALSE(child(TzBaseScene::kVeilTag)->isVisible());
    EXPECT_GT(game->updates, updates);

    // One frame early, touch and the stop button are both still off; both must come back on the
    // frame of 0.3 s.
    at(0.3 - 1.0 / 60);
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FALSE(game->stopOpen);
    at(0.3);
    EXPECT_TRUE(game->isTouchEnabled());
    EXPECT_TRUE(game->stopOpen);
    EXPECT_EQ(game->panel(), Panel::Playing);
    EXPECT_EQ(child(TzBaseScene::kBackMenuTag)->position(), (eng::Point{512, 950}));
    EXPECT_EQ(child(TzBaseScene::kContinueTag)->position(), (eng::Point{768, 945}));
    EXPECT_EQ(child(TzBaseScene::kBoardTag)->position(), (eng::Point{640, 1048}));

    // And the panel opens again.
    tap({33, 737});
    EXPECT_EQ(game->panel(), Panel::Opening);
}

// The flags of the state table, read in every state the panel passes through.
TEST_F(GameFrame, TheFlagsAreThoseOfThePanelsState) {
    auto expectFlags = [this](Panel state, bool stopOpen, bool paused) {
        SCOPED_TRACE(int(state));
        EXPECT_EQ(game->panel(), state);
        EXPECT_EQ(bool(game->stopOpen), stopOpen);
        EXPECT_EQ(bool(game->gamePaused), paused);
        EXPECT_EQ(engine().director().isPaused(), paused);
    };
    expectFlags(Panel::Playing, true, false);
    openPanel();
    expectFlags(Panel::Opening, false, false);
    at(1.15);
    expectFlags(Panel::Paused, false, true);
    pressContinue();
    expectFlags(Panel::Closing, false, false);
    at(0.3);
    expectFlags(Panel::Playing, true, false);
    untilPaused();
    pressButton(TzBaseScene::kBackMenuTag);
    expectFlags(Panel::Gone, false, false);
}

// A game forbids the panel during a phase of its own by clearing stopOpen and allows it again
// by setting it; allowing it while the panel is on its way or up never opens it twice.
TEST_F(GameFrame, AGameForbidsThePanelAndAllowsItOnlyWhilePlaying) {
    game->stopOpen = false;
    backKey();
    tap({33, 737});
    EXPECT_EQ(game->panel(), Panel::Playing);
    EXPECT_TRUE(game->isTouchEnabled());
    game->stopOpen = true;
    EXPECT_TRUE(game->stopOpen);

    openPanel();
    for (Panel state : {Panel::Opening, Panel::Paused, Panel::Closing}) {
        SCOPED_TRACE(int(state));
        if (state == Panel::Paused) at(1.15);
        if (state == Panel::Closing) pressContinue();
        ASSERT_EQ(game->panel(), state);
        game->stopOpen = true;
        EXPECT_FALSE(game->stopOpen);
        clearLog();
        backKey();
        EXPECT_EQ(game->panel(), state);
        EXPECT_TRUE(effectsPlayed().empty());
    }
    // Forbidden while closing: openTouch allows the panel again, as play resumes.
    game->stopOpen = false;
    at(0.3);
    EXPECT_EQ(game->panel(), Panel::Playing);
    EXPECT_TRUE(game->stopOpen);
    backKey();
    EXPECT_EQ(game->panel(), Panel::Opening);
}

TEST_F(GameFrame, BackToTheGameMenuStopsMusicAndEffectsAndReplacesThePlainly) {
    untilPaused();
    // The freeze has already logged one stopAll. Clearing it here makes the count of 1 below
    // belong to the button press alone.
    clearLog();
    pressButton(TzBaseScene::kBackMenuTag);
    EXPECT_FALSE(engine().director().isPaused());
    EXPECT_EQ(effectOps("stopAll"), 1);
    EXPECT_EQ(timesPlayed("pubclick.mp3"), 1);
    // Read before the next frame. The stop has to be the first music operation, ahead of the track
    // that the game menu starts.
    const auto music = musicOps();
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.front().op, "stop");
    frames(1);
    ASSERT_EQ(screen(), "TzGameMenuScene");
    const auto changes = sceneEvents();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].transition, "none");
    EXPECT_TRUE(audio().track.ends_with("youxibgmusic.mp3"));  // the game menu's own music
}

TEST_F(GameFrame, ADragInProgressEndsWhenThePanelOpens) {
    touchDown({300, 300});
    ASSERT_TRUE(game->holding);
    // The back key arrives with the finger still down. The probe must hear at once that its touch
    // was taken away, since the later release is not passed on to it.
    backKey();
    EXPECT_EQ(game->takenAway, 1);
    EXPECT_FALSE(game->holding);
    touchUp({300, 300});
    EXPECT_EQ(game->ended, 0);  // nothing more of that touch reaches the game

    // Opening the panel with no touch held tells the game nothing.
    untilPaused();
    pressContinue();
    at(0.3);
    // A second opening, this time with no finger down, so the count stays at the 1 from the drag.
    backKey();
    EXPECT_EQ(game->takenAway, 1);
}

TEST_F(GameFrame, TheGameFrozenBehindItsPanelStaysFrozenAfterTheBackground) {
    untilPaused();
    // Coming to the foreground normally resumes the director, as the end of this test shows. Here
    // it must not, or the game would run on behind its open panel.
    enterBackground();
    enterForeground();
    EXPECT_TRUE(engine().director().isPaused());
    const int updates = game->updates;
    run(1s);
    // Exact, unlike the allowance of one update in the freeze test, because the director was
    // already paused when the count was taken.
    EXPECT_EQ(game->updates, updates);
    EXPECT_EQ(audio().music, Music::Playing);

    // The trip to the background must not have cost the panel its way out: continue still resumes
    // the game and gives touch back after 0.3 s.
    pressContinue();
    at(0.3);
    EXPECT_FALSE(engine().director().isPaused());
    EXPECT_TRUE(game->isTouchEnabled());

    // Playing, the background pauses and the foreground resumes as before.
    enterBackground();
    EXPECT_TRUE(engine().director().isPaused());
    enterForeground();
    EXPECT_FALSE(engine().director().isPaused());
}

}  // namespace
