/*
 * Builds the main menu, keeps its pictures moving, and leads to the games, the story and the
 * parents' guide. init() lays out the sprites and starts their endless actions; onEnter() starts
 * the music and, a second later, asks for the ad. onTouchBegan() walks a button table and calls a
 * press method, which gives feedback and, for the buttons that change the screen, closes touchOpen
 * and queues a repleace method 0.3 s later. gameSprite and roundSprite are plain pointers to
 * children of the layer.
 */
#include "TzMainMenuScene.hpp"

#include "AdSeam.hpp"
#include "JNItools.hpp"
#include "ScreenRegistry.hpp"
#include "TzUmeng.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

PB_REGISTER_SCREEN(TzMainMenuScene, [] { return TzMainMenuScene::scene(true); })

namespace {
constexpr const char* kAtlas = "mainMenugameImages.plist";
constexpr const char* kMusic = "bgmusic4.mp3";
constexpr const char* kClick = "pubclick.mp3";

Ptr<Sprite> frameSprite(const char* name) {
    return Sprite::createWithSpriteFrameName(name);
}
}  // namespace

Ptr<Scene> TzMainMenuScene::scene(bool flag) {
    auto layer = create();
    if (!layer) return nullptr;
    // Set only after init() has run, so nothing in the set-up can depend on it. The launch passes
    // false, the screen table passes true.
    layer->flag = flag;
    auto scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

Ptr<TzMainMenuScene> TzMainMenuScene::create() {
    auto layer = make<TzMainMenuScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

TzMainMenuScene::~TzMainMenuScene() {
    sendUmengMsg("TzMainMenuScene", kUMengPageEnd);
}

bool TzMainMenuScene::init() {
    if (!Layer::init()) return false;
    sendUmengMsg("TzMainMenuScene", kUMengPageBegin);
    setTouchEnabled(true);
    touchOpen = true;
    Engine::current().frames().addSpriteFramesWithFile(kAtlas);

    const Size win = director().winSize();

    // Rows 1-7.
    auto background = Sprite::create("main_bj.png");
    background->setPosition(win.width / 2, win.height / 2);
    // The size is the divisor, so an empty picture keeps its own scale.
    if (background->contentSize().width > 0 && background->contentSize().height > 0) {
        background->setScaleX(win.width / background->contentSize().width);
        background->setScaleY(win.height / background->contentSize().height);
    }
    addChild(background, 2);

    auto story = frameSprite("dwdaw.png");
    story->setPosition(376, 435);
    addChild(story, 5, kStoryTag);

    auto round = frameSprite("main_2.png");
    round->setPosition(533, 615);
    addChild(round, 20);
    // roundAction() runs on this pointer, so it must be set before that call.
    roundSprite = round.get();

    auto white = Sprite::create("main_white.png");
    white->setPosition(376, 435);
    addChild(white, 5, kStoryWhiteTag);

    // The face and the swinging part are children of the story picture, placed in its coordinates.
    // They therefore grow with it when pressStory() scales it.
    const Size storySize = story->contentSize();
    auto face = frameSprite("dwaw1.png");
    face->setPosition(storySize.width / 2, storySize.height / 2);
    story->addChild(face);
    face->runAction(
        repeatForever(animate(Animation::createWithFrameNames({"dwaw3.png", "dwaw1.png"}, 1.5s))));

    auto swing = frameSprite("dwaw2.png");
    // Anchored at the middle of its bottom edge, the picture turns about its foot. With a width of
    // 100 it stands at x = 40, so its left edge lies 10 outside the story picture.
    swing->setAnchorPoint({0.5f, 0});
    swing->setPosition(swing->contentSize().width / 2 - 10, 10);
    story->addChild(swing);
    // A counted repeat, but in practice endless: each round takes 3 s and there are more than four
    // billion of them.
    swing->runAction(repeat(sequence(rotateBy(1.5s, -15), rotateBy(1.5s, 15)), 0xFFFFFFFFu));

    auto games = frameSprite("main_7.png");
    games->setPosition(1036, 490);
    addChild(games, 5, kGamesTag);
    // gameAction() and addSmallRound() both work on this pointer, so they can only be called after
    // this line.
    gameSprite = games.get();

    gameAction();
    Engine::current().audio().preloadBackgroundMusic(kMusic);

    // Rows 8 and 9.
    auto more = frameSprite("main_1.png");
    more->setPosition(win.width * 0.6f, 89);
    addChild(more, 5, kMoreTag);

    auto parents = frameSprite("main_4.png");
    parents->setPosition(win.width * 0.4f, 89);
    addChild(parents, 5, kParentsTag);

    roundAction();
    addSmallRound();

    // Row 12.
    auto decoration = frameSprite("main_6.png");
    decoration->setPosition(1136, 284);
    addChild(decoration, 16);
    return true;
}

// Plays the frames once, rests 1.5 s, and starts again for as long as the picture lives.
void TzMainMenuScene::gameAction() {
    auto frames = Animation::createWithFrameNames(Animation::frameNames("main_%d.png", 7, 9), 0.21s);
    gameSprite->runAction(repeatForever(sequence(animate(frames), delay(1.5s))));
}

void TzMainMenuScene::roundAction() {
    auto frames = Animation::createWithFrameNames(Animation::frameNames("main_%d.png", 2, 3), 0.5s);
    roundSprite->runAction(repeatForever(animate(frames)));
}

// Stacks nine discs and nine overlays at one point of the games picture, the overlays in front. As
// children they follow its scale when it is pressed.
void TzMainMenuScene::addSmallRound() {
    for (int n = 10; n <= 18; ++n) {
        auto disc = frameSprite(("main_" + std::to_string(n) + ".png").c_str());
        disc->setPosition(245, 181);
        // For n = 10 the disc gets tag 80 and its overlay tag 90; for n = 18 they get 88 and 98.
        // The loop below finds the overlays by tag, so the + 80 and kFirstOverlayTag have to
        // change together.
        gameSprite->addChild(disc, 1, n + 70);
        auto overlay = frameSprite(("main_" + std::to_string(n) + "b.png").c_str());
        overlay->setPosition(245, 181);
        gameSprite->addChild(overlay, 4, n + 80);
    }
    // Both numbers are drawn once per overlay; every cycle repeats them.
    for (int tag = kFirstOverlayTag; tag <= kFirstOverlayTag + 8; ++tag) {
        Node* overlay = gameSprite->getChildByTag(tag);
        if (!overlay) continue;
        const uint32_t first = eng::random().arc4random();
        const uint32_t second = eng::random().arc4random();
        // The opacity lands in 50 to 129 and the pause in 2.0 to 3.0 s. For example, first = 165
        // gives 50 + 5 = 55, and second = 7 gives 11 * 0.2 = 2.2 s, a cycle of 3.0 s with the
        // fade.
        const int opacity = int(50 + first % 80);
        const Seconds pause = (10 + second % 6) * 0.2s;
        overlay->runAction(repeatForever(
            sequence(fadeTo(0.8s, opacity), delay(pause), callFuncN([this](Node* n) { setOpacit(n); }))));
    }
}

// Ends a cycle by hiding the overlay at once, so that the next fadeTo() rises from 0.
void TzMainMenuScene::setOpacit(Node* sprite) {
    if (sprite) sprite->setOpacity(0);
}

// init() only preloads the track; playing starts here, when the menu is entered.
void TzMainMenuScene::onEnter() {
    runAction(sequence(delay(1s), callFunc([this] { showads(); })));
    setKeypadEnabled(true);
    Layer::onEnter();
    audio().playBackgroundMusic(kMusic, true);
    audio().setBackgroundMusicVolume(0.7f);
}

void TzMainMenuScene::showads() {
    // No installed service means no ad, and the menu works the same.
    if (auto* ads = adService()) ads->showOn(this);
}

// Takes a point in the layer's coordinates, as the buttons are its direct children. A closed menu
// or a missing button is a miss.
bool TzMainMenuScene::hit(int tag, Point p) const {
    const Node* child = getChildByTag(tag);
    return touchOpen && child && child->boundingBox().containsPoint(p);
}

// The buttons in the order a touch tests them; every test needs touchOpen, read afresh, so a
// press that closes the buttons also silences the ones after it.
bool TzMainMenuScene::onTouchBegan(const Touch& touch) {
    struct Button {
        int tag;
        void (TzMainMenuScene::*press)();
    };
    static constexpr Button kButtons[] = {
        {kGamesTag, &TzMainMenuScene::pressGames},
        {kStoryTag, &TzMainMenuScene::pressStory},
        {kMoreTag, &TzMainMenuScene::pressMore},
        {kParentsTag, &TzMainMenuScene::pressParents},
    };
    const Point p = convertToNodeSpace(touch.location);
    for (const Button& button : kButtons)
        if (hit(button.tag, p)) (this->*button.press)();
    return true;
}

void TzMainMenuScene::pressGames() {
    sendUmengMsg("mainPage-ClickGameMenu", kUMengEvent);
    // The discs and overlays grow along, being children of this picture.
    gameSprite->setScale(1.1f);
    touchOpen = false;
    audio().playEffect(kClick);
    runAction(sequence(delay(0.3s), callFunc([this] { repleaceGame(); })));
}

void TzMainMenuScene::pressStory() {
    sendUmengMsg("mainPage-ClickStoyMenu", kUMengEvent);
    getChildByTag(kStoryTag)->setScale(1.05f);
    // The white picture shares the story's position but is its sibling, so it needs the same scale
    // to stay aligned.
    if (Node* white = getChildByTag(kStoryWhiteTag)) white->setScale(1.05f);
    touchOpen = false;
    audio().stopBackgroundMusic();
    // The round picture is a sibling too. It is enlarged and shifted by hand, from (533, 615) to
    // (539, 625), to follow the grown story picture; zero durations make both changes a single
    // step.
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
    sendUmengMsg("", kUMengEvent);
    getChildByTag(kParentsTag)->setScale(1.1f);
    touchOpen = false;
    audio().playEffect(kClick);
    audio().stopBackgroundMusic();
    runAction(sequence(delay(0.3s), callFunc([this] { repleaceParent(); })));
}

// The back key is handed to the host, and this layer changes no screen for it.
void TzMainMenuScene::keyBackClicked() {
    JNItools::callJavaPaseKeyBack();
}

// Unlike the story and parents presses, the games press leaves the music running, so it is stopped
// here.
void TzMainMenuScene::repleaceGame() {
    audio().stopBackgroundMusic();
    ScreenRegistry::replaceScene("TzGameMenuScene");
}

void TzMainMenuScene::repleaceStoy() {
    ScreenRegistry::replaceScene("YStoy_one");
}

void TzMainMenuScene::repleaceParent() {
    ScreenRegistry::replaceScene("TzParentReadScene");
}
