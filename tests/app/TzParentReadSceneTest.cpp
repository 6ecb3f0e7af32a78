// The parents' guide: its scroll view set-up, the home button's press-here-release-there rule,
// the back key and its silence.
#include <gtest/gtest.h>

#include "TzMainMenuScene.hpp"
#include "TzParentReadScene.hpp"
#include "engine/scene/Sprite.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;
using pbtest::RecordingHost;

namespace {

// Drives the parents' guide screen through the app harness and checks its layout and its ways back
// to the menu. The base fixture opens the guide directly, keeps raw pointers to it and to its home
// button, and clears the host and event records of the opening. The gesture cases build on that
// fixture, while the page-view test needs its own because it must arrive from the menu. After
// input that should leave the guide, the tests run a frame or more before they read the screen's
// name.
class ParentGuide : public pbtest::AppTest {
  protected:
    void SetUp() override {
        startAt("TzParentReadScene");
        guide = screenAs<TzParentReadScene>();
        ASSERT_NE(guide, nullptr);
        home = guide->getChildByTag(TzParentReadScene::kHomeTag);
        ASSERT_NE(home, nullptr);
        host().clear();
        events().clear();
    }
    TzParentReadScene* guide = nullptr;
    eng::Node* home = nullptr;
};

TEST_F(ParentGuide, SetUpPlacesTheHomeButtonAboveAVerticalScrollView) {
    EXPECT_EQ(home->position(), (eng::Point{45, 723}));
    EXPECT_EQ(home->zOrder(), 100);
    eng::ScrollView* view = guide->scrollView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), guide);
    EXPECT_LT(view->zOrder(), home->zOrder());
    // Measured from its position, the 968-high view ends at -200 + 968 = 768.
    EXPECT_EQ(view->position(), (eng::Point{0, -200}));
    EXPECT_EQ(view->viewSize(), (eng::Size{1280, 968}));
    EXPECT_EQ(view->scrollContentSize(), (eng::Size{1280, 1128}));
    EXPECT_EQ(view->direction(), eng::ScrollDirection::Vertical);
    EXPECT_EQ(view->delegate(), guide);
    // The cast gives null if the scrolled container is not a sprite, so the assertion must come
    // before the picture is used.
    auto* picture = dynamic_cast<eng::Sprite*>(view->container());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->imageName(), "Parentsead.png");
    EXPECT_FLOAT_EQ(picture->scaleX(), 1.25f);
    EXPECT_FLOAT_EQ(picture->scaleY(), 1.0f);
    EXPECT_EQ(picture->anchorPoint(), (eng::Point{0, 0}));
    EXPECT_EQ(picture->position(), (eng::Point{0, -300}));
    EXPECT_TRUE(guide->isKeypadEnabled());
}

class ParentGuideFromMenu : public pbtest::AppTest {};

// The menu's parents' button stopped the music; the guide starts none and sends its page view.
TEST_F(ParentGuideFromMenu, TheGuideIsSilentAndReportsItsPageView) {
    launchToMenu();
    tap({512, 89});
    run(0.35s);
    ASSERT_EQ(screen(), "TzParentReadScene");
    const auto sent = host().analytics();
    EXPECT_NE(std::find(sent.begin(), sent.end(), RecordingHost::Analytics{"TzParentReadScene", 1}),
              sent.end());
    // Clearing only after arrival keeps the menu's own music events out of the check on the two
    // seconds that follow.
    events().clear();
    run(2s);
    EXPECT_EQ(audio().music, eng::RecordingAudioBackend::MusicState::Stopped);
    EXPECT_TRUE(events().all<eng::MusicEvent>().empty());
}

struct GestureCase {
    const char* name;
    eng::Point down, up;
    float scaleWhileDown;
    bool leaves;
};

const eng::Point kHome{45, 723}, kElsewhere{640, 400};
// The third row is the telling one: the button never grows, because the press was elsewhere, yet
// the release on it still leaves.
const GestureCase kGestures[] = {
    {"HomeToHome", kHome, kHome, 1.1f, true},
    {"HomeToElsewhere", kHome, kElsewhere, 1.1f, false},
    {"ElsewhereToHome", kElsewhere, kHome, 1.0f, true},
    {"ElsewhereToElsewhere", kElsewhere, kElsewhere, 1.0f, false},
};

class ParentGuideGesture : public ParentGuide, public ::testing::WithParamInterface<GestureCase> {};

// Only the end point decides; the press only makes the picture bigger.
TEST_P(ParentGuideGesture, TheReleasePointDecides) {
    const GestureCase& c = GetParam();
    touchDown(c.down);
    EXPECT_FLOAT_EQ(home->scale(), c.scaleWhileDown);
    frames(2);
    touchMove(c.up);
    frames(2);
    touchUp(c.up);
    // Read before the next frame, because home points into the guide and the screen may change in
    // that frame.
    EXPECT_FLOAT_EQ(home->scale(), 1.0f);
    // The click is counted before a frame has run, so it must be played by the release itself.
    EXPECT_EQ(audio().effects.size(), c.leaves ? 1u : 0u);
    frames(1);
    EXPECT_EQ(screen(), c.leaves ? "TzMainMenuScene" : "TzParentReadScene");
    if (c.leaves) {
        EXPECT_TRUE(audio().effects[0].path.ends_with("pubclick.mp3"));
        ASSERT_NE(screenAs<TzMainMenuScene>(), nullptr);
        EXPECT_TRUE(screenAs<TzMainMenuScene>()->flag);  // a screen returning to the menu
        EXPECT_EQ(host().analytics().back(), (RecordingHost::Analytics{"TzParentReadScene", 2}));
    }
}

INSTANTIATE_TEST_SUITE_P(HomeButton, ParentGuideGesture, ::testing::ValuesIn(kGestures),
                         [](const auto& param) { return std::string(param.param.name); });

// No touchUp is sent, so the key arrives in the middle of the drag.
TEST_F(ParentGuide, BackKeyLeavesAtOnceWhateverTheScrollPosition) {
    // Drag the text up a good way first.
    touchDown({640, 300});
    for (int i = 1; i <= 10; ++i) {
        frames(1);
        // Ten steps of 30 take the finger from y 300 to 600.
        touchMove({640, 300.0f + 30.0f * float(i)});
    }
    frames(1);
    // The set-up test finds the container at y -300; without this check a drag that moved nothing
    // would go unnoticed.
    EXPECT_NE(guide->scrollView->contentOffset().y, -300.0f);
    backKey();
    EXPECT_EQ(audio().effects.size(), 1u);
    frames(1);
    EXPECT_EQ(screen(), "TzMainMenuScene");
}

}  // namespace
