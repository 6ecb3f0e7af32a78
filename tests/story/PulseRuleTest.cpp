// One rule for every page while it is being left: during the 0.4 s pulse of an arrow, the home
// button or the back key the page's timelines, its touches (where they stay on) and their sounds
// go on; when the next scene replaces the page every effect it started stops, and nothing it or
// its children's actions start afterwards is heard. The pages led to are silent stand-ins, so
// every sound after the replacement would be the old page's.
#include <gtest/gtest.h>

#include <memory>

#include "PageChecks.hpp"
#include "ScreenRegistry.hpp"

using namespace std::chrono_literals;

namespace {

using storytest::kBackArrow;
using storytest::kNextArrow;
constexpr eng::Point kHome{50, 720};

enum class Press { Next, Back, Home, BackKey };

struct PulseCase {
    const char* page;
    Press press;
    double pressAt;      // seconds after the page's set-up
    const char* sound;   // due inside the pulse
    double dueAt;        // its time, from a timeline or from the touch
    int touchTag = 0;    // a touch that sets the sound off (0: the page's timeline does)
    double touchAt = 0;  // before the press (an arrow turns touch off) or inside a home pulse
};

const char* pressName(Press p) {
    switch (p) {
        case Press::Next:
            return "Next";
        case Press::Back:
            return "Back";
        case Press::Home:
            return "Home";
        case Press::BackKey:
            return "BackKey";
    }
    return "";
}

class PulseRule : public storytest::PageTest {
  protected:
    // From now on every page and the main menu are stand-ins.
    void silenceTheOthers() {
        std::vector<std::string> names{"TzMainMenuScene"};
        for (int page = 1; page <= TzStoyBaseScene::kLastPage; ++page)
            names.push_back(TzStoyBaseScene::pageClassName(page));
        for (const auto& name : names)
            standIns_.push_back(std::make_unique<ScreenRegistry::Override>(
                name, [name] { return storytest::StandIn::scene(name); }));
    }
    void press(Press p) {
        switch (p) {
            case Press::Next:
                tap(kNextArrow);
                break;
            case Press::Back:
                tap(kBackArrow);
                break;
            case Press::Home:
                tap(kHome);
                break;
            case Press::BackKey:
                backKey();
                break;
        }
    }
    bool stillPlaying(const std::string& sound) {
        for (const auto& effect : audio().effects)
            if (effect.path.ends_with(sound)) return true;
        return false;
    }
    // No effect at all plays over the next `seconds`.
    void expectSilenceFor(double seconds) {
        const auto before = effectsPlayed().size();
        run(std::chrono::duration<double>(seconds));
        const auto played = effectsPlayed();
        for (size_t i = before; i < played.size(); ++i)
            ADD_FAILURE() << "heard after the replacement: " << played[i];
    }

