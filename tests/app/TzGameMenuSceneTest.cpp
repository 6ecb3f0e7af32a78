// The game menu: each game's picture and caption, the home button, the gate during the 0.3 s
// delay, the back key, the bouncing hand and the music.
#include <gtest/gtest.h>

#include "ScreenRegistry.hpp"
#include "TzGameMenuScene.hpp"
#include "engine/scene/Sprite.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;
using pbtest::RecordingHost;
using Music = eng::RecordingAudioBackend::MusicState;

namespace {

class GameMenu : public pbtest::AppTest {
  protected:
    void SetUp() override {
        startAt("TzGameMenuScene");
        gameMenu = screenAs<TzGameMenuScene>();
        ASSERT_NE(gameMenu, nullptr);
        host().clear();
        events().clear();
    }
    eng::Sprite* hand() const {
        for (const auto& child : gameMenu->children())
            if (auto* s = dynamic_cast<eng::Sprite*>(child.get()); s && s->imageName() == "secondHand.png")
                return s;
        return nullptr;
    }
    int framesUntilLeaving(int limit = 120) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (engine().director().hasPendingScene() || screen() != "TzGameMenuScene" ||
                logged("no such screen"))
                return i;
        }
        return -1;
    }
    TzGameMenuScene* gameMenu = nullptr;
};

TEST_F(GameMenu, SetUpSendsThePageViewAndPlaysTheGameMusic) {
    // startAt() went through the main menu: the game menu was built before the menu went.
    EXPECT_EQ(audio().music, Music::Playing);
    EXPECT_TRUE(audio().track.ends_with("youxibgmusic.mp3"));
    EXPECT_TRUE(audio().trackLoops);
    EXPECT_FLOAT_EQ(audio().volume, 0.7f);  // left as the main menu set it
    EXPECT_TRUE(gameMenu->touchOpen);
    EXPECT_TRUE(gameMenu->isKeypadEnabled());
    const auto sent = host().analytics();
    EXPECT_TRUE(sent.empty());  // cleared after set-up; the begin was sent before
}

struct PressCase {
    const char* name;
    eng::Point at;
    int pictureTag;
    const char* event;   // null: none
    float scaleAtEvent;  // the picture's scale when the event reached the host
    float scaleAfter;
    const char* target;  // null: the menu stays
};

const PressCase kPresses[] = {
    {"Game1Picture", {320, 314}, 20, "ClickEatMoonCakeGame", 1.0f, 1.13f, "TzMooncake"},
    {"Game1Caption", {320, 90}, 20, "ClickEatMoonCakeGame", 1.0f, 1.13f, "TzMooncake"},
    {"Game2Picture", {640, 227}, 21, "ClickCardGame", 1.13f, 1.13f, "TzCardScene"},
    {"Game2Caption", {640, 72}, 21, "ClickCardGame", 1.13f, 1.13f, "TzCardScene"},
    {"Game3Picture", {960, 272}, 22, "ClickCakeGame", 1.13f, 1.13f, "MooncakeLayer"},
    {"Game3Caption", {960, 90}, 22, "ClickCakeGame", 1.13f, 1.13f, "MooncakeLayer"},
    {"Home", {50, 720}, 23, nullptr, 0, 1.2f, "TzMainMenuScene"},
    {"Nothing", {1200, 700}, 23, nullptr, 0, 1.0f, nullptr},
};

class GameMenuPress : public GameMenu, public ::testing::WithParamInterface<PressCase> {};

TEST_P(GameMenuPress, SendsItsEventAndLeavesAfterThreeTenths) {
    const PressCase& c = GetParam();
    eng::Node* picture = gameMenu->getChildByTag(c.pictureTag);
    ASSERT_NE(picture, nullptr);
    std::vector<float> scaleAtEvent;
    host().onCall = [&](const pbtest::HostCall& call) {
        if (call.method == "sendMSG_UmengAnalytics") scaleAtEvent.push_back(picture->scale());
    };

    tap(c.at);
    host().onCall = nullptr;
    if (c.event) {
        EXPECT_EQ(host().analytics(), (std::vector<RecordingHost::Analytics>{{c.event, 0}}));
        ASSERT_EQ(scaleAtEvent.size(), 1u);
        EXPECT_FLOAT_EQ(scaleAtEvent[0], c.scaleAtEvent);
    } else {
        EXPECT_TRUE(host().analytics().empty());
    }
    EXPECT_FLOAT_EQ(picture->scale(), c.scaleAfter);
    EXPECT_EQ(gameMenu->touchOpen, c.target == nullptr);
    EXPECT_EQ(audio().effects.size(), c.target ? 1u : 0u);
    if (!c.target) {
        EXPECT_EQ(framesUntilLeaving(60), -1);
        return;
    }
    EXPECT_TRUE(audio().effects[0].path.ends_with("pubclick.mp3"));
    EXPECT_EQ(audio().music, Music::Playing);  // through the delay
    EXPECT_EQ(framesUntilLeaving(), 18);
    const bool toGame = std::string(c.target) != "TzMainMenuScene";
    if (ScreenRegistry::has(c.target)) {
        // A game stops the menu's music as it leaves (and may start its own); home leaves it
        // to the main menu to change it.
        const bool menuMusic = audio().music == Music::Playing && audio().track.ends_with("youxibgmusic.mp3");
        EXPECT_EQ(menuMusic, !toGame);
        if (toGame) {
            EXPECT_EQ(events().all<eng::MusicEvent>().front().op, "stop");
        }
        frames(1);
        EXPECT_EQ(screen(), c.target);
    } else {
        // A game that cannot be made: the menu opens its buttons and plays its music again.
        EXPECT_EQ(screen(), "TzGameMenuScene");
        EXPECT_TRUE(logged(std::string("no such screen: ") + c.target));
        EXPECT_TRUE(gameMenu->touchOpen);
        EXPECT_FLOAT_EQ(picture->scale(), 1.0f);
        EXPECT_EQ(audio().music, Music::Playing);
        EXPECT_TRUE(audio().track.ends_with("youxibgmusic.mp3"));
    }
}

