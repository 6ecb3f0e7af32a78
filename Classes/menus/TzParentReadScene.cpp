/*
 * Builds the parents' guide page and leads back to the main menu: a press only enlarges the home
 * button, while its release, like the back key, ends in goHome().
 */
#include "TzParentReadScene.hpp"

#include "ScreenRegistry.hpp"
#include "TzMainMenuScene.hpp"
#include "engine/Engine.hpp"
#include "engine/scene/Sprite.hpp"

using namespace eng;

namespace {
constexpr const char* kClick = "pubclick.mp3";
}

// Runs before the base class lets go of its children, so the view is still there to be detached;
// scrollView is null if init() stopped early.
TzParentReadScene::~TzParentReadScene() {
    if (scrollView) scrollView->setDelegate(nullptr);
}

bool TzParentReadScene::init() {
    if (!Layer::init()) return false;
    reportPageView("TzParentReadScene");
    setTouchEnabled(true);
    addRow({.picture = "y1homg.png", .from = From::File, .at = {45, 723}, .z = 100, .tag = kHomeTag});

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
    // A plain pointer: the child list holds the view once the local reference ends.
    scrollView = view.get();
    return true;
}

void TzParentReadScene::onEnter() {
    setKeypadEnabled(true);
    Layer::onEnter();
}

// boundingBox() is in the layer's coordinates, so the world point is converted first.
bool TzParentReadScene::onHome(Point world) const {
    const Node* home = getChildByTag(kHomeTag);
    return home && home->boundingBox().containsPoint(convertToNodeSpace(world));
}

bool TzParentReadScene::onTouchBegan(const Touch& touch) {
    if (onHome(touch.location)) getChildByTag(kHomeTag)->setScale(1.1f);
    return true;
}

// The scale is reset before the test: at 1.1 a 100-wide button would still answer across 110.
void TzParentReadScene::onTouchEnded(const Touch& touch) {
    if (Node* home = getChildByTag(kHomeTag)) home->setScale(1.0f);
    if (onHome(touch.location)) goHome();
}

void TzParentReadScene::keyBackClicked() {
    goHome();
}

void TzParentReadScene::goHome() {
    audio().playEffect(kClick);
    ScreenRegistry::replaceScene(TzMainMenuScene::className());
}
