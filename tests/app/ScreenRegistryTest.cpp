// The screen table: every menu is registered under its class name, a name nobody registered is
// a logged "no such screen" that leaves the running screen alone, every name a screen leads to
// is in the table, and a second change asked for before the next frame builds nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenLayer.hpp"
#include "ScreenRegistry.hpp"
#include "TzGameMenuScene.hpp"
#include "TzStoyBaseScene.hpp"
#include "support/AppHarness.hpp"

namespace {

class Screens : public pbtest::AppTest {};

TEST_F(Screens, TheMenusAreRegisteredUnderTheirClassNames) {
    launchToMenu();
    for (const char* name : {"TzMainMenuScene", "TzGameMenuScene", "TzParentReadScene"}) {
        EXPECT_TRUE(ScreenRegistry::has(name)) << name;
        auto scene = ScreenRegistry::createScene(name);
        ASSERT_TRUE(scene) << name;
        EXPECT_EQ(scene->screenLayer()->typeName(), name);
    }
}

TEST_F(Screens, AnUnknownScreenIsLoggedAndChangesNothing) {
    launchToMenu();
    eng::Node* menu = screenLayer();
    EXPECT_FALSE(ScreenRegistry::replaceScene("TzNoSuchScreen"));
    frames(2);
    EXPECT_TRUE(logged("no such screen: TzNoSuchScreen"));
    EXPECT_EQ(screenLayer(), menu);
    EXPECT_FALSE(engine().director().hasPendingScene());
}

}  // namespace

namespace {

TEST(ScreenTable, EveryScreenAnyScreenLeadsToIsInTheTable) {
    std::vector<std::string> targets;
    for (int page = 1; page <= TzStoyBaseScene::kLastPage; ++page)
        targets.push_back(TzStoyBaseScene::pageClassName(page));
    for (const char* game : TzGameMenuScene::kGameScreens) targets.emplace_back(game);
    for (const auto& name : targets) EXPECT_TRUE(ScreenRegistry::has(name)) << name;
}

TEST_F(Screens, ASecondRequestBeforeTheNextFrameBuildsNothing) {
    launchToMenu();
    EXPECT_TRUE(ScreenRegistry::replaceScene("YStoy_one"));
    EXPECT_FALSE(ScreenRegistry::canChange());
    EXPECT_FALSE(ScreenRegistry::replaceScene("YStoy_one"));
    EXPECT_FALSE(ScreenRegistry::replaceScene("TzGameMenuScene"));
    frames(1);
    EXPECT_EQ(screen(), "YStoy_one");
    int begins = 0;
    for (const auto& a : analytics()) begins += a.type == 1 && a.text != "TzMainMenuScene";
    EXPECT_EQ(begins, 1) << "only the first request built its screen";
    EXPECT_EQ(ScreenLayer::liveScreens(), 1);
    EXPECT_TRUE(ScreenRegistry::canChange());
}

TEST_F(Screens, AnOverrideReplacesAScreenWhileItLives) {
    launchToMenu();
    int made = 0;
    {
        ScreenRegistry::Override stand("YStoy_two", [&] {
            ++made;
            return eng::Scene::create();
        });
        EXPECT_TRUE(ScreenRegistry::replaceScene("YStoy_two"));
        frames(1);
    }
    EXPECT_EQ(made, 1);
    auto real = ScreenRegistry::createScene("YStoy_two");
    ASSERT_TRUE(real);
    EXPECT_EQ(real->screenLayer()->typeName(), "YStoy_two");
}

}  // namespace

namespace {

// What a screen shows, from the asset manifest: its own pictures first, then those of the
// sections it uses (page 15 goes on to page 16 by itself), each once; nothing for a name the
// manifest lacks.
TEST(ScreenAssets, FollowTheManifestThroughTheSectionsAScreenUses) {
    const ScreenRegistry::Assets page15 = ScreenRegistry::assetsOf("YStoy_fifteen");
    ASSERT_FALSE(page15.pictures.empty());
    EXPECT_EQ(page15.pictures.front(), "y1p15bg.png");
    EXPECT_EQ(page15.atlases, (std::vector<std::string>{"stoy15Images.plist", "stoy16Images.plist"}));
    for (const char* picture : {"y1homg.png", "select2.png", "y1p16_bj.jpg"})
        EXPECT_EQ(std::count(page15.pictures.begin(), page15.pictures.end(), picture), 1) << picture;
    const ScreenRegistry::Assets none = ScreenRegistry::assetsOf("TzNoSuchScreen");
    EXPECT_TRUE(none.pictures.empty() && none.atlases.empty());
    // Every registered screen is in the manifest.
    for (const auto& name : ScreenRegistry::names()) {
        const ScreenRegistry::Assets a = ScreenRegistry::assetsOf(name);
        EXPECT_FALSE(a.pictures.empty() && a.atlases.empty()) << name;
    }
}

}  // namespace
