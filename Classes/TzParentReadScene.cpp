/*
 * Sets up a scrolling guide picture and a home button, and returns to the main menu by the button
 * or the back key. The button grows on touch and acts on release; both ways out end in goHome().
 * The layer is the scroll view's delegate, a link it has to cut before it goes.
 */
#include "TzParentReadScene.hpp"

#include "ScreenRegistry.hpp"
#include "TzUmeng.hpp"
#include "engine/Engine.hpp"
#include "engine/scene/Sprite.hpp"

using namespace eng;

PB_REGISTER_SCREEN(TzParentReadScene, [] { return TzParentReadScene::scene(); })

namespace {
constexpr const char* kClick = "pubclick.mp3";
}

Ptr<Scene> TzParentReadScene::scene() {
    auto layer = create();
    if (!layer) return nullptr;
    auto scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

Ptr<TzParentReadScene> TzParentReadScene::create() {
    auto layer = make<TzParentReadScene>();
    if (!layer->init()) return nullptr;
    return layer;
}

TzParentReadScene::~TzParentReadScene() {
    // Keeps the view from calling a destroyed layer if something else still holds it. The pointer
    // is null when init() gave up before the view was made.
    if (scrollView) scrollView->setDelegate(nullptr);
    sendUmengMsg("TzParentReadScene", kUMengPageEnd);
}

bool TzParentReadScene::init() {
    if (!Layer::init()) return false;
    sendUmengMsg("TzParentReadScene", kUMengPageBegin);
    setTouchEnabled(true);

    auto home = Sprite::create("y1homg.png");
    home->setPosition(45, 723);
    // With z 100 the button stays in front of the scroll view, which is added without a z of its
    // own.
    addChild(home, 100, kHomeTag);

    auto view = ScrollView::create({1280, 968});
    if (!view) return false;
    auto guide = Sprite::create("Parentsead.png");
    guide->setAnchorPoint({0, 0});
    guide->setPosition(0, -300);
    guide->setScaleX(1.25f);

    view->setPosition(0, -200);
    view->setContentOffset({0, 0}, false);
    view->setContentSize({1280, 1128});
    view->setContainer(guide);
    view->setDirection(ScrollDirection::Vertical);
    view->setDelegate(this);
    addChild(view);
    scrollView = view.get();
    return true;
}

void TzParentReadScene::onEnter() {
    setKeypadEnabled(true);
    Layer::onEnter();
}

bool TzParentReadScene::onHome(Point world) const {
    const Node* home = getChildByTag(kHomeTag);
    // The touch arrives in world coordinates, while the button's box is in those of the layer.
    return home && home->boundingBox().containsPoint(convertToNodeSpace(world));
}

bool TzParentReadScene::onTouchBegan(const Touch& touch) {
    if (onHome(touch.location)) getChildByTag(kHomeTag)->setScale(1.1f);
    return true;
}

void TzParentReadScene::onTouchEnded(const Touch& touch) {
    // Reset before the test and wherever the finger lifts, so dragging off the button does not
    // leave it enlarged.
    if (Node* home = getChildByTag(kHomeTag)) home->setScale(1.0f);
    if (onHome(touch.location)) goHome();
}

void TzParentReadScene::keyBackClicked() {
    goHome();
}

void TzParentReadScene::goHome() {
    audio().playEffect(kClick);
    ScreenRegistry::replaceScene("TzMainMenuScene");
}
