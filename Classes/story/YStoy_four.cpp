/*
 * Shows a rabbit that jumps, five radishes that can be pulled, a bird that crosses the page and
 * three words. update() waits for the first jump and for the opening of the radishes, and moves
 * the bird each frame. jump() starts two sequences in step, one on the rabbit and one on the page
 * itself, and keeps the second in jumpSequence, by which rabbitTouched() tells whether a jump is
 * still going on. onTouchBegan() ties the radishes to pull() through pullRule().
 */
#include "YStoy_four.hpp"

#include <string>

#include "engine/Engine.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy4Images.plist";
constexpr float kRabbitX = 439, kRabbitGround = 368;

// The moves of the rabbit and of the page both go through this, so they follow the same curve and
// stay in step.
Ptr<Tween> smooth(const Ptr<Tween>& tween) {
    return ease(Ease::SineInOut, tween);
}
}  // namespace

bool YStoy_four::init() {
    if (!TzStoyBaseScene::init()) return false;
    jumpPending = true;
    jumpWait.reset();
    pullCounting = true;
    pullWait.reset();
    // The radishes start closed; update() opens all five together once kPullOpenAt is reached.
    pullTouch1 = pullTouch2 = pullTouch3 = pullTouch4 = pullTouch5 = false;
    birdPos = {0, 700};
    birdRight = true;
    wordTouch1 = wordTouch2 = wordTouch3 = true;
    setTouchEnabled(true);
    loadAtlas(kAtlas);

    const Size win = director().visibleSize();
    // The background is stretched across by its height, not its width; it stays taller than
    // the window so the page can move down with the rabbit's jump.
    Sprite* background = addRow({.picture = "y1p4bg.jpg",
                                 .from = From::File,
                                 .at = {win.width / 2, 512},
                                 .z = kBackgroundTag,
                                 .tag = kBackgroundTag});
    if (background->contentSize().height > 0)
        background->setScaleX(win.width / background->contentSize().height);
    // The radishes at z 5 to 9 lie behind the two car pictures at 10 and 11, so a pulled one,
    // which ends at y 320 between x 578 and 616, comes down behind them.
    addRows({
        {.picture = "y1p4bird.png", .at = birdPos, .z = 3, .tag = kBirdTag},
        {.picture = "y1p4box.png", .at = {259.5f, 456}, .z = 4, .tag = kBoxTag},
        {.picture = "y1p4lb11.png", .at = {350, 211}, .z = 5, .tag = 5},
        {.picture = "y1p4lb22.png", .at = {420, 146}, .z = 6, .tag = 6},
        {.picture = "y1p4lb33.png", .at = {476, 190}, .z = 7, .tag = 7},
        {.picture = "y1p4lb44.png", .at = {547, 155}, .z = 8, .tag = 8},
        {.picture = "y1p4lb55.png", .at = {605, 148}, .z = 9, .tag = 9},
        {.picture = "y1p4car1.png", .at = {619, 277}, .z = 10, .tag = 10},
        {.picture = "y1p4car2.png", .at = {619, 277}, .z = 11, .tag = 11},
        {.picture = "y1p4tu0004.png", .at = {kRabbitX, kRabbitGround}, .z = 3, .tag = kRabbitTag},
    });
    addText("p4.png", {314, 649}, kTextTag, kTextTag);
    addWords({
        {.picture = "p4_1.png", .at = {366, 711}, .tag = 14, .pulseAt = 2.2s, .from = From::Frame},
        {.picture = "p4_2.png", .at = {248, 678}, .tag = 15, .pulseAt = 5.5s, .from = From::Frame},
        {.picture = "p4_3.png",
         .at = {406, 610},
         .tag = 16,
         .pulseAt = 14.5s,
         .pulse = 1.3f,
         .from = From::Frame},
    });

    // The take-off takes 3 x 0.1 = 0.3 s and the landing 2 x 0.07 = 0.14 s. jump() has these sums
    // written into its camera delays, so the two must be changed together.
    jumpAnimation =
        Animation::createWithFrameNames(Animation::frameNames("y1p4tu000%d.png", {1, 2, 3}), 0.1s);
    landAnimation = Animation::createWithFrameNames(Animation::frameNames("y1p4tu000%d.png", {2, 1}), 0.07s);

    smallWarningScale(6, 18s, 1.3f);
    smallWarningScale(8, 18.8s, 1.3f);
    scheduleUpdate();
    after(0.5s, [this] { playVoice(); });
    goNextWarning(14s);
    return true;
}

void YStoy_four::update(Seconds frame) {
    // Happens once, since the flag ends the count. The box has to be hidden here because boxGone
    // in onTouchBegan() turns away touches on the rabbit while it is visible.
    if (jumpPending && jumpWait.advance(frame, kFirstJumpAt)) {
        if (Node* box = getChildByTag(kBoxTag)) box->setVisible(false);
        jump();
        jumpPending = false;
        jumpWait.reset();
    }
    if (pullCounting && pullWait.advance(frame, kPullOpenAt)) {
        pullTouch1 = pullTouch2 = pullTouch3 = pullTouch4 = pullTouch5 = true;
        pullCounting = false;
        pullWait.reset();
    }
    Node* bird = getChildByTag(kBirdTag);
    if (!bird) return;
    // Each turn picks a new height; the step is per frame, not per second.
    if (birdPos.x < -60) {
        // The bird passes a limit by at most one step and the move below takes it back inside, so
        // each turn draws one height. Heights run from 640 to 739: a draw of 250 gives 640 + 50 =
        // 690.
        bird->setFlipX(false);
        birdRight = true;
        birdPos.y = float(640 + eng::random().arc4random() % 100);
    }
    if (birdPos.x > 1084) {
        bird->setFlipX(true);
        birdRight = false;
        birdPos.y = float(640 + eng::random().arc4random() % 100);
    }
    birdPos.x += birdRight ? kBirdStep : -kBirdStep;
    bird->setPosition(birdPos);
}

