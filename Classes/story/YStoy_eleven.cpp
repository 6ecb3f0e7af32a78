/*
 * Builds a page with a touchable mirror, a figure animated at intervals and one word, and drives
 * it by time. init() resets the stopwatches and flags and starts the frame updates. update() then
 * raises mirrorReady and mirrorOpen, which onTouchBegan() hands to the mirror's rule as its
 * condition and its gate. A touch that passes both reaches changeFace(), which swaps the picture.
 */
#include "YStoy_eleven.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

bool YStoy_eleven::init() {
    if (!TzStoyBaseScene::init()) return false;
    // The cycle must start at the number of the picture added below, y1p11mirror2.png: the first
    // touch then leaves 2, plays p9nelo-heihei.mp3 and shows y1p11mirror3.png.
    mirrorIndex = 2;
    mirrorFaces.setIndex(mirrorIndex);
    figureTime.reset();
    mirrorReady = false;
    pageTime.reset();
    mirrorOpen = false;
    mirrorWait.reset();
    setTouchEnabled(true);
    loadAtlas("stoy11Images.plist");

    addRows({
        {.picture = "y1p11bg.jpg", .from = From::File, .z = 2, .tag = kBackgroundTag, .fill = Fill::Window},
        {.picture = "y1p11mirror1.png", .at = {661.5f, 399.5f}, .z = 3, .tag = kMirrorTag},
        {.picture = "y1p11mirror2.png", .at = {661.5f, 399.5f}, .z = 4, .tag = kMirrorPictureTag},
    });
    // The mirror is two sprites at one position, so both need the same pulse to grow as one. It
    // starts half a second after mirrorReady is due.
    smallWarningScale(kMirrorTag, 32.5s, 1.1f);
    smallWarningScale(kMirrorPictureTag, 32.5s, 1.1f);
    addRows({
        {.picture = "y1p11tou1.png", .at = {938, 457}, .z = 2, .tag = kFigureTag},
    });
    addText("p11.png", {448, 663}, 6, kTextTag);
    addWords({{.picture = "y1pub_kaixin.png", .at = {591, 617}, .tag = kWordTag, .pulseAt = 31.3s}});

    // Ends on frame 1, the picture the figure is added with. Three frames of 0.6 s take 1.8 s,
    // well inside the 4.5 s between runs, so the runs do not overlap.
    figureAnimation =
        Animation::createWithFrameNames(Animation::frameNames("y1p11tou%d.png", {1, 2, 1}), 0.6s);
    after(0.5s, [this] { playVoice(); });
    after(17s, [this] { playVoice1(); });
    scheduleUpdate();
    goNextWarning(27s);
    return true;
}

void YStoy_eleven::update(Seconds step) {
    if (figureTime.advance(step, kFigureEvery)) {
        if (Node* figure = getChildByTag(kFigureTag)) figure->runAction(animate(figureAnimation));
        figureTime.reset();
    }
    if (pageTime.advance(step, kMirrorReadyAt)) mirrorReady = true;
    // The gate first opens 1.5 s into the page, long before mirrorReady, and later 1.5 s after it
    // is found closed, which spaces out the changes of face.
    if (!mirrorOpen && mirrorWait.advance(step, kMirrorRest)) {
        mirrorOpen = true;
        mirrorWait.reset();
    }
}

void YStoy_eleven::changeFace() {
    mirrorIndex =
        mirrorFaces.step(getChildByTag<Sprite>(kMirrorPictureTag), [this](const char* f) { playSound(f); });
}

bool YStoy_eleven::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch), {
                                    backArrowRule(),
                                    nextArrowRule(),
                                    {Target::tag(kMirrorTag), &mirrorOpen, [this] { return mirrorReady; },
                                     [this] { changeFace(); }},
                                    {Target::tag(kWordTag), nullptr, nullptr,
                                     [this] {
                                         // No gate: every touch restarts the bounce and its sound.
                                         Node* word = getChildByTag(kWordTag);
                                         word->runAction(sequence(scaleTo(0.3s, 1.2f), scaleTo(0.3s, 1.0f)));
                                         playSound("kaixin.mp3");
                                     }},
                                });
    return true;
}
