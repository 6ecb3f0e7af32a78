/*
 * Scrolls a road whose pace comes from swipes. init lays out the title picture, three background
 * strips and the car; the title's opening slide ends in openTouch, and swipes count from then on.
 * onTouchEnded turns a swipe's length into speed, the state shared with update, which spends it
 * frame by frame: it moves the road left, sends strips round again, switches the motor sound and
 * sets off the bump.
 */
#include "YStoy_one.hpp"

#include <cmath>

#include "ScreenRegistry.hpp"
#include "TzUmeng.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

PB_REGISTER_SCREEN(YStoy_one, [] { return YStoy_one::scene(); })

namespace {
constexpr const char* kAtlas = "stoyoneImages.plist";
constexpr float kStripWidth = 2048;

// The four roadside pictures, on the title picture and again on each strip, z 7.
constexpr StoryRow kRoadside[] = {
    {.picture = "y1p1bob.png", .at = {832, 73}, .z = 7},
    {.picture = "y1p1hua1.png", .at = {1229, 85}, .z = 7},
    {.picture = "y1p1hua2.png", .at = {1706, 91}, .z = 7},
    {.picture = "y1p1cao.png", .at = {1455, 57}, .z = 7},
};

Ptr<Tween> carFrames(std::initializer_list<int> numbers, Seconds perFrame) {
    return animate(
        Animation::createWithFrameNames(Animation::frameNames("y1p1car%d.png", numbers), perFrame));
}
}  // namespace

Ptr<YStoy_one> YStoy_one::create() {
    return createStoryPage<YStoy_one>();
}
Ptr<Scene> YStoy_one::scene() {
    return storyPageScene<YStoy_one>();
}

YStoy_one::~YStoy_one() {
    sendUmengMsg("YStoy_one", kUMengPageEnd);
}

bool YStoy_one::init() {
    if (!TzStoyBaseScene::init()) return false;
    sendUmengMsg("YStoy_one", kUMengPageBegin);
    setTouchEnabled(true);
    speed = 0;
    motoEffectId = -1;
    motoReady = true;
    fastTime = 0;
    swipeOpen = false;
    wordTouch1 = true;
    touchStartX = 0;
    loadAtlas(kAtlas);

    // The strips are placed for where the title stands after its slide, not where it starts: -893
    // + 2048 = 1155, then 2048 further each. A different slide distance needs different positions
    // here.
    auto strip = [this](float x) {
        return addRow({.picture = "y1p1bg2.jpg",
                       .from = StoryFrom::File,
                       .at = {x, 0},
                       .z = 2,
                       .hasAnchor = true,
                       .anchor = {0, 0}});
    };
    stripC = strip(5251);
    stripB = strip(3203);
    stripA = strip(1155);

    Sprite* title = addRow({.picture = "y1p1bg1.jpg",
                            .from = StoryFrom::File,
                            .at = {0, 0},
                            .z = 2,
                            .tag = kTitleTag,
                            .hasAnchor = true,
                            .anchor = {0, 0}});
    title->runAction(sequence(delay(1.8s), ease(Ease::SineInOut, moveBy(2s, {-893, 0})),
                              callFunc([this] { openTouch(); })));

    Sprite* sign = addRow({.picture = "y1p1paizi.png", .at = {359, 90}, .z = 13});
    sign->runAction(sequence(repeat(sequence(scaleTo(0.4s, 1.1f), scaleTo(0.4s, 1.0f)), 2), delay(0.2s),
                             moveBy(3s, {-kStripWidth, 0})));

    Sprite* sun = addRow({.picture = "y1p1sun.png", .at = {855, 669}, .z = 5}, title);
    sun->runAction(
        repeatForever(sequence(delay(1s), repeat(sequence(scaleTo(0.4s, 1.15f), scaleTo(0.4s, 1.0f)), 2))));
    addRow({.picture = "y1p1cloud.png", .at = {836, 631}, .z = 7}, title);

    // The car rides from x 127 to 512 in step with the title, a 1.8 s wait and a 2 s move. Swipes
    // open only after that, so stopAllActions in postManAction cannot cut the ride short.
    postMan = addRow({.picture = "y1p1car1.png", .at = {127, 478}, .z = 10});
    postMan->runAction(sequence(delay(1.8s), moveBy(2s, {385, 0})));

    for (const auto& row : kRoadside) addRow(row, title);
    bgAddSomething();

    if (Node* back = backArrow()) back->setVisible(false);
    after(0.5s, [this] { playTitleEfc(); });
    after(3s, [this] { playVice(); });
    playGroudMusc(778);
    goNextWarning(5);
    scheduleUpdate();
    return true;
}

// Needs the three strips to exist already. The roadside pictures become their children, so they
// travel along when update moves or wraps a strip.
void YStoy_one::bgAddSomething() {
    for (Sprite* strip : {stripA, stripB, stripC})
        for (const auto& row : kRoadside) addRow(row, strip);
    addRow({.picture = "p1.png", .at = {762, 711}, .z = 20});
    word1Sprite = addRow({.picture = "p1_1.png", .at = {630, 721}, .z = 22});
    wordScale(word1Sprite, 3, 1.07f);
}