  private:
    std::vector<std::unique_ptr<ScreenRegistry::Override>> standIns_;
};

class EveryPageDuringThePulse : public PulseRule, public testing::WithParamInterface<PulseCase> {};

TEST_P(EveryPageDuringThePulse, TheSoundStartsOnItsFrameAndStopsAtTheReplacement) {
    const PulseCase c = GetParam();
    startPage(c.page);
    silenceTheOthers();
    const bool touchFirst = c.touchTag && c.touchAt < c.pressAt;
    if (touchFirst) {
        at(c.touchAt);
        tapTag(c.touchTag);
    }
    at(c.pressAt);
    clearLog();
    press(c.press);
    const int pressFrame = frameCount();

    if (c.touchTag && !touchFirst) {
        at(c.touchAt);
        EXPECT_EQ(timesPlayed(c.sound), 0);
        tapTag(c.touchTag);
    } else {
        at(c.dueAt - 1.0 / 60);
        EXPECT_EQ(timesPlayed(c.sound), 0) << "early";
        at(c.dueAt);
    }
    EXPECT_EQ(timesPlayed(c.sound), 1) << c.sound << " not started on its frame";

    // 0.4 s after the press: the pulse's call-back replaces the page.
    while (frameCount() < pressFrame + 23) frames(1);
    EXPECT_TRUE(stillPlaying(c.sound)) << c.sound << " cut before the replacement";
    frames(1);
    EXPECT_FALSE(stillPlaying(c.sound)) << c.sound << " plays on after the replacement";
    expectSilenceFor(2.0);
    EXPECT_NE(screen(), c.page);
}

std::vector<PulseCase> pulseTable() {
    struct Moment {
        const char* page;
        const char* sound;
        double dueAt;
    };
    // A timeline sound of each page 5-16.
    const Moment moments[] = {
        {"YStoy_five", "p5-maoyan.mp3", 19.5},
        {"YStoy_six", "p6-2.mp3", 18.0},
        {"YStoy_seven", "p7-2.mp3", 13.0},
        {"YStoy_eight", "p8-mirror.mp3", 10.0},
        {"YStoy_nine", "p9.mp3", 0.5},
        {"YStoy_ten", "p10-2.mp3", 17.0},
        {"YStoy_eleven", "p11-2.mp3", 17.0},
        {"YStoy_twelve", "p12.mp3", 0.5},
        {"YStoy_thirteen", "p13.mp3", 0.5},
        {"YStoy_fourteen", "p14-haha.mp3", 10.0},
        {"YStoy_fifteen", "p15-animal.mp3", 7.0},
        {"YStoy_sixteen", "p16.mp3", 0.5},
    };
    std::vector<PulseCase> cases;
    for (const auto& m : moments)
        for (Press p : {Press::Next, Press::Back, Press::Home, Press::BackKey}) {
            // Page 15's next arrow replaces at once (no pulse; below); page 16 has none.
            if (p == Press::Next &&
                (std::string(m.page) == "YStoy_fifteen" || std::string(m.page) == "YStoy_sixteen"))
                continue;
            cases.push_back({m.page, p, m.dueAt - 0.2, m.sound, m.dueAt});
        }
    // A touch's sounds: page 6's person touched just before an arrow (its second sound comes
    // 0.5 s later); a burger of page 10 touched during the home button's or the back key's pulse.
    for (Press p : {Press::Next, Press::Back})
        cases.push_back({"YStoy_six", p, 2.2, "p6-fanliwu.mp3", 2.5, 10, 2.0});
    for (Press p : {Press::Home, Press::BackKey})
        cases.push_back({"YStoy_ten", p, 5.0, "p10-hanbao.mp3", 5.25, 4, 5.25});
    return cases;
}

std::string pulseName(const testing::TestParamInfo<PulseCase>& info) {
    const PulseCase& c = info.param;
    return std::string(c.page).substr(6) + pressName(c.press) + (c.touchTag ? "Touch" : "Timeline");
}

INSTANTIATE_TEST_SUITE_P(Pages5To16, EveryPageDuringThePulse, testing::ValuesIn(pulseTable()), pulseName);

// Page 15's next arrow turns the page at once: what the page plays stops then, and the animal
// due during the turn is not heard.
TEST_F(PulseRule, PageFifteensNextArrowStopsItsSoundsAtOnce) {
    startPage("YStoy_fifteen");
    silenceTheOthers();
    at(6.8);
    ASSERT_TRUE(stillPlaying("p15.mp3"));
    clearLog();
    tap(kNextArrow);
    frames(1);
    EXPECT_FALSE(stillPlaying("p15.mp3"));
    EXPECT_TRUE(audio().effects.empty());
    expectSilenceFor(1.5);  // the page's own timeline runs on through the turn
}

// Page 4's rabbit hops on its own action, which the turn does not stop: its jump during the
// turn is not heard.
TEST_F(PulseRule, PageFoursRabbitIsNotHeardDuringTheTurn) {
    startPage("YStoy_four");
    silenceTheOthers();
    // 8.6 s: the first hop is over and the page stands still (the camera follows the hops);
    // the second jump comes at 9.04 s, during the turn.
    at(8.6);
    clearLog();
    tapTag(TzStoyBaseScene::kNextArrowTag);
    run(0.42s);
    ASSERT_EQ(sceneEvents().size(), 1u);
    expectSilenceFor(1.5);
    EXPECT_EQ(timesPlayed("p4-jump.mp3"), 0);
}

// Page 1's looping motor stops when anything else replaces the page (the driver's `open`).
TEST_F(PulseRule, PageOnesMotorStopsWhenTheSceneIsReplacedFromOutside) {
    startPage("YStoy_one");
    at(4.5);  // the title has glided away: swipes are open
    touchDown({900, 300});
    frames(1);
    touchUp({200, 300});
    frames(2);
    ASSERT_TRUE(stillPlaying("p1-moto.mp3"));
    ASSERT_TRUE(ScreenRegistry::replaceScene("YStoy_two"));
    frames(1);
    ASSERT_EQ(screen(), "YStoy_two");
    EXPECT_FALSE(stillPlaying("p1-moto.mp3"));
}

}  // namespace
