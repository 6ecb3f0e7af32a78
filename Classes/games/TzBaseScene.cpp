/*
 * Runs the pause panel shared by the games as a small state machine on panel_. showStop,
 * contineGame and backSecondMenu check the state and move it on before doing anything else, so a
 * repeated press falls through. Opening goes from showStop through the drop to pauseGame; closing
 * goes from contineGame through the lift to openTouch. Both movements need a running director,
 * which is why the freeze comes last and the resume first.
 */
#include "TzBaseScene.hpp"

#include "ScreenRegistry.hpp"
#include "TzAginScene.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kClick = "pubclick.mp3";
constexpr Seconds kDropTime = 0.65s;
constexpr Seconds kFreezeAfterDrop = 0.5s;
constexpr Seconds kLiftTime = 0.3s;
// Equal to kLiftTime, so the game gets its touch back as the pieces reach their upper places.
constexpr Seconds kTouchBackAfter = 0.3s;
}  // namespace

bool TzBaseScene::init() {
    if (!Layer::init()) return false;
    panel_ = Panel::Playing;
    panelForbidden_ = false;
    // The replay dialog's own button, decoded now rather than when a game asks for the dialog.
    preload({"y10004.png"});

    addRow({.picture = "y1greyLayer.png",
            .from = From::File,
            .z = kVeilZ,
            .tag = kVeilTag,
            .visible = false,
            .fill = Fill::Window});
    addButton("stop.png", "stopseclect.png", {33, 737}, kStopZ, kStopTag, [this] { showStop(); });
    addButton("gamehandbb.png", "gamehandbbseclect.png", placeOf(kBackMenuPlace, false), kPanelButtonZ,
              kBackMenuTag, [this] { backSecondMenu(); });
    addButton("y1go.png", "y1goSec.png", placeOf(kContinuePlace, false), kPanelButtonZ, kContinueTag,
              [this] { contineGame(); });
    addRow({.picture = "y10001.png",
            .from = From::File,
            .at = placeOf(kBoardPlace, false),
            .z = kBoardZ,
            .tag = kBoardTag});
    return true;
}

// With a visible width of 1000 the back-to-menu button sits at x 400, at y 950 when up and 389
// when down.
Point TzBaseScene::placeOf(const PanelPlace& place, bool down) const {
    return {director().visibleSize().width * place.xOfWidth, down ? place.downY : place.upY};
}

void TzBaseScene::onEnter() {
    setKeypadEnabled(true);
    Layer::onEnter();
}

bool TzBaseScene::onTouchBegan(const Touch&) {
    return true;
}

void TzBaseScene::onTouchMoved(const Touch&) {}

void TzBaseScene::onTouchEnded(const Touch&) {}

void TzBaseScene::keyBackClicked() {
    showStop();
}

void TzBaseScene::setTouchEnabled(bool enabled) {
    if (panel_ == Panel::Playing) Layer::setTouchEnabled(enabled);
}

void TzBaseScene::takeTouchAway() {
    // A finger down while the game listens: the game holds that touch.
    if (isTouchEnabled() && Engine::current().touch().isTouchActive()) touchTakenAway();
    // Called on Layer directly: the callers have already moved panel_ out of Playing, so this
    // class's own setTouchEnabled would ignore the request.
    Layer::setTouchEnabled(false);
}

void TzBaseScene::showStop() {
    if (!stopOpen) return;
    // Set before takeTouchAway, so a setTouchEnabled call the game makes in touchTakenAway can't
    // switch its touch on again.
    panel_ = Panel::Opening;
    takeTouchAway();
    if (Node* veil = getChildByTag(kVeilTag)) veil->runAction(show());
    Node* back = getChildByTag(kBackMenuTag);
    Node* go = getChildByTag(kContinueTag);
    Node* board = getChildByTag(kBoardTag);
    // The back-to-menu button carries the freeze: its fall, half a second, then pauseGame.
    dropIn(
        {{back, placeOf(kBackMenuPlace, true)},
         {go, placeOf(kContinuePlace, true)},
         {board, placeOf(kBoardPlace, true)}},
        kDropTime, [this] { pauseGame(); }, kFreezeAfterDrop);
}

void TzBaseScene::pauseGame() {
    director().pause();
    audio().stopAllEffects();
    panel_ = Panel::Paused;
}

void TzBaseScene::contineGame() {
    // A tap on the button while it is still falling does nothing, since the state stays Opening
    // until pauseGame has run.
    if (panel_ != Panel::Paused) return;
    panel_ = Panel::Closing;
    director().resume();
    audio().playEffect(kClick);
    nothingShow();
    scheduleOnce(&TzBaseScene::openTouch, kTouchBackAfter);
}

void TzBaseScene::nothingShow() {
    if (Node* veil = getChildByTag(kVeilTag)) veil->runAction(hide());
    if (Node* back = getChildByTag(kBackMenuTag))
        back->runAction(moveTo(kLiftTime, placeOf(kBackMenuPlace, false)));
    if (Node* board = getChildByTag(kBoardTag))
        board->runAction(moveTo(kLiftTime, placeOf(kBoardPlace, false)));
    if (Node* go = getChildByTag(kContinueTag))
        go->runAction(moveTo(kLiftTime, placeOf(kContinuePlace, false)));
}

void TzBaseScene::backSecondMenu() {
    if (panel_ != Panel::Paused) return;
    panel_ = Panel::Gone;
    director().resume();
    audio().stopAllEffects();
    audio().stopBackgroundMusic();
    // Played after stopAllEffects, which would otherwise cut the click off.
    audio().playEffect(kClick);
    ScreenRegistry::replaceScene("TzGameMenuScene");
}

void TzBaseScene::openTouch() {
    panel_ = Panel::Playing;
    panelForbidden_ = false;
    Layer::setTouchEnabled(true);
}

void TzBaseScene::aginGame(float delay, int code) {
    aginType = code;
    audio().playEffect(kClick);
    after(Seconds(delay), [this] { showAgin(); });
}

void TzBaseScene::showAgin() {
    // The dialog becomes a sibling of the game, so the game must be a direct child of a Scene.
    // With no parent, or one of another type, no dialog opens and the state and touch stay as they
    // were.
    auto* scene = dynamic_cast<Scene*>(parent());
    if (!scene) return;
    panel_ = Panel::Dialog;
    takeTouchAway();
    TzAginScene::creatWithScene(scene, aginType);
}
