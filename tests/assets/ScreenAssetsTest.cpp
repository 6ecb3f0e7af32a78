// Every registered screen, run on the generated pack for the length of its timeline, and each
// game, played for a while, finds every picture, frame, font and particle description it asks
// for, and every sound it plays is one its manifest section names: the manifest and the code
// agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "ScreenRegistry.hpp"
#include "assetpack/Manifest.hpp"
#include "engine/scene/Sprite.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;

namespace {

// The log lines the engine writes for an asset it could not use.
bool isMissingAsset(const std::string& line) {
    for (const char* needle :
         {"cannot load", "no frame", "is not in the assets", "the emitter stays empty", "no such screen"}) {
        if (line.find(needle) != std::string::npos) return true;
    }
    return false;
}

// The sounds a screen played and the asset lines it logged, checked against its manifest section:
// nothing missing, every sound listed and in the pack.
void expectEverythingFound(const std::string& screen, const eng::EventList& events) {
    std::set<std::string> listed;
    for (const auto* a : assetpack::Manifest::builtIn().assetsFor(screen)) listed.insert(a->name);
    for (const eng::Event& e : events.events()) {
        if (auto* log = std::get_if<eng::LogEvent>(&e)) {
            EXPECT_FALSE(isMissingAsset(log->text)) << log->text;
        }
        std::string file;
        if (auto* m = std::get_if<eng::MusicEvent>(&e); m && (m->op == "play" || m->op == "preload")) {
            file = m->file;
        }
        if (auto* fx = std::get_if<eng::EffectEvent>(&e); fx && (fx->op == "play" || fx->op == "preload")) {
            file = fx->file;
        }
        if (file.empty()) continue;
        EXPECT_TRUE(listed.count(file))
            << screen << " plays " << file << ", which its manifest section does not list";
        EXPECT_TRUE(std::filesystem::exists(pbtest::assetDir() + "/" + file)) << file;
    }
}

bool played(const eng::EventList& events, const std::string& file) {
    for (const eng::Event& e : events.events()) {
        if (auto* fx = std::get_if<eng::EffectEvent>(&e); fx && fx->op == "play" && fx->file == file)
            return true;
    }
    return false;
}

class ScreenAssets : public pbtest::AppTest, public ::testing::WithParamInterface<std::string> {};

}  // namespace

TEST_P(ScreenAssets, FindsEverythingItNames) {
    const std::string screen = GetParam();
    const assetpack::Manifest& manifest = assetpack::Manifest::builtIn();
    ASSERT_NE(manifest.section(screen), nullptr) << "the manifest has no section " << screen;

    // startAt() by hand, forgetting what the main menu did before the screen's set-up.
    launchToMenu();
    events().clear();
    ASSERT_TRUE(ScreenRegistry::replaceScene(screen)) << screen << " could not be set up";
    // Long enough for every screen's own timeline: the self-playing pages and the games' opening
    // narration run well under a minute.
    run(45s);
    expectEverythingFound(screen, events());
}

