/*
 * Runs two loops that restart themselves, a cake being eaten and a bee on patrol, beside smoke
 * puffs and words. The cake goes from bingAction() through a touch to feedCake(), elephentAction()
 * and resetCake(), and touchOpen is raised again when the eating ends. The bee leaves its patrol
 * in beeGoAction(), update() counts its time away, and beeComeAction() and beeRepeat() bring it
 * back to patrol(). Both loops use the same sprites again, so each must put back what it changed,
 * such as position, scale, opacity or flip.
 */
#include "YStoy_five.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy5Images.plist";

// Twice up to 1.1 and back: the cake showing it can be touched.
Ptr<Action> cakeBeckon() {
    // Takes 2 x 0.5 = 1 s and ends at scale 1.0, the size resetCake() gives the cake.
    return repeat(sequence(scaleTo(0.32s, 1.1f), scaleTo(0.18s, 1.0f)), 2);
}
}  // namespace

bool YStoy_five::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    touchOpen = true;
    beeAway = false;
    beeAwayTime.reset();
    wordTouch1 = wordTouch2 = wordTouch3 = true;
    // touchOpen is already true at this point, so cakeReady alone keeps the still transparent cake
    // from being fed before bingAction() runs.
    cakeReady = false;
    loadAtlas(kAtlas);

    addRows({
        {.picture = "y1p5bg.jpg", .from = From::File, .z = 2, .fill = Fill::Window},
        {.picture = "y1p5ban.png", .at = {618, 557}, .z = 5, .tag = kBoardTag, .opacity = 0},
        {.picture = "y1p5bing.png", .at = kCakeHome, .z = 5, .tag = kCakeTag, .opacity = 0},
        {.picture = "y1p5yan.png", .at = {167, 710}, .z = 5, .tag = kLowerPuffTag, .visible = false},
        {.picture = "y1p5yan.png",
         .at = {145, 761},
         .z = 5,
         .tag = kUpperPuffTag,
         .scale = 1.3f,
         .visible = false},
    });
    Sprite* bee = addRow({.picture = "y1p5bee.png", .at = kBeeHome, .z = 5, .tag = kBeeTag});
    patrol(bee);
    addRows({
        {.picture = "y1p5xiang0009.png", .at = {365, 275}, .z = 5, .keep = &elephant},
    });
    addText("p5.png", {617, 699});
    addWords({
        {.picture = "y1pub_yuebing.png", .at = {498, 732}, .tag = 51, .pulseAt = 2s},
        {.picture = "y1pub_yuebing.png", .at = {630, 699}, .tag = 52, .pulseAt = 10.5s},
        {.picture = "y1pub_xiao.png", .at = {295, 663}, .tag = 53, .pulseAt = 16.5s},
    });

    after(0.5s, [this] { playVoice(); });
    after(18s, [this] { bingAction(); });
    after(19.5s, [this] { yanAction(); });
    smallWarningScale(kLowerPuffTag, 19.5s, 1.3f);
    smallWarningScale(kUpperPuffTag, 19.5s, 1.3f);
    smallWarningScale(kBeeTag, 20.5s, 1.3f);
    scheduleUpdate();
    goNextWarning(13s);
    return true;
}

void YStoy_five::update(Seconds dt) {
    // The clock runs only while the bee is away, because advance() is not reached otherwise. It is
    // reset below so that the next absence is counted from zero.
    if (!beeAway || !beeAwayTime.advance(dt, kBeeAwayFor)) return;
    beeAway = false;
    beeAwayTime.reset();
    beeComeAction();
}

bool YStoy_five::onTouchBegan(const Touch& touch) {
    // The smoke is touched through a fixed rectangle and not through the puff sprites, which are
    // hidden except while they rise.
    runRules(
        touchPoint(touch),
        {
            {Target::tag(kCakeTag), &touchOpen, [this] { return cakeReady; }, [this] { feedCake(); }},
            backArrowRule(),
            nextArrowRule(),
            wordRule(Target::tag(51), &wordTouch1, 1.07f, "yuebing.mp3", [this] { openWordTouch1(); }),
            wordRule(Target::tag(52), &wordTouch2, 1.1f, "yuebing.mp3", [this] { openWordTouch2(); }),
            wordRule(Target::tag(53), &wordTouch3, 1.13f, "mooncake-xiao.mp3", [this] { openWordTouch3(); }),
            {Target::tag(kBeeTag), nullptr, nullptr, [this] { beeGoAction(); }},
            {Target::rect(117, 550, 150, 150), nullptr, nullptr, [this] { yanAction(); }},
        });
    return true;
}

// --- the cake and the elephant ----------------------------------------------------------

void YStoy_five::bingAction() {
    if (Node* board = getChildByTag(kBoardTag)) board->runAction(fadeIn(1s));
    if (Node* cake = getChildByTag(kCakeTag)) {
        cake->runAction(fadeIn(1s));
        // Runs beside the fade and starts halfway through it. One changes the scale and the other
        // the opacity, so they do not disturb each other.
        cake->runAction(sequence(delay(0.5s), cakeBeckon()));
    }
    cakeReady = true;
}

