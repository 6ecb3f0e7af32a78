// The main menu as the reader and the host see it: its layout, the touch table in its order
// with the gate and the 0.3 s delays, the music, the back key, the ad check and analytics.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AdSeam.hpp"
#include "EngineGlue.hpp"
#include "ScreenRegistry.hpp"
#include "TzCommendSprite.hpp"
#include "TzMainMenuScene.hpp"
#include "engine/Engine.hpp"
#include "engine/resources/TextureCache.hpp"
#include "engine/scene/Sprite.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;
using pbtest::RecordingHost;
using Music = eng::RecordingAudioBackend::MusicState;

namespace {

class MainMenu : public pbtest::AppTest {
  protected:
    void SetUp() override {
        launchToMenu();
        menu = screenAs<TzMainMenuScene>();
        ASSERT_NE(menu, nullptr);
        host().clear();
        events().clear();
    }
    // Frames until the menu asks to leave (a scene request, or the "no such screen" line of a
    // screen not built yet); -1 when it does not within `limit` frames.
    int framesUntilLeaving(int limit = 120) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (engine().director().hasPendingScene() || screen() != "TzMainMenuScene" ||
                logged("no such screen"))
                return i;
        }
        return -1;
    }
    // The screen shown once a request was made: the target when it is registered, else the menu
    // with the registry's log line.
    void expectArrivedAt(const std::string& target) {
        frames(1);
        if (ScreenRegistry::has(target)) {
            EXPECT_EQ(screen(), target);
        } else {
            EXPECT_EQ(screen(), "TzMainMenuScene");
            EXPECT_TRUE(logged("no such screen: " + target));
        }
    }
    TzMainMenuScene* menu = nullptr;
};

// The sprite child of `parent` that shows `image` (the first one), or null.
eng::Sprite* spriteShowing(const eng::Node& parent, const std::string& image) {
    for (const auto& child : parent.children())
        if (auto* s = dynamic_cast<eng::Sprite*>(child.get()); s && s->imageName() == image) return s;
    return nullptr;
}

TEST_F(MainMenu, LayoutPicturesTagsAndZOrders) {
    struct Row {
        const char* image;  // as shown right after entering (the animated ones on their first frame)
        int tag;            // -1: none
        eng::Point position;
        int z;
    };
    const Row rows[] = {
        {"main_bj.png", -1, {640, 384}, 2}, {"dwdaw.png", 8, {376, 435}, 5},
        {"main_2.png", -1, {533, 615}, 20}, {"main_white.png", 12, {376, 435}, 5},
        {"main_7.png", 9, {1036, 490}, 5},  {"main_1.png", 10, {768, 89}, 5},
        {"main_4.png", 11, {512, 89}, 5},   {"main_6.png", -1, {1136, 284}, 16},
    };
    for (const Row& row : rows) {
        eng::Sprite* sprite = spriteShowing(*menu, row.image);
        ASSERT_NE(sprite, nullptr) << row.image;
        EXPECT_EQ(sprite->tag(), row.tag) << row.image;
        EXPECT_EQ(sprite->position(), row.position) << row.image;
        EXPECT_EQ(sprite->zOrder(), row.z) << row.image;
    }
    EXPECT_EQ(menu->children().size(), std::size(rows));
    EXPECT_EQ(menu->roundSprite, spriteShowing(*menu, "main_2.png"));
    EXPECT_EQ(menu->gameSprite, menu->getChildByTag(9));

    // The story button's face at its centre and the swinging piece hung from its foot.
    eng::Node* story = menu->getChildByTag(8);
    eng::Sprite* face = spriteShowing(*story, "dwaw3.png");  // its animation starts on dwaw3
    eng::Sprite* swing = spriteShowing(*story, "dwaw2.png");
    ASSERT_TRUE(face && swing);
    EXPECT_EQ(face->position(),
              (eng::Point{story->contentSize().width / 2, story->contentSize().height / 2}));
    EXPECT_EQ(swing->anchorPoint(), (eng::Point{0.5f, 0}));
    EXPECT_EQ(swing->position(), (eng::Point{swing->contentSize().width / 2 - 10, 10}));

    for (int n = 10; n <= 18; ++n) {
        const std::string disc = "main_" + std::to_string(n) + ".png";
        const std::string overlay = "main_" + std::to_string(n) + "b.png";
        struct Small {
            const std::string& image;
            int tag, z;
        };
        for (const Small& small : {Small{disc, n + 70, 1}, Small{overlay, n + 80, 4}}) {
            eng::Sprite* sprite = spriteShowing(*menu->gameSprite, small.image);
            ASSERT_NE(sprite, nullptr) << small.image;
            EXPECT_EQ(sprite->tag(), small.tag) << small.image;
            EXPECT_EQ(sprite->zOrder(), small.z) << small.image;
            EXPECT_EQ(sprite->position(), (eng::Point{245, 181})) << small.image;
        }
    }
    EXPECT_TRUE(menu->touchOpen);
    EXPECT_FALSE(menu->flag);  // the launch builds it with false
}

