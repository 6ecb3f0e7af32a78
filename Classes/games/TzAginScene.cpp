/*
 * Turns a numeric code into the screen to restart and offers it beside a way home. creatWithScene
 * fixes the kind before the dialog joins the scene, and init builds the veil and the falling
 * pieces. A press only enlarges a button; the choice is made where the finger lifts. Both choices
 * end in leaveFor, whose left_ flag lets one change of scene through.
 */
#include "TzAginScene.hpp"

#include <array>

#include "ScreenRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
struct Code {
    int code;
    int kind;
};
constexpr std::array<Code, 3> kCodes{{
    {500, TzAginScene::kFeedingGame},
    {600, TzAginScene::kCardGame},
    {700, TzAginScene::kWordCakeGame},
}};
// Indexed by Kind, so the order here must follow the enum: code 700 gives kind 2, which gives
// MooncakeLayer.
constexpr std::array<const char*, 3> kReplayScreens{"TzMooncake", "TzCardScene", "MooncakeLayer"};
// Takes the board from y 1048 to 487 and the replay button from 945 to 384.
constexpr Point kDropBy{0, -561};
}  // namespace

Scene* TzAginScene::creatWithScene(Scene* scene, int code) {
    auto dialog = create();
    if (!dialog || !scene) return scene;
    dialog->gam3(code);
    scene->addChild(dialog);
    return scene;
}

const char* TzAginScene::replayScreen(int kind) {
    return kind >= 0 && size_t(kind) < kReplayScreens.size() ? kReplayScreens[size_t(kind)] : "";
}

bool TzAginScene::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    addRow({.picture = "y1greyLayer.png", .from = From::File, .at = {512, 384}, .z = 2});
    showButton();
    return true;
}

void TzAginScene::showButton() {
    auto pieces = addRows({
        {.picture = "y10001.png", .from = From::File, .at = {512, 1048}, .z = 1000, .tag = kBoardTag},
        {.picture = "y10004.png", .from = From::File, .at = {606, 945}, .z = 1100, .tag = kReplayTag},
        {.picture = "y1homg.png", .from = From::File, .at = {414, 950}, .z = 1100, .tag = kHomeTag},
    });
    for (Sprite* piece : pieces)
        if (piece) piece->runAction(ease(Ease::BounceOut, moveBy(1s, kDropBy)));
}

void TzAginScene::gam3(int code) {
    // Without a match gameKind keeps its value, 0 on a new dialog, so replay then restarts
    // TzMooncake.
    for (const auto& c : kCodes)
        if (c.code == code) gameKind = c.kind;
}

void TzAginScene::registerWithTouchDispatcher() {
    Engine::current().touch().addTargetedDelegate(this, kTouchPriority, true);
}

bool TzAginScene::onTouchBegan(const Touch& touch) {
    const Point p = touchPoint(touch);
    for (int tag : {kReplayTag, kHomeTag})
        if (hitsTag(tag, p)) getChildByTag(tag)->setScale(1.3f);
    return true;
}

void TzAginScene::onTouchEnded(const Touch& touch) {
    const Point p = touchPoint(touch);
    if (hitsTag(kReplayTag, p)) {
        const char* game = replayScreen(gameKind);
        if (*game) leaveFor(game);
    }
    // left_ is tested here as well as in leaveFor, because a second touch would otherwise stop the
    // music again during the change.
    if (hitsTag(kHomeTag, p) && !left_) {
        audio().stopBackgroundMusic();
        leaveFor("TzGameMenuScene");
    }
}

void TzAginScene::leaveFor(const std::string& className) {
    if (left_) return;
    // The game below may have been frozen by its panel; the next screen starts running.
    director().resume();
    // A false answer from replaceScene leaves both buttons usable for another try.
    left_ = ScreenRegistry::replaceScene(className);
}