// The page waits 0.3 s for the take-off frames, then 0.14 + 0.3 = 0.44 s between the hops for
// landing and take-off. The rabbit is a child of the page, so its first rise of 609 - 368 = 241
// shows as 241 - 85 = 156, and the second, 341, as 341 - 170 = 171.
void YStoy_four::jump() {
    if (Node* rabbit = getChildByTag(kRabbitTag)) {
        // Both hops come down to kRabbitGround by an absolute move, so the next jump starts from
        // the same place. Each hop takes 0.3 + 1 + 0.8 + 0.14 = 2.24 s.
        auto firstHop = sequence({callFunc([this] { playAudio2(); }), animate(jumpAnimation),
                                  callFunc([this] { playAudio1(); }), smooth(moveTo(1s, {kRabbitX, 609})),
                                  smooth(moveTo(0.8s, {kRabbitX, kRabbitGround})), animate(landAnimation)});
        auto secondHop = sequence({animate(jumpAnimation), callFunc([this] { playAudio1(); }),
                                   smooth(moveTo(1s, {kRabbitX, 709})),
                                   smooth(moveTo(0.8s, {kRabbitX, kRabbitGround})), animate(landAnimation)});
        rabbit->runAction(sequence(firstHop, secondHop));
    }
    // The camera: the whole page moves down as the rabbit rises and back as it lands.
    jumpSequence =
        sequence(sequence(delay(0.3s), smooth(moveTo(1s, {0, -85})), smooth(moveTo(0.8s, {0, 0}))),
                 sequence(delay(0.44s), smooth(moveTo(1s, {0, -170})), smooth(moveTo(0.8s, {0, 0}))));
    runAction(jumpSequence);
}

void YStoy_four::rabbitTouched() {
    // A second jump started before the page is back would move the rabbit and the page against the
    // first one. Null means that no jump is being followed.
    if (jumpSequence && !jumpSequence->isDone()) return;
    jumpSequence = nullptr;
    jump();
}

void YStoy_four::pull(int radish, Point start, Point end) {
    // Radishes are numbered from 1, hence the - 1. Radish 3 changes from y1p4lb33.png, with which
    // it was added, to y1p4lb3.png.
    auto* sprite = getChildByTag<Sprite>(kFirstRadishTag + radish - 1);
    if (!sprite) return;
    const std::string picture = "y1p4lb" + std::to_string(radish) + ".png";
    sprite->setDisplayFrame(Engine::current().frames().spriteFrameByName(picture));
    sprite->setScale(0.8f);
    // Each start passed in by onTouchBegan() lies 80 to the left of and 60 above the radish's
    // place in init(), so the two sets of points must be moved together.
    sprite->setPosition(start);
    // Radishes 2 and 4 may still have a reminder pulse, which would go on changing the scale
    // during the flight. This must come before the new action, or it would stop that too.
    sprite->stopAllActions();
    // The radish springs to full size in 0.5 s, then curves towards (400, 500), given as both
    // control points, and down to its end in 1 s while shrinking to 0.4.
    sprite->runAction(sequence(ease(Ease::BounceOut, scaleTo(0.5s, 1.0f)),
                               spawn(bezierTo(1s, {400, 500}, {400, 500}, end), scaleTo(1s, 0.4f))));
    playAudio3();
}

// The points are captured by value because the action runs after this call has returned. pull()
// does not open the gate again.
ScreenLayer::Rule YStoy_four::pullRule(int radish, bool* gate, Point start, Point end) {
    return {Target::tag(kFirstRadishTag + radish - 1), gate, nullptr,
            [this, radish, start, end] { pull(radish, start, end); }};
}

bool YStoy_four::onTouchBegan(const Touch& touch) {
    // A box that is absent counts as gone. Without this condition a touch could start a jump
    // before the first timed one, since rabbitTouched() lets a touch through when jumpSequence is
    // null.
    auto boxGone = [this] {
        Node* box = getChildByTag(kBoxTag);
        return !box || !box->isVisible();
    };
    runRules(
        touchPoint(touch),
        {
            backArrowRule(),
            nextArrowRule(),
            pullRule(1, &pullTouch1, {270, 271}, {578, 320}),
            pullRule(2, &pullTouch2, {340, 206}, {598, 320}),
            pullRule(3, &pullTouch3, {396, 250}, {604, 320}),
            pullRule(4, &pullTouch4, {467, 215}, {616, 320}),
            pullRule(5, &pullTouch5, {525, 208}, {584, 320}),
            {Target::tag(kRabbitTag), nullptr, boxGone, [this] { rabbitTouched(); }},
            wordRule(Target::tag(14), &wordTouch1, 1.07f, "yuebing.mp3", [this] { openWordTouch1(); }),
            wordRule(Target::tag(15), &wordTouch2, 1.1f, "binggantu.mp3", [this] { openWordTouch2(); }),
            wordRule(Target::tag(16), &wordTouch3, 1.13f, "mooncake-xiao.mp3", [this] { openWordTouch3(); }),
        });
    return true;
}