void YStoy_one::playTitleEfc() {
    audio().playEffect("title.mp3");
}

void YStoy_one::playVice() {
    audio().stopAllEffects();
    audio().playEffect("p1.mp3");
}

void YStoy_one::openTouch() {
    auto hand = Sprite::create("story_hand.png");
    hand->setRotation(45);
    hand->setPosition(700, 133);
    hand->setScale(0.8f);
    addChild(hand, kHandTag, kHandTag);
    hand->runAction(
        repeat(sequence(moveTo(1s, {500, 133}), fadeOut(0.5s), moveTo(0s, {678, 133}), fadeIn(0.1s)),
               Node::kRepeatForever));
    swipeOpen = true;
}

void YStoy_one::openWordTouch() {
    wordTouch1 = true;
}

void YStoy_one::postManAction() {
    postMan->stopAllActions();
    postMan->runAction(carFrames({7, 1}, 0.24s));
}

// Four frames of 0.1 s, then back to postManAction. Both methods stop the car's actions first, so
// a swipe during the bump replaces it instead of running two animations.
void YStoy_one::postManMeetStone() {
    postMan->stopAllActions();
    log("postManMeetStone");
    postMan->runAction(sequence(carFrames({4, 5, 6, 1}, 0.1s), callFunc([this] { postManAction(); })));
}

void YStoy_one::playDianbo() {
    audio().playEffect("p1-dianbo.mp3");
}

// Longer swipes earn more per point, with a jump at each band's edge: 149 gives 2 x 149 x 0.3 =
// 89, but 150 gives 3 x 150 x 0.3 = 135. Distance 0 gives 0.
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
    // The gate stays shut for the 2.4 s of the word's reaction; meanwhile a touch here goes on to
    // the arrow test.
    if (word1Sprite->boundingBox().containsPoint(p) && wordTouch1) {
        wordTouch1 = false;
        touchWord(
            word1Sprite, 1.07f, [this] { openWordTouch(); }, "zhongqiujie.mp3");
    } else if (hitsTag(kNextArrowTag, p)) {
        goNextScene(2);
    }
    return true;
}

void YStoy_one::onTouchEnded(const Touch& touch) {
    const Point p = touchPoint(touch);
    if (hitsTag(kNextArrowTag, p)) goNextScene(2);
    if (!swipeOpen) return;
    if (Node* hand = getChildByTag(kHandTag)) hand->removeFromParent();
    // The absolute distance counts, so a swipe to the right drives the road left too. A plain tap
    // adds 0 but still removes the hand.
    speed += swipeBoost(std::fabs(p.x - touchStartX));
    if (speed > kSpeedLimit) speed = kSpeedLimit;
    postManAction();
}

void YStoy_one::update(Seconds frame) {
    const float dt = float(frame.count());  // the page counts in float steps
    // The strip that has run off the left edge goes behind the last one.
    if (stripA->positionX() <= -kStripWidth) stripA->setPosition(stripC->positionX() + kStripWidth, 0);
    // Placing a strip by its neighbour's current x carries the overshoot along and leaves no gap:
    // with B at -2050, A is at 2046 and B goes to 4094.
    if (stripB->positionX() <= -kStripWidth) stripB->setPosition(stripA->positionX() + kStripWidth, 0);
    if (stripC->positionX() <= -kStripWidth) stripC->setPosition(stripB->positionX() + kStripWidth, 0);
    // The resting state: the last moving frame leaves speed between -11 and -1, and nothing below
    // runs until a swipe lifts it again.
    if (speed < 0) return;

    if (speed >= 31 && motoReady) {
        motoEffectId = audio().playEffect("p1-moto.mp3", true);
        motoReady = false;
    }
    // The loop gets stopped before speed falls below 0 and the return above takes over: losing 11
    // a frame, 31 or more cannot skip the range 0 to 29.
    if (speed <= 29 && motoEffectId != -1) {
        audio().stopEffect(motoEffectId);
        motoReady = true;
    }

    // Slower frames do not clear fastTime, so the fast stretches of several swipes add up to the 3
    // s.
    if (speed > 100) {
        fastTime += dt;
        if (fastTime > 3.0f) {
            postManMeetStone();
            playDianbo();
            fastTime = 0;
        }
    }

    // Speed counts per frame, the step per second.
    const float step = float(speed) * dt * 1.5f;
    for (Sprite* strip : {stripA, stripB, stripC}) strip->setPositionX(strip->positionX() - step);
    if (Node* title = getChildByTag(kTitleTag); title && title->positionX() >= -kStripWidth)
        title->setPositionX(title->positionX() - step);
    // Lost per frame, not per second: a speed of 60 moves the road for six frames (60, 49, 38, 27,
    // 16, 5) and ends at -6.
    speed -= 11;
}
