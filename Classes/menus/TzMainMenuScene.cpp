#include "TzMainMenuScene.hpp"

#include "AdSeam.hpp"
#include "JNItools.hpp"
#include "ScreenRegistry.hpp"
#include "TzCommendSprite.hpp"
#include "TzGameMenuScene.hpp"
#include "TzParentReadScene.hpp"
#include "TzUmeng.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "mainMenugameImages.plist";
constexpr const char* kMusic = "bgmusic4.mp3";
constexpr const char* kClick = "pubclick.mp3";
}  // namespace

Ptr<Scene> TzMainMenuScene::scene(bool flag) {
    auto layer = create();
    if (layer) layer->flag = flag;
    return sceneHolding(layer);
}

bool TzMainMenuScene::init() {
    if (!Layer::init()) return false;
    reportPageView("TzMainMenuScene");
    setTouchEnabled(true);
    touchOpen = true;
    // The launch has handed the menu's pictures to the loader threads: what needs none comes
    // first, so this thread works while they decode. The recommended-app popup, 1 s from now,
    // counts down in this font; opening it here keeps it out of a later frame.
    if (adService()) preloadFont("ArialRoundedMTBold", 45);
    loadAtlas(kAtlas, AtlasUse::Keep);

    const Size win = director().winSize();
    Sprite* story = nullptr;
    addRows({
        {.picture = "main_bj.png", .from = From::File, .z = 2, .fill = Fill::Window},
        {.picture = "dwdaw.png", .at = {376, 435}, .z = 5, .tag = kStoryTag, .keep = &story},
        {.picture = "main_2.png", .at = {533, 615}, .z = 20, .keep = &roundSprite},
        {.picture = "main_white.png", .from = From::File, .at = {376, 435}, .z = 5, .tag = kStoryWhiteTag},
    });
    const Size storySize = story->contentSize();
    Sprite* swing = addRows({
        {.picture = "dwaw1.png",
         .parent = story,
         .at = {storySize.width / 2, storySize.height / 2},
         .action = repeatForever(animate(Animation::createWithFrameNames({"dwaw3.png", "dwaw1.png"}, 1.5s)))},
        {.picture = "dwaw2.png", .parent = story, .anchor = {0.5f, 0}},
    })[1];
    swing->setPosition(swing->contentSize().width / 2 - 10, 10);
    swing->runAction(repeat(sequence(rotateBy(1.5s, -15), rotateBy(1.5s, 15)), 0xFFFFFFFFu));

    addRow({.picture = "main_7.png", .at = {1036, 490}, .z = 5, .tag = kGamesTag, .keep = &gameSprite});
    gameAction();
    Engine::current().audio().preloadBackgroundMusic(kMusic);

    addRows({
        {.picture = "main_1.png", .at = {win.width * 0.6f, 89}, .z = 5, .tag = kMoreTag},
        {.picture = "main_4.png", .at = {win.width * 0.4f, 89}, .z = 5, .tag = kParentsTag},
    });
    roundAction();
    addSmallRound();
    addRow({.picture = "main_6.png", .at = {1136, 284}, .z = 16});
    if (adService()) scheduleOnce(&TzMainMenuScene::preloadPopup, kPopupPreloadDelay);
    return true;
}

// The popup's background is asked for half-way between the menu's first frame and the popup's,
// so its decode and upload take no share of the first frames (the first one uploads the menu's
// own pictures); the loader threads still have it decoded, and a frame after that uploaded,
// well before the popup shows.
void TzMainMenuScene::preloadPopup() {
    preload({TzCommendSprite::kBackground});
}

void TzMainMenuScene::gameAction() {
    auto frames = Animation::createWithFrameNames(Animation::frameNames("main_%d.png", 7, 9), 0.21s);
    gameSprite->runAction(repeatForever(sequence(animate(frames), delay(1.5s))));
}

void TzMainMenuScene::roundAction() {
    auto frames = Animation::createWithFrameNames(Animation::frameNames("main_%d.png", 2, 3), 0.5s);
    roundSprite->runAction(repeatForever(animate(frames)));
}