TEST_F(GameMenu, AGameThatCannotBeSetUpGivesTheMenuBack) {
    ScreenRegistry::Override broken{"TzMooncake", [] { return eng::Ptr<eng::Scene>(); }};
    tap({320, 314});
    run(0.5s);
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_TRUE(gameMenu->touchOpen);
    EXPECT_EQ(audio().music, Music::Playing);
    tap({640, 227});  // the buttons answer again
    EXPECT_FALSE(gameMenu->touchOpen);
    EXPECT_EQ(host().analytics().back(), (RecordingHost::Analytics{"ClickCardGame", 0}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, GameMenuPress, ::testing::ValuesIn(kPresses),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GameMenu, ASecondTouchDuringTheDelayDoesNothing) {
    tap({640, 227});
    frames(3);
    tap({320, 314});
    tap({960, 90});
    tap({50, 720});
    EXPECT_EQ(host().analytics(), (std::vector<RecordingHost::Analytics>{{"ClickCardGame", 0}}));
    EXPECT_EQ(audio().effects.size(), 1u);
    EXPECT_FLOAT_EQ(gameMenu->getChildByTag(20)->scale(), 1.0f);
    EXPECT_FLOAT_EQ(gameMenu->getChildByTag(23)->scale(), 1.0f);
}

TEST_F(GameMenu, BackKeyLeavesAtOnceAlsoDuringAGamesDelay) {
    tap({320, 314});
    frames(5);
    backKey();
    EXPECT_TRUE(audio().effects.size() == 1u);  // the back key makes no sound of its own
    frames(1);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    run(1s);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_FALSE(logged("no such screen: TzMooncake"));
}

TEST_F(GameMenu, GameMusicPlaysIntoTheMainMenuUntilItStartsItsOwn) {
    backKey();
    frames(1);
    ASSERT_EQ(screen(), "TzMainMenuScene");
    std::vector<std::string> ops;  // what the music heard, the menu's preload aside
    for (const auto& m : events().all<eng::MusicEvent>())
        if (m.op != "preload") ops.push_back(m.op + " " + m.file);
    EXPECT_EQ(ops, (std::vector<std::string>{"play bgmusic4.mp3", "volume "}));
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));
    EXPECT_EQ(host().analytics().back(), (RecordingHost::Analytics{"TzGameMenuScene", 2}));
}

// Two pulses of 0.47 s, a 0.2 s flight of 300 upwards, 1 s of waiting: gone at 2.14 s.
TEST_F(GameMenu, TheHandBouncesFliesAndIsGoneAfterAboutTwoSeconds) {
    // startAt() ran one frame of the game menu already.
    ASSERT_NE(hand(), nullptr);
    EXPECT_EQ(hand()->position(), (eng::Point{640, 686}));
    EXPECT_EQ(hand()->zOrder(), 16);
    run(1.2s);
    ASSERT_NE(hand(), nullptr);
    EXPECT_FLOAT_EQ(hand()->positionY(), 986);
    EXPECT_FLOAT_EQ(hand()->scale(), 1.0f);
    run(0.9s);  // 2.12 s in all
    EXPECT_NE(hand(), nullptr);
    frames(2);
    EXPECT_EQ(hand(), nullptr);
}

TEST_F(GameMenu, LayoutPicturesTagsAndZOrders) {
    struct Row {
        const char* image;
        int tag;  // -1: none
        eng::Point position;
        int z;
        eng::Sprite* TzGameMenuScene::*field;  // the caption field it is, if any
    };
    const Row rows[] = {
        {"main_bj.png", -1, {640, 384}, 1, nullptr},
        {"main_26.png", -1, {640, 384}, 3, nullptr},
        {"main_23.png", 20, {320, 314}, 5, nullptr},
        {"main_24.png", 21, {640, 227}, 5, nullptr},
        {"main_25.png", 22, {960, 272}, 5, nullptr},
        {"y1homg.png", 23, {50, 720}, 5, nullptr},
        {"main_21.png", -1, {320, 101}, 20, &TzGameMenuScene::caption1},
        {"main_22.png", -1, {640, 103}, 20, &TzGameMenuScene::caption2},
        {"main_19.png", -1, {960, 103}, 20, &TzGameMenuScene::caption3},
        {"secondHand.png", -1, {640, 686}, 16, nullptr},
    };
    ASSERT_EQ(gameMenu->children().size(), std::size(rows));
    for (const Row& row : rows) {
        eng::Sprite* sprite = nullptr;
        for (const auto& child : gameMenu->children())
            if (auto* s = dynamic_cast<eng::Sprite*>(child.get()); s && s->imageName() == row.image)
                sprite = s;
        ASSERT_NE(sprite, nullptr) << row.image;
        EXPECT_EQ(sprite->tag(), row.tag) << row.image;
        EXPECT_EQ(sprite->position(), row.position) << row.image;
        EXPECT_EQ(sprite->zOrder(), row.z) << row.image;
        if (row.field) {
            EXPECT_EQ(gameMenu->*row.field, sprite) << row.image;
        }
    }
}

}  // namespace
