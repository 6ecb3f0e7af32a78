/*
 * Shows three game pictures with captions and a home button, and turns a press into a delayed
 * change of screen. init() places the pictures, which are later found by tag, and keeps the
 * captions in fields. onTouchBegan() tests the targets, pressGame() gives the feedback and queues
 * one of the repleace methods, and these hand a screen name to ScreenRegistry. touchOpen is the
 * shared latch: init() opens it and the first accepted press closes it.
 */
#include "TzGameMenuScene.hpp"

#include "ScreenRegistry.hpp"
#include "TzUmeng.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

PB_REGISTER_SCREEN(TzGameMenuScene, [] { return TzGameMenuScene::scene(); })

namespace {
constexpr const char* kAtlas = "main2game.plist";
constexpr const char* kMusic = "youxibgmusic.mp3";
constexpr const char* kClick = "pubclick.mp3";

// Scales a picture so that it covers the whole window.
void fillWindow(Sprite& sprite, Size win) {
    // Each axis is scaled on its own, so proportions can change: a 640 x 480 picture in a 1280 x
    // 720 window gets 2 and 1.5. An empty picture is left alone, because its size is the divisor.
    const Size size = sprite.contentSize();
    if (size.width <= 0 || size.height <= 0) return;
    sprite.setScaleX(win.width / size.width);
    sprite.setScaleY(win.height / size.height);
}
}  // namespace