void TzMainMenuScene::addSmallRound() {
    for (int n = 10; n <= 18; ++n) {
        const std::string disc = "main_" + std::to_string(n) + ".png";
        const std::string overlay = "main_" + std::to_string(n) + "b.png";
        addRows({
            {.picture = disc.c_str(), .parent = gameSprite, .at = {245, 181}, .z = 1, .tag = n + 70},
            {.picture = overlay.c_str(), .parent = gameSprite, .at = {245, 181}, .z = 4, .tag = n + 80},
        });
    }
    // Both numbers are drawn once per overlay; every cycle repeats them.
    for (int tag = kFirstOverlayTag; tag <= kFirstOverlayTag + 8; ++tag) {
        Node* overlay = gameSprite->getChildByTag(tag);
        if (!overlay) continue;
        const uint32_t first = eng::random().arc4random();
        const uint32_t second = eng::random().arc4random();
        const int opacity = int(50 + first % 80);
        const Seconds pause = (10 + second % 6) * 0.2s;
        overlay->runAction(repeatForever(
            sequence(fadeTo(0.8s, opacity), delay(pause), callFuncN([this](Node* n) { setOpacit(n); }))));
    }
}

void TzMainMenuScene::setOpacit(Node* sprite) {
    if (sprite) sprite->setOpacity(0);
}

void TzMainMenuScene::onEnter() {
    runAction(sequence(delay(1s), callFunc([this] { showads(); })));
    setKeypadEnabled(true);
    Layer::onEnter();
    // Entering while the director is paused (the intro movie ended while the app was in the
    // background): the app makes no sound while away, so the music starts with the menu's
    // first running frame after the return, as its ad check counts running time only.
    if (director().isPaused())
        runAction(callFunc([this] { playMusic(); }));
    else
        playMusic();
}

void TzMainMenuScene::playMusic() {
    audio().playBackgroundMusic(kMusic, true);
    audio().setBackgroundMusicVolume(0.7f);
}

void TzMainMenuScene::showads() {
    if (auto* ads = adService()) ads->showOn(this);
}

// The buttons in the order a touch tests them; every test needs touchOpen, read afresh, so a
// press that closes the buttons also silences the ones after it.
bool TzMainMenuScene::onTouchBegan(const Touch& touch) {
    auto open = [this] { return touchOpen; };
    runRules(touchPoint(touch), {
                                    {Target::tag(kGamesTag), nullptr, open, [this] { pressGames(); }},
                                    {Target::tag(kStoryTag), nullptr, open, [this] { pressStory(); }},
                                    {Target::tag(kMoreTag), nullptr, open, [this] { pressMore(); }},
                                    {Target::tag(kParentsTag), nullptr, open, [this] { pressParents(); }},
                                });
    return true;
}

void TzMainMenuScene::pressGames() {
    prefetchScreen(TzGameMenuScene::className());  // decoded during the press's 0.3 s
    sendUmengMsg("mainPage-ClickGameMenu", kUMengEvent);
    gameSprite->setScale(1.1f);
    touchOpen = false;
    audio().playEffect(kClick);
    runAction(sequence(delay(0.3s), callFunc([this] { repleaceGame(); })));
}

void TzMainMenuScene::pressStory() {
    prefetchScreen("YStoy_one");  // decoded during the press's 0.3 s
    sendUmengMsg("mainPage-ClickStoyMenu", kUMengEvent);
    getChildByTag(kStoryTag)->setScale(1.05f);
    if (Node* white = getChildByTag(kStoryWhiteTag)) white->setScale(1.05f);
    touchOpen = false;
    audio().stopBackgroundMusic();
    roundSprite->runAction(spawn(scaleTo(0s, 1.12f), moveBy(0s, {6, 10})));
    audio().playEffect(kClick);
    runAction(sequence(delay(0.3s), callFunc([this] { repleaceStoy(); })));
}

// The host takes over; the menu stays open.
void TzMainMenuScene::pressMore() {
    sendUmengMsg("mainPage-ClickMoreMenu", kUMengEvent);
    JNItools::callJavaStaticVoidMathod("sendMSG_toNetRuzador");
}

void TzMainMenuScene::pressParents() {
    prefetchScreen(TzParentReadScene::className());  // decoded during the press's 0.3 s
    sendUmengMsg("", kUMengEvent);
    getChildByTag(kParentsTag)->setScale(1.1f);
    touchOpen = false;
    audio().playEffect(kClick);
    audio().stopBackgroundMusic();
    runAction(sequence(delay(0.3s), callFunc([this] { repleaceParent(); })));
}

void TzMainMenuScene::keyBackClicked() {
    JNItools::callJavaPaseKeyBack();
}

void TzMainMenuScene::repleaceGame() {
    audio().stopBackgroundMusic();
    ScreenRegistry::replaceScene(TzGameMenuScene::className());
}

void TzMainMenuScene::repleaceStoy() {
    ScreenRegistry::replaceScene("YStoy_one");
}

void TzMainMenuScene::repleaceParent() {
    ScreenRegistry::replaceScene(TzParentReadScene::className());
}
