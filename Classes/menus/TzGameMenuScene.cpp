/*
 * Shows a menu of three games and a home button, and leads a press to a change of screen.
 * onTouchBegan finds what was hit, pressGame gives feedback and waits 0.3 s, and a repleaceGame
 * method then hands its tag and screen name to startGame. The flag touchOpen ties these steps
 * together: it goes down with the first accepted press and comes up again only when startGame
 * fails to change the screen.
 */
#include "TzGameMenuScene.hpp"

#include "ScreenRegistry.hpp"
#include "TzMainMenuScene.hpp"
#include "TzUmeng.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "main2game.plist";
constexpr const char* kMusic = "youxibgmusic.mp3";
constexpr const char* kClick = "pubclick.mp3";
}  // namespace

bool TzGameMenuScene::init() {
    if (!Layer::init()) return false;
    reportPageView("TzGameMenuScene");
    setTouchEnabled(true);
    loadAtlas(kAtlas, AtlasUse::Keep);
    audio().preloadBackgroundMusic(kMusic);
    audio().playBackgroundMusic(kMusic, true);
    touchOpen = true;

    const Size win = director().winSize();
    // Each game's picture and caption share an x position, at a quarter, half and three quarters
    // of the window width. Pictures are found later by tag, captions through the kept pointers.
    addRows({
        {.picture = "main_bj.png", .from = From::File, .z = 1, .fill = Fill::Window},
        {.picture = "main_26.png", .from = From::File, .z = 3, .fill = Fill::Window},
        {.picture = "main_23.png", .at = {win.width * 0.25f, 314}, .z = 5, .tag = kGame1Tag},
        {.picture = "main_24.png", .at = {win.width * 0.5f, 227}, .z = 5, .tag = kGame2Tag},
        {.picture = "main_25.png", .at = {win.width * 0.75f, 272}, .z = 5, .tag = kGame3Tag},
        {.picture = "y1homg.png", .from = From::File, .at = {50, 720}, .z = 5, .tag = kHomeTag},
        {.picture = "main_21.png", .at = {win.width * 0.25f, 101}, .z = 20, .keep = &caption1},
        {.picture = "main_22.png", .at = {win.width * 0.5f, 103}, .z = 20, .keep = &caption2},
        {.picture = "main_19.png", .at = {win.width * 0.75f, 103}, .z = 20, .keep = &caption3},
        // Two pulses, a flight upwards, and gone about 2.1 s after set-up.
        {.picture = "secondHand.png",
         .from = From::File,
         .at = {win.width * 0.5f, 686},
         .z = 16,
         .action =
             sequence(repeat(sequence(scaleTo(0.3s, 1.1f), scaleTo(0.17s, 1.0f)), 2), moveBy(0.2s, {0, 300}),
                      delay(1s), callFuncN([this](Node* n) { removeHand(n); }))},
    });
    return true;
}

void TzGameMenuScene::onEnter() {
    Layer::onEnter();
    setKeypadEnabled(true);
}

void TzGameMenuScene::removeHand(Node* sprite) {
    if (sprite) sprite->removeFromParentAndCleanup(true);
}

// Either the picture or its caption counts as a hit, and one that is absent simply can't be hit.
// With touchOpen down nothing hits, whatever the point.
bool TzGameMenuScene::hitGame(int tag, const Sprite* caption, Point p) const {
    if (!touchOpen) return false;
    const Node* picture = getChildByTag(tag);
    return (picture && picture->boundingBox().containsPoint(p)) ||
           (caption && caption->boundingBox().containsPoint(p));
}

// `eventFirst` only decides whether the event is reported before or after the picture grows; the
// rest is the same for all three games.
void TzGameMenuScene::pressGame(int tag, const char* event, bool eventFirst,
                                void (TzGameMenuScene::*then)()) {
    if (eventFirst) sendUmengMsg(event, kUMengEvent);
    if (Node* picture = getChildByTag(tag)) picture->setScale(1.13f);
    if (!eventFirst) sendUmengMsg(event, kUMengEvent);
    audio().playEffect(kClick);
    // Lowered before the delay starts, so further taps during the 0.3 s can't schedule a second
    // change.
    touchOpen = false;
    after(0.3s, [this, then] { (this->*then)(); });
}

bool TzGameMenuScene::onTouchBegan(const Touch& touch) {
    // Bounding boxes are in this layer's coordinates, so the touch is converted before any
    // comparison.
    const Point p = convertToNodeSpace(touch.location);
    // Each press also has the loader threads decode that game's pictures during its 0.3 s.
    if (hitGame(kGame1Tag, caption1, p)) {
        prefetchScreen(kGameScreens[0]);
        pressGame(kGame1Tag, "ClickEatMoonCakeGame", true, &TzGameMenuScene::repleaceGame1);
    }
    // After a hit on the first game touchOpen is already down, so this test and the ones below
    // fail and one touch starts one change at most.
    if (hitGame(kGame2Tag, caption2, p)) {
        prefetchScreen(kGameScreens[1]);
        pressGame(kGame2Tag, "ClickCardGame", false, &TzGameMenuScene::repleaceGame2);
    }
    if (hitGame(kGame3Tag, caption3, p)) {
        prefetchScreen(kGameScreens[2]);
        pressGame(kGame3Tag, "ClickCakeGame", false, &TzGameMenuScene::repleaceGame3);
    }
    // The home button doesn't go through hitGame, so touchOpen has to be tested here as well.
    if (const Node* home = getChildByTag(kHomeTag);
        touchOpen && home && home->boundingBox().containsPoint(p)) {
        touchOpen = false;
        getChildByTag(kHomeTag)->setScale(1.2f);
        audio().playEffect(kClick);
        after(0.3s, [this] { repleaceMain(); });
    }
    return true;
}

// Takes no arguments so that pressGame can hold it as a member pointer. The entry of kGameScreens
// must be the one onTouchBegan prefetched for this tag.
void TzGameMenuScene::repleaceGame1() {
    startGame(kGame1Tag, kGameScreens[0]);
}

void TzGameMenuScene::repleaceGame2() {
    startGame(kGame2Tag, kGameScreens[1]);
}

void TzGameMenuScene::repleaceGame3() {
    startGame(kGame3Tag, kGameScreens[2]);
}

void TzGameMenuScene::startGame(int tag, const char* className) {
    audio().stopBackgroundMusic();
    // Another change already due (the back key during the delay) goes ahead.
    if (!ScreenRegistry::canChange()) return;
    if (ScreenRegistry::replaceScene(className)) return;
    // The game could not be set up: the menu comes back to life instead of staying frozen.
    if (Node* picture = getChildByTag(tag)) picture->setScale(1.0f);
    touchOpen = true;
    audio().playBackgroundMusic(kMusic, true);
}

// The game music goes on into the main menu until it starts its own.
void TzGameMenuScene::repleaceMain() {
    ScreenRegistry::replaceScene(TzMainMenuScene::className());
}
