// The screen table: every menu is registered under its class name, and a name nobody
// registered is a logged "no such screen" that leaves the running screen alone.
#include <gtest/gtest.h>

#include "ScreenRegistry.hpp"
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