INSTANTIATE_TEST_SUITE_P(Registered, ScreenAssets, ::testing::ValuesIn(ScreenRegistry::names()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

// The games' later phases are reached only by playing: the feeding game's quiz, the card game's
// largest board, the word-cake game's end board and its retry. Each game is played here for some
// simulated minutes the way a child plays it, with taps and drags on what it shows, and the same
// check runs over everything that play made it load and sound.
class GameAssets : public pbtest::AppTest {
  protected:
    void play(const std::string& screen) {
        launchToMenu();
        events().clear();
        ASSERT_TRUE(ScreenRegistry::replaceScene(screen)) << screen << " could not be set up";
        run(3s);
    }
    void drag(eng::Point from, eng::Point to) {
        touchDown(from);
        constexpr int kSteps = 18;
        for (int i = 1; i <= kSteps; ++i) {
            const float f = float(i) / kSteps;
            touchMove({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
            frames();
        }
        touchUp(to);
    }
};

TEST_F(GameAssets, TheFeedingGamePlayedIntoItsQuiz) {
    play("TzMooncake");
    // Every place a cake can lie, for two, three and four cakes, dragged onto the animal.
    const eng::Point places[] = {{285, 220}, {525, 380}, {272, 383}, {544, 364}, {390, 115},
                                 {264, 431}, {259, 120}, {548, 161}, {535, 471}};
    for (int round = 0; round < 25; ++round) {
        for (eng::Point p : places) {
            drag(p, {976, 170});
            run(0.8s);
        }
        if (round % 8 == 3) {
            tap({952, 570});  // the horn
            tap({976, 170});  // the animal changes behind a cloud
            run(2.5s);
        }
    }
    EXPECT_TRUE(played(events(), "g1-pangbai.mp3")) << "learning never ended";
    EXPECT_TRUE(played(events(), "g1-wrong.mp3")) << "no quiz question was answered wrong";
    expectEverythingFound("TzMooncake", events());
}

TEST_F(GameAssets, TheCardGamePlayedUpToItsLargestBoardInEveryMode) {
    play("TzCardScene");
    const std::pair<int, std::vector<float>> boards[] = {
        {570, {1.0f / 3, 2.0f / 3}}, {570, {0.25f, 0.5f, 0.75f}}, {569, {0.2f, 0.4f, 0.6f, 0.8f}}};
    for (int round = 0; round < 9; ++round) {
        if (round == 4 || round == 7) {
            tap({1190, 698});  // the mode button: a fresh board in the next mode
            run(2s);
        }
        for (const auto& [topY, columns] : boards) {
            std::vector<eng::Point> cards;
            for (float c : columns) cards.push_back({1280 * c, float(topY)});
            for (float c : columns) cards.push_back({1280 * c, 321});
            for (size_t a = 0; a < cards.size(); ++a) {
                for (size_t b = a + 1; b < cards.size(); ++b) {
                    tap(cards[a]);
                    run(0.3s);
                    tap(cards[b]);
                    run(1.4s);
                }
            }
            tap({1280 * columns[0], 16});  // a boxed word, heard again
        }
    }
    EXPECT_TRUE(played(events(), "game2-8.mp3")) << "the board of four pairs never came";
    expectEverythingFound("TzCardScene", events());
}

TEST_F(GameAssets, TheWordCakeGamePlayedToItsEndBoardRetriedAndLeft) {
    play("MooncakeLayer");
    run(18s);  // the opening: narration, the cake, the count-down, the street
    const eng::Point options[] = {{379, 62}, {589, 53}, {806, 64}};
    for (int round = 0; round < 150; ++round) {
        for (eng::Point p : options) {
            tap(p);
            run(0.4s);
        }
        run(0.6s);
    }
    EXPECT_TRUE(played(events(), "game3-guoguan.mp3")) << "no animal got its gift";
    run(80s);  // no answer more: the time bar fills and the end board comes down
    EXPECT_TRUE(played(events(), "g3-boarddown.mp3")) << "the end board never came down";
    tap({810, 485});  // retry
    run(30s);
    tap({463, 488});  // back, once the board is down again
    run(1s);
    expectEverythingFound("MooncakeLayer", events());
}

// The story pages sound much of what they have only when touched (a radio's tunes, an animal's
// panting, a mirror's faces). Each page is read here the way a child reads it: every picture on
// it that stands on the screen is touched, twice while the narration runs and once more after
// it, the arrows and the home button left alone.
class PageAssets : public pbtest::AppTest, public ::testing::WithParamInterface<std::string> {
  protected:
    // The centres of the visible pictures of the page and of its pictures' pictures, on screen.
    std::vector<eng::Point> touchables() const {
        std::vector<eng::Point> points;
        const auto visit = [&](const eng::Node& node, const auto& self) -> void {
            for (const auto& child : node.children()) {
                if (!child->isVisible() || child->tag() == 998 || child->tag() == 999) continue;
                if (!dynamic_cast<const eng::Sprite*>(child.get())) continue;  // the home button's menu
                const eng::Point p = centreOf(*child);
                if (p.x > 0 && p.x < 1280 && p.y > 0 && p.y < 768) points.push_back(p);
                self(*child, self);
            }
        };
        visit(*screenLayer(), visit);
        return points;
    }
    void touchEverything() {
        for (eng::Point p : touchables()) {
            tap(p);
            run(0.7s);
        }
    }
};

TEST_P(PageAssets, TouchedEverywhereFindsEverythingItNames) {
    const std::string page = GetParam();
    launchToMenu();
    events().clear();
    ASSERT_TRUE(ScreenRegistry::replaceScene(page)) << page << " could not be set up";
    run(1s);
    touchEverything();
    touchEverything();
    run(30s);
    touchEverything();
    run(3s);
    expectEverythingFound(page, events());
}

std::vector<std::string> storyPages() {
    std::vector<std::string> pages;
    for (const auto& name : ScreenRegistry::names())
        if (name.rfind("YStoy_", 0) == 0) pages.push_back(name);
    return pages;
}

INSTANTIATE_TEST_SUITE_P(Story, PageAssets, ::testing::ValuesIn(storyPages()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });
