/*
 * Drives a side-scrolling road from one integer, speed. Swipes raise it in onTouchEnded(), and
 * update() turns it into a scroll step, lowers it each frame and recycles the three strips. Swipes
 * count only after openTouch(), which runs when the title's opening glide ends, so the glide and
 * the scrolling do not move the title at the same time. The motor sound and the car's stone
 * animation also follow from speed.
 */
#include "YStoy_one.hpp"

#include <cmath>

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoyoneImages.plist";
constexpr float kStripWidth = 2048;

// The four roadside pictures, on the title picture and again on each strip, z 7.
struct Roadside {
    const char* picture;
    Point at;
};
// Positions are relative to the parent picture, so the copies travel with it as it scrolls.
constexpr Roadside kRoadside[] = {
    {"y1p1bob.png", {832, 73}},
    {"y1p1hua1.png", {1229, 85}},
    {"y1p1hua2.png", {1706, 91}},
    {"y1p1cao.png", {1455, 57}},
};

Ptr<Tween> carFrames(std::initializer_list<int> numbers, Seconds perFrame) {
    return animate(
        Animation::createWithFrameNames(Animation::frameNames("y1p1car%d.png", numbers), perFrame));
}
}  // namespace

bool YStoy_one::init() {
    if (!TzStoyBaseScene::init()) return false;
    reportPageView("YStoy_one");
    setTouchEnabled(true);
    speed = 0;
    motoEffectId = -1;
    motoReady = true;
    fastTime.reset();
    swipeOpen = false;
    wordTouch1 = true;
    touchStartX = 0;
    loadAtlas(kAtlas);
    preload({"story_hand.png"});

    Sprite* title = nullptr;
    // The strips stand 2048 apart. The title glides from 0 to -893 while stripA waits at 1155,
    // which leaves exactly 2048 between them, so the title then lines up as one more strip in the
    // row.
    addRows({
        {.picture = "y1p1bg2.jpg",
         .from = From::File,
         .at = {5251, 0},
         .anchor = {0, 0},
         .z = 2,
         .keep = &stripC},
        {.picture = "y1p1bg2.jpg",
         .from = From::File,
         .at = {3203, 0},
         .anchor = {0, 0},
         .z = 2,
         .keep = &stripB},
        {.picture = "y1p1bg2.jpg",
         .from = From::File,
         .at = {1155, 0},
         .anchor = {0, 0},
         .z = 2,
         .keep = &stripA},
        {.picture = "y1p1bg1.jpg",
         .from = From::File,
         .anchor = {0, 0},
         .z = 2,
         .tag = kTitleTag,
         .keep = &title,
         .action = sequence(delay(1.8s), ease(Ease::SineInOut, moveBy(2s, {-893, 0})),
                            callFunc([this] { openTouch(); }))},
        {.picture = "y1p1paizi.png",
         .at = {359, 90},
         .z = 13,
         .action = sequence(repeat(sequence(scaleTo(0.4s, 1.1f), scaleTo(0.4s, 1.0f)), 2), delay(0.2s),
                            moveBy(3s, {-kStripWidth, 0}))},
    });
    // Needs a second call: title is filled in by the first one, and in a single list .parent would
    // still have read null. The car's delay and duration match the title's glide, and it ends at x
    // 512.
    addRows({
        {.picture = "y1p1sun.png",
         .parent = title,
         .at = {855, 669},
         .z = 5,
         .action = repeatForever(
             sequence(delay(1s), repeat(sequence(scaleTo(0.4s, 1.15f), scaleTo(0.4s, 1.0f)), 2)))},
        {.picture = "y1p1cloud.png", .parent = title, .at = {836, 631}, .z = 7},
        {.picture = "y1p1car1.png",
         .at = {127, 478},
         .z = 10,
         .keep = &postMan,
         .action = sequence(delay(1.8s), moveBy(2s, {385, 0}))},
    });
    addRoadside(title);
    bgAddSomething();

    if (Node* back = backArrow()) back->setVisible(false);
    after(0.5s, [this] { playTitleEfc(); });
    after(3s, [this] { playVice(); });
    playGroudMusc(778);
    goNextWarning(5s);
    // Comes after the rows because update() uses the strips and the car without null checks.
    scheduleUpdate();
    return true;
}

void YStoy_one::addRoadside(Node* parent) {
    for (const auto& r : kRoadside) addRow({.picture = r.picture, .parent = parent, .at = r.at, .z = 7});
}

void YStoy_one::bgAddSomething() {
    for (Sprite* strip : {stripA, stripB, stripC}) addRoadside(strip);
    addText("p1.png", {762, 711}, 20, Node::kNoTag);
    addWords({{.picture = "p1_1.png",
               .at = {630, 721},
               .pulseAt = 3s,
               .pulse = 1.07f,
               .z = 22,
               .from = From::Frame,
               .keep = &word1Sprite}});
}

