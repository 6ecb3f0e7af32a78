#include "YStoy_twelve.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

bool YStoy_twelve::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    touchOpen = false;
    touchCount = 0;
    touched = false;
    addRow({.picture = "y1p12_bj.png", .from = From::File, .z = 2, .fill = Fill::Window});
    loadAtlas("stoy12Images.plist");

    Sprite* hill = addRow({.picture = "y1p12_xiaoshan.png", .z = 3, .tag = kHillTag});
    // Flush with the right edge of the window by the hill's own width.
    hill->setPosition(director().visibleSize().width - hill->contentSize().width / 2, 217);
    addRows({
        {.picture = "y1p12_lu.png",
         .at = {458, -75},
         .z = 7,
         .tag = kRollerTag,
         .scale = 1.5f,
         .keep = &roller},
        {.picture = "y1p12_qi.png", .at = kPuffStart, .z = 10, .tag = kPuffTag, .scale = 0.2f, .opacity = 0},
        {.picture = "y1p12_shitou.png", .at = {217, 91}, .z = 20},
        {.picture = "p12.png", .at = {509, 686}, .z = 50, .tag = kTextTag},
        {.picture = "y1p12_eryu_1.png", .at = {298, 401}, .z = 20, .tag = kAnimalTag, .keep = &animal},
    });
    smallWarningScale(kAnimalTag, 18s, 1.019f);
    after(0.5s, [this] { playVoice(); });
    after(1s, [this] { eyuAction(); });
    after(1s, [this] { daqiuAction(); });
    after(17.5s, [this] { openTouch(); });
    goNextWarning(11s);
    return true;
}

void YStoy_twelve::eyuAction() {
    if (!animal) return;
    auto frames =
        Animation::createWithFrameNames(Animation::frameNames("y1p12_eryu_%d.png", {1, 2, 1}), 0.15s);
    animal->runAction(repeat(animate(frames), touched ? 4 : 38));
}

void YStoy_twelve::daqiuAction() {
    Node* hill = getChildByTag(kHillTag);
    if (!touched) {
        if (roller) roller->runAction(repeat(rotateBy(1.5s, -216), 11));
        if (hill) hill->runAction(repeat(sequence(scaleTo(7s, 1.3f), delay(1s), scaleTo(0.75s, 1.0f)), 2));
    } else {
        if (roller)
            roller->runAction(
                sequence(delay(0.15s), rotateBy(1.5s, -216), delay(0.5s), callFunc([this] { openTouch(); })));
        if (hill) hill->runAction(scaleTo(1.65s, kHillSizes[size_t(touchCount)]));
    }
    puffAction();
}

void YStoy_twelve::puffAction() {
    Node* puff = getChildByTag(kPuffTag);
    if (!puff) return;
    // The call-back inside the spawn runs as the spawn starts: the puff is set back to its start
    // (opaque, small, low) before the tweens read their start values.
    auto rise = spawn(fadeIn(0.4s), scaleTo(0.4s, 1.0f), moveTo(0.4s, kPuffEnd), delay(0.8s),
                      callFunc([this] { chuqiAction(); }));
    puff->runAction(repeat(sequence(delay(0.3s), show(), rise, hide()), 2));
}

void YStoy_twelve::chuqiAction() {
    if (Node* puff = getChildByTag(kPuffTag)) {
        puff->setOpacity(255);
        puff->setScale(0.2f);
        puff->setPosition(kPuffStart);
    }
    if (touched) playAudio();
}

void YStoy_twelve::playAudio() {
    // The second puff can start while the page is already leaving: no panting over the next page.
    playSound("p12chuanqisheng.mp3");
}

void YStoy_twelve::animalTouched() {
    touchCount += 1;
    if (touchCount == kTouchesPerRound) {
        touchCount = 0;
        roller->setScale(1.0f);
    }
    touched = true;
    // The reminder pulse may be halfway up: the animal is set back to its own size.
    stopPulse(animal);
    roller->stopAllActions();
    if (Node* puff = getChildByTag(kPuffTag)) puff->stopAllActions();
    eyuAction();
    daqiuAction();
}

bool YStoy_twelve::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch), {
                                    {Target::node(animal), &touchOpen, nullptr, [this] { animalTouched(); }},
                                    backArrowRule(),
                                    nextArrowRule(),
                                });
    return true;
}