// What the animated pictures show over the first seconds on the stage (times from the frame
// the menu entered in, mid-way between frame changes).
TEST_F(MainMenu, AnimationsFollowTheirTimetables) {
    eng::Node* story = menu->getChildByTag(8);
    ASSERT_EQ(story->children().size(), 2u);  // the face, then the swinging piece
    eng::Node* face = story->children()[0].get();
    eng::Node* swing = story->children()[1].get();
    auto shown = [](eng::Node* n) { return dynamic_cast<eng::Sprite*>(n)->imageName(); };
    struct Moment {
        double at;          // seconds since entering
        const char* games;  // 7, 8, 9 at 0.21 s each, 9 held for 1.5 s
        const char* disc;   // 2, 3 at 0.5 s each
        const char* face;   // dwaw3, dwaw1 at 1.5 s each
        float swing;        // -15 degrees over 1.5 s, back over 1.5 s
    };
    const Moment moments[] = {
        {0.10, "main_7.png", "main_2.png", "dwaw3.png", -1.0f},
        {0.30, "main_8.png", "main_2.png", "dwaw3.png", -3.0f},
        {0.75, "main_9.png", "main_3.png", "dwaw3.png", -7.5f},
        {1.20, "main_9.png", "main_2.png", "dwaw3.png", -12.0f},
        {2.05, "main_9.png", "main_2.png", "dwaw1.png", -9.5f},
        {2.25, "main_7.png", "main_2.png", "dwaw1.png", -7.5f},
        {2.45, "main_8.png", "main_2.png", "dwaw1.png", -5.5f},
        {3.75, "main_9.png", "main_3.png", "dwaw3.png", -7.5f},
    };
    int elapsed = 1;  // launchToMenu() ran the frame the menu entered in
    for (const Moment& m : moments) {
        const int frame = int(std::lround(m.at * 60));
        frames(frame - elapsed);
        elapsed = frame;
        EXPECT_EQ(shown(menu->gameSprite), m.games) << m.at << " s";
        EXPECT_EQ(shown(menu->roundSprite), m.disc) << m.at << " s";
        EXPECT_EQ(shown(face), m.face) << m.at << " s";
        EXPECT_NEAR(swing->rotation(), m.swing, 0.2f) << m.at << " s";
    }
}

struct PressCase {
    const char* name;
    eng::Point at;
    std::vector<RecordingHost::Analytics> analytics;
    std::vector<std::string> hostCalls;
    const char* target;     // screen left for, or null: the menu stays
    bool musicStopsAtOnce;  // else it plays on through the delay
};

const PressCase kPresses[] = {
    {"Games", {1036, 490}, {{"mainPage-ClickGameMenu", 0}}, {}, "TzGameMenuScene", false},
    {"Story", {376, 435}, {{"mainPage-ClickStoyMenu", 0}}, {}, "YStoy_one", true},
    {"More", {768, 89}, {{"mainPage-ClickMoreMenu", 0}}, {"sendMSG_toNetRuzador"}, nullptr, false},
    {"Parents", {512, 89}, {{"", 0}}, {}, "TzParentReadScene", true},
    {"Nothing", {1200, 150}, {}, {}, nullptr, false},
};

class MainMenuPress : public MainMenu, public ::testing::WithParamInterface<PressCase> {};