Ptr<Scene> TzGameMenuScene::scene() {
    auto layer = create();
    if (!layer) return nullptr;
    auto scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

Ptr<TzGameMenuScene> TzGameMenuScene::create() {
    auto layer = make<TzGameMenuScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

TzGameMenuScene::~TzGameMenuScene() {
    // Pairs with the page-begin message in init(). It is tied to the layer's destruction, not to
    // its leaving the screen.
    sendUmengMsg("TzGameMenuScene", kUMengPageEnd);
}

bool TzGameMenuScene::init() {
    if (!Layer::init()) return false;
    sendUmengMsg("TzGameMenuScene", kUMengPageBegin);
    setTouchEnabled(true);
    // The atlas has to be loaded before the rows below, which look up their frames by name.
    Engine::current().frames().addSpriteFramesWithFile(kAtlas);
    audio().preloadBackgroundMusic(kMusic);
    audio().playBackgroundMusic(kMusic, true);
    touchOpen = true;

    const Size win = director().winSize();
    // isFile chooses between a picture file and a frame of the atlas; field, when set, receives
    // the sprite so that hitGame() can test the caption.
    struct Row {
        const char* image;
        bool isFile;
        Point position;
        int z, tag;
        Sprite** field;
    };
    const Row rows[] = {
        {"main_bj.png", true, {win.width / 2, win.height / 2}, 1, Node::kNoTag, nullptr},
        {"main_26.png", true, {win.width / 2, win.height / 2}, 3, Node::kNoTag, nullptr},
        {"main_23.png", false, {win.width * 0.25f, 314}, 5, kGame1Tag, nullptr},
        {"main_24.png", false, {win.width * 0.5f, 227}, 5, kGame2Tag, nullptr},
        {"main_25.png", false, {win.width * 0.75f, 272}, 5, kGame3Tag, nullptr},
        {"y1homg.png", true, {50, 720}, 5, kHomeTag, nullptr},
        {"main_21.png", false, {win.width * 0.25f, 101}, 20, Node::kNoTag, &caption1},
        {"main_22.png", false, {win.width * 0.5f, 103}, 20, Node::kNoTag, &caption2},
        {"main_19.png", false, {win.width * 0.75f, 103}, 20, Node::kNoTag, &caption3},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        auto sprite = row.isFile ? Sprite::create(row.image) : Sprite::createWithSpriteFrameName(row.image);
        sprite->setPosition(row.position);
        // Only the first two rows are stretched over the window, so they must stay at the head of
        // the table.
        if (i < 2) fillWindow(*sprite, win);
        addChild(sprite, row.z, row.tag);
        // A plain pointer: the layer keeps the sprite alive as its child.
        if (row.field) *row.field = sprite.get();
    }

    // Two pulses, a flight upwards, and gone about 2.1 s after set-up.
    auto hand = Sprite::create("secondHand.png");
    hand->setPosition(win.width * 0.5f, 686);
    addChild(hand, 16);
    hand->runAction(sequence(repeat(sequence(scaleTo(0.3s, 1.1f), scaleTo(0.17s, 1.0f)), 2),
                             moveBy(0.2s, {0, 300}), delay(1s),
                             callFuncN([this](Node* n) { removeHand(n); })));
    return true;
}

void TzGameMenuScene::onEnter() {
    Layer::onEnter();
    setKeypadEnabled(true);
}

void TzGameMenuScene::removeHand(Node* sprite) {
    if (sprite) sprite->removeFromParentAndCleanup(true);
}

// A game answers on its picture or on its caption; a missing one simply does not count.
bool TzGameMenuScene::hitGame(int tag, const Sprite* caption, Point p) const {
    if (!touchOpen) return false;
    const Node* picture = getChildByTag(tag);
    return (picture && picture->boundingBox().containsPoint(p)) ||
           (caption && caption->boundingBox().containsPoint(p));
}

// eventFirst only decides whether the message goes out before or after the picture grows. The
// method in then runs 0.3 s later, which leaves time for the click and the enlarged picture.
void TzGameMenuScene::pressGame(int tag, const char* event, bool eventFirst,
                                void (TzGameMenuScene::*then)()) {
    if (eventFirst) sendUmengMsg(event, kUMengEvent);
    if (Node* picture = getChildByTag(tag)) picture->setScale(1.13f);
    if (!eventFirst) sendUmengMsg(event, kUMengEvent);
    audio().playEffect(kClick);
    // Closed at once, not after the delay, so that the remaining tests of this touch and any touch
    // during the 0.3 s start no second change.
    touchOpen = false;
    runAction(sequence(delay(0.3s), callFunc([this, then] { (this->*then)(); })));
}

bool TzGameMenuScene::onTouchBegan(const Touch& touch) {
    const Point p = convertToNodeSpace(touch.location);
    if (hitGame(kGame1Tag, caption1, p))
        pressGame(kGame1Tag, "ClickEatMoonCakeGame", true, &TzGameMenuScene::repleaceGame1);
    if (hitGame(kGame2Tag, caption2, p))
        pressGame(kGame2Tag, "ClickCardGame", false, &TzGameMenuScene::repleaceGame2);
    if (hitGame(kGame3Tag, caption3, p))
        pressGame(kGame3Tag, "ClickCakeGame", false, &TzGameMenuScene::repleaceGame3);
    // Home does not go through hitGame(), so it reads the latch itself, after the three games had
    // their chance to close it.
    if (const Node* home = getChildByTag(kHomeTag);
        touchOpen && home && home->boundingBox().containsPoint(p)) {
        touchOpen = false;
        getChildByTag(kHomeTag)->setScale(1.2f);
        audio().playEffect(kClick);
        runAction(sequence(delay(0.3s), callFunc([this] { repleaceMain(); })));
    }
    return true;
}

// The music stops here and not at the press, so it plays on through the 0.3 s pause.
void TzGameMenuScene::repleaceGame1() {
    audio().stopBackgroundMusic();
    ScreenRegistry::replaceScene("TzMooncake");
}

void TzGameMenuScene::repleaceGame2() {
    audio().stopBackgroundMusic();
    ScreenRegistry::replaceScene("TzCardScene");
}

void TzGameMenuScene::repleaceGame3() {
    audio().stopBackgroundMusic();
    ScreenRegistry::replaceScene("MooncakeLayer");
}

// The game music goes on into the main menu until it starts its own.
void TzGameMenuScene::repleaceMain() {
    ScreenRegistry::replaceScene("TzMainMenuScene");
}