void YStoy_one::openTouch() {
    // The hand shows the swipe: 1 s to the left, fade out, jump back unseen, fade in. It runs
    // until the first swipe ends.
    addRow({.picture = "story_hand.png",
            .from = From::File,
            .at = {700, 133},
            .z = kHandTag,
            .tag = kHandTag,
            .scale = 0.8f,
            .rotation = 45,
            .action =
                repeat(sequence(moveTo(1s, {500, 133}), fadeOut(0.5s), moveTo(0s, {678, 133}), fadeIn(0.1s)),
                       Node::kRepeatForever)});
    swipeOpen = true;
}

void YStoy_one::openWordTouch() {
    wordTouch1 = true;
}

void YStoy_one::postManAction() {
    // Each swipe restarts the car's frames instead of stacking a second animation on the first.
    // The last frame is 1, the resting picture.
    postMan->stopAllActions();
    postMan->runAction(carFrames({7, 1}, 0.24s));
}

void YStoy_one::postManMeetStone() {
    postMan->stopAllActions();
    log("postManMeetStone");
    // The callback is the last step, so the stopAllActions() inside postManAction() cuts nothing
    // off.
    postMan->runAction(sequence(carFrames({4, 5, 6, 1}, 0.1s), callFunc([this] { postManAction(); })));
}

// Longer swipes earn a higher factor, so the result jumps at the band edges: 149 gives 89, 150
// gives 135, 400 gives 480. From 800 on it is at least 1200, already above kSpeedLimit. A distance
// of 0 gives 0.
int YStoy_one::swipeBoost(float distance) {
    const double a = distance;
    double v = 0;
    if (a > 0 && a < 150)
        v = 2 * a;
    else if (a >= 150 && a < 400)
        v = 3 * a;
    else if (a >= 400 && a < 800)
        v = 4 * a;
    else if (a >= 800)
        v = 5 * a;
    // v x 0.3, truncated; the small margin keeps 200 x 0.3 from truncating to 59.
    return int(v * 3.0 / 10.0 + 1e-6);
}

bool YStoy_one::onTouchBegan(const Touch& touch) {
    const Point p = touchPoint(touch);
    if (swipeOpen) touchStartX = p.x;
    runRules(p,
             {
                 wordRule(Target::node(word1Sprite), &wordTouch1, 1.07f, "zhongqiujie.mp3"),
                 nextArrowRule(),
             },
             Match::First);
    return true;
}

void YStoy_one::onTouchEnded(const Touch& touch) {
    const Point p = touchPoint(touch);
    runRules(p, {nextArrowRule()});
    if (!swipeOpen) return;
    if (Node* hand = getChildByTag(kHandTag)) hand->removeFromParent();
    // The absolute distance makes swipes in either direction speed the road up. Speed may rest
    // slightly below zero, which takes a little off the boost: from -11, a swipe of 55 adds 33 and
    // gives 22.
    speed += swipeBoost(std::fabs(p.x - touchStartX));
    if (speed > kSpeedLimit) speed = kSpeedLimit;
    postManAction();
}

void YStoy_one::update(Seconds frame) {
    const float dt = float(frame.count());  // the scroll step is computed in float
    // The strip that has run off the left edge goes behind the last one.
    if (stripA->positionX() <= -kStripWidth) stripA->setPosition(stripC->positionX() + kStripWidth, 0);
    // Placing a strip relative to its neighbour keeps the overshoot and leaves no gap: with A at
    // -2050, B at -2 and C at 2046, A moves to 4094.
    if (stripB->positionX() <= -kStripWidth) stripB->setPosition(stripA->positionX() + kStripWidth, 0);
    if (stripC->positionX() <= -kStripWidth) stripC->setPosition(stripB->positionX() + kStripWidth, 0);
    // A negative speed means the road is at rest until the next swipe.
    if (speed < 0) return;

    // Starting at 31 and stopping at 29 keeps the sound from flickering around one value. Speed
    // drops by 11 a frame, so from 31 it reaches 20 and the stop below runs before speed can turn
    // negative.
    if (speed >= 31 && motoReady) {
        motoEffectId = playSound("p1-moto.mp3", true);
        motoReady = false;
    }
    if (speed <= 29 && motoEffectId != -1) {
        audio().stopEffect(motoEffectId);
        motoReady = true;
    }

    // The time adds up across swipes, since it is not reset when speed falls to 100. One swipe to
    // the limit stays above 100 for 91 frames, about 1.5 s at 60 frames per second, so 3 s takes
    // more than one.
    if (speed > 100 && fastTime.advance(frame, 3s)) {
        postManMeetStone();
        playDianbo();
        fastTime.reset();
    }

    // Speed counts per frame, the step per second.
    const float step = float(speed) * dt * 1.5f;
    for (Sprite* strip : {stripA, stripB, stripC}) strip->setPositionX(strip->positionX() - step);
    // Once it is more than a strip width to the left, the title is left where it is, as it does
    // not return.
    if (Node* title = getChildByTag(kTitleTag); title && title->positionX() >= -kStripWidth)
        title->setPositionX(title->positionX() - step);
    // The slowdown is per frame, not per second: from 1100 the road comes to rest after 101
    // frames.
    speed -= 11;
}
