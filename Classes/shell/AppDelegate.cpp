#include "AppDelegate.hpp"

#include "ANDROIDPlayMovie.hpp"
#include "AdSeam.hpp"
#include "AppConfig.hpp"
#include "ScreenRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

namespace {
AppDelegate* currentApp = nullptr;
}  // namespace

AppDelegate::AppDelegate() {
    currentApp = this;
}

AppDelegate* AppDelegate::current() {
    return currentApp;
}

AppDelegate::~AppDelegate() {
    if (currentApp == this) currentApp = nullptr;
    ANDROIDPlayMovie::discardPending();
    if (auto* ads = adService()) ads->release();
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = eng::director();
    // The view is the engine's own surface: the director already has it.
    director.setAnimationInterval(eng::Seconds{1.0 / 60.0});
    // Exact fit: each axis stretched on its own over the surface.
    director.setDesignResolutionSize({1280, 768});

    if (auto* ads = adService())
        ads->startAtLaunch(appConfig());
    else
        eng::log("ads: no ad service, the ad list is not fetched");

    // The menu's pictures are decoded side by side by the loader threads (and this thread)
    // while its build takes them one by one.
    const auto ahead = ScreenRegistry::prefetch(ScreenRegistry::launchScreenName());
    eng::Ptr<eng::Scene> menu = ScreenRegistry::launchScene();
    ANDROIDPlayMovie::create(menu);
    ANDROIDPlayMovie::PlayVideo();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // A director already paused (a game frozen behind its panel) stays paused on return.
    if (!inBackground_) resumeOnReturn_ = !eng::director().isPaused();
    inBackground_ = true;
    eng::director().pause();
    eng::audio().pauseBackgroundMusic();
    eng::audio().stopAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    if (inBackground_ && resumeOnReturn_) eng::director().resume();
    inBackground_ = false;
    eng::audio().resumeBackgroundMusic();
}