TEST_P(MainMenuPress, SendsItsEventAndLeavesAfterThreeTenths) {
    const PressCase& c = GetParam();
    ASSERT_TRUE(menu->onTouchBegan({0, c.at, c.at, c.at}));  // every touch is claimed
    EXPECT_EQ(analytics(), c.analytics);
    EXPECT_EQ(host().methods(), c.hostCalls);
    EXPECT_EQ(audio().music == Music::Stopped, c.musicStopsAtOnce);
    EXPECT_EQ(menu->touchOpen, c.target == nullptr);
    EXPECT_EQ(audio().effects.size(), c.target ? 1u : 0u);
    if (c.target) {
        EXPECT_TRUE(audio().effects[0].path.ends_with("pubclick.mp3"));
        EXPECT_EQ(framesUntilLeaving(), 18);  // 0.3 s
        expectArrivedAt(c.target);
    } else {
        EXPECT_EQ(framesUntilLeaving(90), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, MainMenuPress, ::testing::ValuesIn(kPresses),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainMenu, PressScalesAndTheStoryDiscJumps) {
    tap({376, 435});
    frames(1);
    EXPECT_FLOAT_EQ(menu->getChildByTag(8)->scale(), 1.05f);
    EXPECT_FLOAT_EQ(menu->getChildByTag(12)->scale(), 1.05f);
    EXPECT_FLOAT_EQ(menu->roundSprite->scale(), 1.12f);
    EXPECT_EQ(menu->roundSprite->position(), (eng::Point{539, 625}));
}

TEST_F(MainMenu, GamesAndParentsButtonsGrowAtOnce) {
    tap({512, 89});
    EXPECT_FLOAT_EQ(menu->getChildByTag(11)->scale(), 1.1f);
    menu->touchOpen = true;  // a second press for the games button's look
    tap({1036, 490});
    EXPECT_FLOAT_EQ(menu->getChildByTag(9)->scale(), 1.1f);
}

// Once a leaving button was pressed, nothing answers during the delay, the more button neither.
TEST_F(MainMenu, NothingAnswersWhileTheDelayRuns) {
    tap({1036, 490});
    frames(5);
    tap({768, 89});
    tap({376, 435});
    tap({512, 89});
    frames(5);
    tap({1036, 490});
    EXPECT_EQ(analytics(), (std::vector<RecordingHost::Analytics>{{"mainPage-ClickGameMenu", 0}}));
    EXPECT_TRUE(host().methods().empty());
    EXPECT_EQ(audio().effects.size(), 1u);
    EXPECT_FLOAT_EQ(menu->getChildByTag(8)->scale(), 1.0f);
}

TEST_F(MainMenu, TheMoreButtonAnswersEveryPress) {
    for (int i = 0; i < 3; ++i) {
        tapNode(*menu->getChildByTag(TzMainMenuScene::kMoreTag));
        frames(2);
    }
    EXPECT_EQ(host().count("sendMSG_toNetRuzador"), 3);
    EXPECT_EQ(analytics().size(), 3u);
    EXPECT_TRUE(menu->touchOpen);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

TEST_F(MainMenu, TheGamesButtonStopsTheMusicOnlyWhenLeaving) {
    tap({1036, 490});
    run(0.25s);
    EXPECT_EQ(audio().music, Music::Playing);
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));
    const auto before = events().all<eng::MusicEvent>().size();
    run(0.1s);
    const auto music = events().all<eng::MusicEvent>();
    ASSERT_GT(music.size(), before);
    EXPECT_EQ(music[before].op, "stop");
}

TEST_F(MainMenu, AnimationsGoOnDuringTheDelay) {
    const size_t discActions = menu->roundSprite->numberOfRunningActions();
    const size_t gameActions = menu->gameSprite->numberOfRunningActions();
    tap({1036, 490});
    run(0.25s);
    EXPECT_EQ(menu->roundSprite->numberOfRunningActions(), discActions);
    EXPECT_EQ(menu->gameSprite->numberOfRunningActions(), gameActions);
    EXPECT_GT(discActions, 0u);
}

// Each overlay fades to its own target in 50-129, holds it for 2.0-3.0 s, drops to 0 and fades
// up again; the first fade starts from full opacity.
TEST_F(MainMenu, OverlaysFlickerWithinTheirRanges) {
    run(0.8s);
    std::vector<int> targets;
    for (int tag = 90; tag <= 98; ++tag) {
        const int o = menu->gameSprite->getChildByTag(tag)->opacity();
        EXPECT_GE(o, 50) << tag;
        EXPECT_LE(o, 129) << tag;
        targets.push_back(o);
    }
    run(1.9s);  // 2.7 s: every pause is still running
    for (int tag = 90; tag <= 98; ++tag)
        EXPECT_EQ(menu->gameSprite->getChildByTag(tag)->opacity(), targets[tag - 90]);
    // By 3.8 s every pause is over: each overlay dropped to 0 and began fading up again.
    std::vector<int> lowest(9, 255);
    for (int f = 0; f < 66; ++f) {
        frames(1);
        for (int tag = 90; tag <= 98; ++tag)
            lowest[tag - 90] = std::min(lowest[tag - 90], menu->gameSprite->getChildByTag(tag)->opacity());
    }
    for (int i = 0; i < 9; ++i) EXPECT_LE(lowest[i], targets[i] / 8) << "overlay " << 90 + i;
}

TEST_F(MainMenu, BackKeyAsksTheHostForItsQuitDialog) {
    backKey();
    EXPECT_EQ(host().methods(), std::vector<std::string>{"sendMSG_ColoseAPPDialog"});
    frames(30);
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_FALSE(engine().director().isPaused());
}

TEST_F(MainMenu, ThePageViewEndsWhenTheMenuIsReplaced) {
    tap({1036, 490});
    run(0.35s);
    ASSERT_EQ(screen(), "TzGameMenuScene");
    const auto sent = analytics();
    const RecordingHost::Analytics end{"TzMainMenuScene", 2}, begin{"TzGameMenuScene", 1};
    const auto endAt = std::find(sent.begin(), sent.end(), end);
    ASSERT_NE(endAt, sent.end());
    EXPECT_LT(std::find(sent.begin(), sent.end(), begin), endAt);  // the next screen is built first
}

TEST_F(MainMenu, WithoutTheAnalyticsMethodTheMenuWorksAndLogsNothingForIt) {
    host().remove("sendMSG_UmengAnalytics");
    const auto linesBefore = logLines().size();
    tap({768, 89});
    EXPECT_EQ(host().count("sendMSG_toNetRuzador"), 1);
    EXPECT_EQ(logLines().size(), linesBefore);
    tap({1036, 490});
    run(0.35s);
    EXPECT_EQ(screen(), "TzGameMenuScene");
    EXPECT_TRUE(host().analytics().empty());
}

TEST_F(MainMenu, WithoutTheMoreMethodThePressIsLoggedAndIgnored) {
    host().remove("sendMSG_toNetRuzador");
    tap({768, 89});
    EXPECT_TRUE(logged("jni:此方法不存在"));
    EXPECT_TRUE(menu->touchOpen);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

// An ad service that records when the menu asks it.
class RecordingAds : public AdService {
  public:
    struct Seen {
        std::vector<eng::Node*> parents;
        std::vector<int> frames;
        int launches = 0, releases = 0;
    };
    explicit RecordingAds(Seen& seen, const int& frame) : seen_(seen), frame_(frame) {}
    void startAtLaunch(const AppConfig&) override { ++seen_.launches; }
    bool showOn(eng::Node* parent) override {
        seen_.parents.push_back(parent);
        seen_.frames.push_back(frame_);
        return false;
    }
    void release() override { ++seen_.releases; }

  private:
    Seen& seen_;
    const int& frame_;
};

class MainMenuAds : public pbtest::AppTest {
  protected:
    void SetUp() override { previous_ = exchangeAdService(std::make_unique<RecordingAds>(seen, frame)); }
    void TearDown() override {
        shutdownApp();
        exchangeAdService(std::move(previous_));
    }
    RecordingAds::Seen seen;
    int frame = 0;

  private:
    std::unique_ptr<AdService> previous_;
};

TEST_F(MainMenuAds, TheLaunchStartsTheFetchAndTheMenuAsksOneSecondAfterEntering) {
    launch();
    EXPECT_EQ(seen.launches, 1);
    finishMovie();  // the menu enters the stage in this frame, and its delay starts in it
    for (frame = 2; frame <= 90; ++frame) frames(1);
    ASSERT_EQ(seen.parents.size(), 1u);
    EXPECT_EQ(seen.parents[0], screenLayer());
    EXPECT_EQ(seen.frames[0], 60);
    shutdownApp();
    EXPECT_EQ(seen.releases, 1);
}

// The recommended-app popup's background stays out of the menu's first frames (the first one
// uploads the menu's own pictures): it is asked for 0.5 s after the menu enters, and decoded
// once, by a loader thread, for the popup to take.
struct PopupBackgroundDecodes {
    static inline std::mutex mutex;
    static inline std::string bytes;
    static inline std::thread::id mainThread;
    static inline int decodes = 0, onMain = 0;
    static void observe(const std::vector<uint8_t>& decoded) {
        std::lock_guard lock(mutex);
        if (std::string(decoded.begin(), decoded.end()) != bytes) return;
        ++decodes;
        if (std::this_thread::get_id() == mainThread) ++onMain;
    }
    static int count() {
        std::lock_guard lock(mutex);
        return decodes;
    }
};

TEST_F(MainMenuAds, ThePopupBackgroundIsAskedForHalfASecondInAndDecodedOnceOffThisThread) {
    std::ifstream file(pbtest::assetDir() + "/" + TzCommendSprite::kBackground, std::ios::binary);
    PopupBackgroundDecodes::bytes.assign(std::istreambuf_iterator<char>(file), {});
    ASSERT_FALSE(PopupBackgroundDecodes::bytes.empty());
    PopupBackgroundDecodes::mainThread = std::this_thread::get_id();
    eng::setDecodeObserver(&PopupBackgroundDecodes::observe);
    struct StopObserving {
        ~StopObserving() { eng::setDecodeObserver(nullptr); }
    } stop;
    const auto asked = [this] { return engine().textures().isPrefetched(TzCommendSprite::kBackground); };
    launch();
    EXPECT_FALSE(asked()) << "the launch asks for the menu's own pictures only";
    finishMovie();  // frame 1: the menu enters, and its delays count from it (the popup's is 60)
    for (frame = 2; frame < 30; ++frame) {
        frames(1);
        ASSERT_FALSE(asked()) << "frame " << frame << ", before 0.5 s";
    }
    frames(1);
    EXPECT_TRUE(asked()) << "frame 30, 0.5 s in";
    // The loader threads do not wait for frames: wait (bounded) for their decode.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PopupBackgroundDecodes::count() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(engine().textures().addImage(TzCommendSprite::kBackground));
    std::lock_guard lock(PopupBackgroundDecodes::mutex);
    EXPECT_EQ(PopupBackgroundDecodes::decodes, 1) << "decoded once, and that decode is the one taken";
    EXPECT_EQ(PopupBackgroundDecodes::onMain, 0);
}

// The intro movie ends while the app is in the background: the menu is run then, but paused. A
// backgrounded app makes no sound, so no music operation comes between the background and the
// return but the pause; at the return the director and the music resume as usual and the menu's
// track starts. The ad check counts only running time: 1 s after the return.
class MovieEndWhileAway : public MainMenuAds, public testing::WithParamInterface<double> {};

TEST_P(MovieEndWhileAway, TheMenuEntersPausedAndItsMusicStartsOnTheReturn) {
    const auto opsOf = [](const std::vector<eng::MusicEvent>& events) {
        std::vector<std::string> ops;
        for (const auto& e : events) ops.push_back(e.op);
        return ops;
    };
    launch();
    run(0.2s);
    events().clear();
    enterBackground();
    const int endAt = int(std::lround(GetParam() * 60));
    frames(endAt);
    glue::nativePlayMovieEnd();
    frames(120 - endAt);  // two seconds away in all
    EXPECT_EQ(screen(), "TzMainMenuScene");
    EXPECT_EQ(opsOf(events().all<eng::MusicEvent>()), std::vector<std::string>{"pause"});
    EXPECT_NE(audio().music, Music::Playing);
    EXPECT_TRUE(seen.parents.empty());

    events().clear();
    enterForeground();
    frame = 1;
    frames(1);
    const auto music = events().all<eng::MusicEvent>();
    ASSERT_EQ(opsOf(music), (std::vector<std::string>{"resume", "play", "volume"}));
    EXPECT_EQ(music[1].file, "bgmusic4.mp3");
    EXPECT_EQ(music[1].loop, true);
    EXPECT_FLOAT_EQ(*music[2].volume, 0.7f);
    EXPECT_EQ(audio().music, Music::Playing);
    EXPECT_TRUE(audio().track.ends_with("bgmusic4.mp3"));
    for (frame = 2; frame <= 90; ++frame) frames(1);
    ASSERT_EQ(seen.parents.size(), 1u);
    EXPECT_EQ(seen.frames[0], 60);
}

INSTANTIATE_TEST_SUITE_P(MomentsOfTheStay, MovieEndWhileAway, testing::Values(0.0, 0.3, 1.0, 1.95),
                         [](const testing::TestParamInfo<double>& p) {
                             return "After" + std::to_string(int(std::lround(p.param * 1000))) + "ms";
                         });

}  // namespace
