// The top of the app: the one table of every screen, and the app's own ad service as the
// shell's default. Everything below navigates by class name through ScreenRegistry and
// reaches the ads through AdSeam, so only this file knows every screen.
#include "AdSeam.hpp"
#include "MooncakeLayer.hpp"
#include "ScreenRegistry.hpp"
#include "TzCardScene.hpp"
#include "TzGameMenuScene.hpp"
#include "TzMainMenuScene.hpp"
#include "TzMooncake.hpp"
#include "TzParentReadScene.hpp"
#include "YStoy_eight.hpp"
#include "YStoy_eleven.hpp"
#include "YStoy_fifteen.hpp"
#include "YStoy_five.hpp"
#include "YStoy_four.hpp"
#include "YStoy_fourteen.hpp"
#include "YStoy_nine.hpp"
#include "YStoy_one.hpp"
#include "YStoy_seven.hpp"
#include "YStoy_six.hpp"
#include "YStoy_sixteen.hpp"
#include "YStoy_ten.hpp"
#include "YStoy_thirteen.hpp"
#include "YStoy_three.hpp"
#include "YStoy_twelve.hpp"
#include "YStoy_two.hpp"

namespace {
// A screen whose scene factory takes no arguments, under its own class name.
template <class Screen>
ScreenRegistry::Entry screen() {
    return {Screen::className(), [] { return Screen::scene(); }};
}

}  // namespace

// Every screen of the app.
const std::vector<ScreenRegistry::Entry>& ScreenRegistry::table() {
    static const std::vector<Entry> screens{
        // Screens coming back to the main menu build it with the flag true.
        {TzMainMenuScene::className(), [] { return TzMainMenuScene::scene(true); }},
        screen<TzGameMenuScene>(),
        screen<TzMooncake>(),
        screen<MooncakeLayer>(),
        screen<TzParentReadScene>(),
        screen<TzCardScene>(),
        screen<YStoy_one>(),
        screen<YStoy_two>(),
        screen<YStoy_three>(),
        screen<YStoy_four>(),
        screen<YStoy_five>(),
        screen<YStoy_six>(),
        screen<YStoy_seven>(),
        screen<YStoy_eight>(),
        screen<YStoy_nine>(),
        screen<YStoy_ten>(),
        screen<YStoy_eleven>(),
        screen<YStoy_twelve>(),
        screen<YStoy_thirteen>(),
        screen<YStoy_fourteen>(),
        screen<YStoy_fifteen>(),
        screen<YStoy_sixteen>(),
    };
    return screens;
}

eng::Ptr<eng::Scene> ScreenRegistry::launchScene() {
    return TzMainMenuScene::scene(false);
}

const std::string& ScreenRegistry::launchScreenName() {
    return TzMainMenuScene::className();
}

std::unique_ptr<AdService> defaultAdService() {
    return makePublicAdService();
}