void YStoy_five::feedCake() {
    if (Node* cake = getChildByTag(kCakeTag)) {
        // Ends a beckoning still in progress, which would otherwise work on the scale against the
        // shrinking below.
        cake->stopAllActions();
        cake->runAction(sequence({spawn(moveTo(0.4s, {572, 412}), scaleTo(0.4s, 0.2f)), hide(), delay(0s),
                                  callFunc([this] { elephentAction(); })}));
    }
    playAudio2();
    // The board is gone 1.5 s after the touch. The eating ends at about 0.4 + 9 x 0.2 = 2.2 s, so
    // resetCake() restores the opacity after this fade; with a much shorter animation the fade
    // would still be running and undo it.
    if (Node* board = getChildByTag(kBoardTag)) board->runAction(sequence(delay(0.5s), fadeOut(1s)));
}

void YStoy_five::elephentAction() {
    if (!elephant) return;
    // The last frame, y1p5xiang0009.png, is the picture the elephant is added with, so it comes to
    // rest looking as it began.
    auto eating = Animation::createWithFrameNames(Animation::frameNames("y1p5xiang%04d.png", 1, 9), 0.2s);
    elephant->runAction(
        sequence(animate(eating), callFunc([this] { openTouch(); }), callFunc([this] { resetCake(); })));
    playAudio3();
}

void YStoy_five::resetCake() {
    if (Node* board = getChildByTag(kBoardTag)) board->setOpacity(255);
    Node* cake = getChildByTag(kCakeTag);
    if (!cake) return;
    // A cake touched while it was still fading in would otherwise stay faint.
    cake->setOpacity(255);
    // Position and scale are put back before show() below, so the cake does not reappear small
    // beside the elephant.
    cake->setPosition(kCakeHome);
    cake->setScale(1.0f);
    cake->runAction(sequence(show(), cakeBeckon()));
}

// --- the smoke puffs --------------------------------------------------------------------

void YStoy_five::yanAction() {
    // The lower puff is finished after 1.2 s and the upper one after 0.4 + 1 + 0.5 = 1.9 s, which
    // is why resetYan() hangs on the upper one.
    if (Node* lower = getChildByTag(kLowerPuffTag))
        lower->runAction(sequence({show(), delay(0.7s), fadeOut(0.5s), hide()}));
    if (Node* upper = getChildByTag(kUpperPuffTag))
        upper->runAction(sequence(
            {delay(0.4s), show(), delay(1s), fadeOut(0.5s), hide(), callFunc([this] { resetYan(); })}));
    playAudio4();
}

// A fade-out leaves the opacity at 0. Without this step the next show() would bring up puffs that
// cannot be seen.
void YStoy_five::resetYan() {
    for (int tag : {kLowerPuffTag, kUpperPuffTag})
        if (Node* puff = getChildByTag(tag)) puff->setOpacity(255);
}

// --- the bee ----------------------------------------------------------------------------

void YStoy_five::patrol(Node* bee) {
    if (!bee) return;
    // moveBy is relative, so the walk covers x 833 to 953 only when it starts at kBeeHome; started
    // elsewhere, the whole route would shift. The picture itself faces left, hence the flip for
    // the leg to the right.
    bee->runAction(
        repeatForever(sequence({callFuncN([this](Node* n) { beeSetRight(n); }), moveBy(6s, {120, 0}),
                                callFuncN([this](Node* n) { beeSetLight(n); }), moveBy(6s, {-120, 0})})));
}

void YStoy_five::beeSetRight(Node* bee) {
    bee->setFlipX(true);
}

void YStoy_five::beeSetLight(Node* bee) {
    bee->setFlipX(false);
}

void YStoy_five::beeGoAction() {
    Node* bee = getChildByTag(kBeeTag);
    if (!bee) return;
    // The patrol and the reminder pulse end here; a pulse stopped halfway leaves no enlarged bee.
    stopPulse(bee);
    playAudio1();
    bee->setFlipX(true);
    bee->runAction(ease(Ease::SineIn, moveTo(0.8s, kBeeAway)));
    // Lets update() count the 4 s of absence. Another touch during the flight out does not restart
    // that count.
    beeAway = true;
}

void YStoy_five::beeComeAction() {
    Node* bee = getChildByTag(kBeeTag);
    if (!bee) return;
    bee->stopAllActions();
    bee->setFlipX(false);
    // Ends exactly at kBeeHome, the start that patrol() relies on.
    bee->runAction(sequence(moveTo(4.5s, kBeeHome), callFuncN([this](Node* n) { beeRepeat(n); })));
}

void YStoy_five::beeRepeat(Node* bee) {
    bee->stopAllActions();
    bee->setFlipX(false);
    patrol(bee);
}
