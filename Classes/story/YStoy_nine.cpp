/*
 * Runs the bird, the star and the face independently of each other. The star follows one action
 * sequence started in init(), and the bird answers touches directly. The face needs two conditions
 * that update() maintains: the page must be old enough, and the pause since the last change must
 * be over. A touch on the face closes its gate, which starts that pause again.
 */
#include "YStoy_nine.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy9Images.plist";
}

bool YStoy_nine::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    faceReady = false;
    pageTime.reset();
    faceOpen = false;
    faceWait.reset();
    loadAtlas(kAtlas);
    // Keeps the cycle in step with the face picture 1 added below.
    faces.setIndex(1);

    Sprite* background = addRow(
        {.picture = "y1p9bg.jpg", .from = From::File, .z = 2, .tag = kBackgroundTag, .fill = Fill::Window});
    addRow({.picture = "y1p9bird1.png", .at = {358, 595}, .z = 3, .tag = kBirdTag});
    smallWarningScale(kBirdTag, 15s, 1.3f);
    // Sits hidden at the bird's own position, one layer above it, until birdTouched() shows it.
    addRow({.picture = "y1p9bird3.png", .at = {358, 595}, .z = 4, .tag = kBirdFlashTag, .visible = false});
    // The face takes the background's stretch, not one of its own.
    Sprite* face = addRow({.picture = "y1p9face1.png", .at = {884, 418.5f}, .z = 5, .tag = kFaceTag});
    stretchLike(face, background);
    addRows({
        {.picture = "y1p9star1.png", .at = {859, 404}, .z = 3, .tag = kStarTag, .opacity = 0},
        {.picture = "p9.png", .at = {686, 676}, .z = 6, .tag = kTextTag},
    });

    // Frame 2 comes first so that the flap ends on picture 1, the one the bird rests on.
    birdAnimation = Animation::createWithFrameNames(Animation::frameNames("y1p9bird%d.png", {2, 1}), 0.5s);
    scheduleUpdate();
    starGo();
    after(0.5s, [this] { playVoice(); });
    goNextWarning(10s);
    return true;
}

void YStoy_nine::starGo() {
    Node* star = getChildByTag(kStarTag);
    if (!star) return;
    auto blink = Animation::createWithFrameNames(Animation::frameNames("y1p9star%d.png", {1, 2}), 0.4s);
    // Visible from 16 s; three blinks of 2 x 0.4 s then end at 18.4 s, and the star stays on the
    // page.
    star->runAction(sequence(delay(15.5s), fadeIn(0.5s), repeat(animate(blink), 3)));
}

void YStoy_nine::update(Seconds dt) {
    // Once set, faceReady stays true for the rest of the page.
    if (pageTime.advance(dt, kFaceReadyAfter)) faceReady = true;
    // The pause is counted only while the gate is closed, and the reset lets the next one start
    // from zero.
    if (!faceOpen && faceWait.advance(dt, kFaceClosedFor)) {
        faceOpen = true;
        faceWait.reset();
    }
}

void YStoy_nine::changeFace() {
    faces.step(getChildByTag<Sprite>(kFaceTag), [this](const char* f) { playSound(f); });
}

void YStoy_nine::birdTouched() {
    if (Node* bird = getChildByTag(kBirdTag)) bird->runAction(animate(birdAnimation));
    if (Node* flash = getChildByTag(kBirdFlashTag)) {
        // The last flash ended at scale 1.0, so without this a second touch would show no growth.
        flash->setScale(0.85f);
        flash->runAction(sequence({delay(0s), show(), ease(Ease::BounceOut, scaleTo(0.8s, 1.0f)), hide()}));
    }
    playSound("p8-wa.mp3");
}

bool YStoy_nine::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch), {
                                    backArrowRule(),
                                    nextArrowRule(),
                                    {Target::tag(kBirdTag), nullptr, nullptr, [this] { birdTouched(); }},
                                    {Target::rect(740, 320, 110, 120), &faceOpen,
                                     [this] { return faceReady; }, [this] { changeFace(); }},
                                });
    return true;
}
