// The replay dialog over a running game: its pieces and their drop, the buttons growing on a
// press, a release elsewhere, touches kept from the game below, the codes and what replay
// restarts, home, and leaving only once.
#include <gtest/gtest.h>

#include <map>

#include "GameFrameProbe.hpp"
#include "StoryFixture.hpp"
#include "TzAginScene.hpp"

using namespace std::chrono_literals;
using Music = eng::RecordingAudioBackend::MusicState;

namespace {

constexpr eng::Point kReplay{606, 384};
constexpr eng::Point kHome{414, 389};

class ReplayDialog : public storytest::StoryTest {
  protected:
    void SetUp() override {
        // The three games stand in as probes that count how often they were built.
        for (const char* name : {"TzMooncake", "TzCardScene", "MooncakeLayer"})
            standIns.push_back(std::make_unique<ScreenRegistry::Override>(name, [this, name] {
                ++built[name];
                return FrameProbe::scene();
            }));
        startPage(FrameProbe::className());
        game = screenAs<FrameProbe>();
        ASSERT_NE(game, nullptr);
        audio().playMusic("g1bgmusic.mp3", true);
    }
    // The game asks for the dialog; it is up and has landed 1 s after it was laid over.
    void openDialog(int code) {
        clearLog();
        game->aginGame(0.5f, code);
        mark();
        at(0.5);
        dialog = findDialog();
        ASSERT_NE(dialog, nullptr);
        at(1.5);
    }
    TzAginScene* findDialog() {
        for (const auto& node : engine().director().runningScene()->children())
            if (auto* d = dynamic_cast<TzAginScene*>(node.get())) return d;
        return nullptr;
    }
    eng::Node* piece(int tag) const { return dialog->getChildByTag(tag); }

    FrameProbeScreen probe;
    std::vector<std::unique_ptr<ScreenRegistry::Override>> standIns;
    std::map<std::string, int> built;
    FrameProbe* game = nullptr;
    TzAginScene* dialog = nullptr;
};

TEST_F(ReplayDialog, LaidOverTheGameWithAClickItsPiecesDropIntoPlace) {
    game->aginGame(0.5f, 500);
    mark();
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"pubclick.mp3"});
    at(0.5 - 1.0 / 60);
    EXPECT_EQ(findDialog(), nullptr);
    at(0.5);
    dialog = findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(game->aginType, 500);
    EXPECT_EQ(dialog->zOrder(), 0);
    EXPECT_EQ(dialog->tag(), eng::Node::kNoTag);

    struct Piece {
        int tag, z;
        eng::Point start, end;
    };
    const Piece pieces[] = {
        {TzAginScene::kBoardTag, 1000, {512, 1048}, {512, 487}},
        {TzAginScene::kReplayTag, 1100, {606, 945}, {606, 384}},
        {TzAginScene::kHomeTag, 1100, {414, 950}, {414, 389}},
    };
    for (const auto& p : pieces) {
        SCOPED_TRACE(p.tag);
        EXPECT_EQ(piece(p.tag)->zOrder(), p.z);
        EXPECT_EQ(piece(p.tag)->position(), p.start);
    }
    at(1.5);
    for (const auto& p : pieces) EXPECT_EQ(piece(p.tag)->position(), p.end);
    // The veil at its own size, centred at (512, 384).
    ASSERT_FALSE(dialog->children().empty());
    EXPECT_EQ(dialog->children().front()->position(), (eng::Point{512, 384}));
    EXPECT_FLOAT_EQ(dialog->children().front()->scale(), 1.0f);
    EXPECT_TRUE(effectsPlayed() == std::vector<std::string>{"pubclick.mp3"});  // the dialog is silent
}

TEST_F(ReplayDialog, TheGameBelowTheStopButtonAndTheBackKeyGetNothing) {
    openDialog(500);
    EXPECT_EQ(game->panel(), TzBaseScene::Panel::Dialog);
    EXPECT_FALSE(game->isTouchEnabled());
    const int began = game->began;
    tap({300, 300});
    tap({33, 737});
    backKey();
    game->setTouchEnabled(true);
    EXPECT_FALSE(game->isTouchEnabled());
    frames(60);
    EXPECT_EQ(game->began, began);
    EXPECT_FALSE(child(TzBaseScene::kVeilTag)->isVisible());  // no pause panel
    EXPECT_FALSE(game->gamePaused);
    EXPECT_EQ(screen(), FrameProbe::className());
    EXPECT_TRUE(built.empty());
}

TEST_F(ReplayDialog, APressEnlargesTheButtonAndAReleaseElsewhereDoesNothingMore) {
    openDialog(500);
    for (auto [tag, at] :
         {std::pair{TzAginScene::kReplayTag, kReplay}, std::pair{TzAginScene::kHomeTag, kHome}}) {
        SCOPED_TRACE(tag);
        touchDown(at);
        EXPECT_FLOAT_EQ(piece(tag)->scale(), 1.3f);
        touchMove({1000, 700});
        touchUp({1000, 700});
        frames(30);
        EXPECT_FLOAT_EQ(piece(tag)->scale(), 1.3f);  // never set back
    }
    EXPECT_EQ(screen(), FrameProbe::className());
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(audio().music, Music::Playing);
}

struct CodeCase {
    const char* name;
    int code;
    int kind;
    const char* restarts;
};

const CodeCase kCodes[] = {
    {"Feeding500", 500, 0, "TzMooncake"},
    {"Cards600", 600, 1, "TzCardScene"},
    {"WordCake700", 700, 2, "MooncakeLayer"},
    {"OtherCodeKeepsKindZero", 42, 0, "TzMooncake"},
};

class ReplayCode : public ReplayDialog, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ReplayCode, ReplayRestartsTheGameOfTheCodeOnce) {
    const CodeCase& c = GetParam();
    openDialog(c.code);
    EXPECT_EQ(dialog->gameKind, c.kind);
    // A frozen director (the game's panel) runs again for the new game.
    engine().director().pause();
    tap(kReplay);
    tap(kReplay);  // the second touch during the change does nothing
    tap(kHome);
    EXPECT_FALSE(engine().director().isPaused());
    frames(1);
    EXPECT_EQ(built, (std::map<std::string, int>{{c.restarts, 1}}));
    EXPECT_EQ(sceneEvents().size(), 1u);
    EXPECT_EQ(audio().music, Music::Playing);  // replay leaves the music alone
}

INSTANTIATE_TEST_SUITE_P(Codes, ReplayCode, ::testing::ValuesIn(kCodes),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ReplayDialog, HomeStopsTheMusicAndLeavesForTheGameMenu) {
    openDialog(600);
    clearLog();
    tap(kHome);
    const auto music = musicOps();  // stopped, then the game menu starts its own
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.front().op, "stop");
    frames(1);
    EXPECT_TRUE(audio().track.ends_with("youxibgmusic.mp3"));
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_TRUE(built.empty());
    const auto changes = sceneEvents();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].transition, "none");
}

}  // namespace
