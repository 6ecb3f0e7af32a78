/*
 * Sets up story page eight as a timeline and a set of touch rules. init places the pictures and
 * starts the delayed actions and timers, each with its own delay from the page's start, so one cue
 * can be moved without shifting the others. The main cue comes at 10 s, when neloLookAtJing swaps
 * the pictures. Touches run rules guarded by bool gates, and a picture's tap ends with the reopen
 * method given for its gate.
 */
#include "YStoy_eight.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy8Images.plist";
}

bool YStoy_eight::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    wa6Touch = wa7Touch = wa8Touch = true;
    wordTouch1 = wordTouch2 = true;
    loadAtlas(kAtlas);

    // The man moves from x -305 to 295 by 2 s, and neloSprite from 1261 to 761 by 2.4 s. That is
    // exactly where the hidden kMirrorNeloTag picture stands, so keep the two in step or the swap
    // at 10 s will jump. The star starts at opacity 0, not hidden, because it is faded in.
    addRows({
        {.picture = "y1p8_bj.png", .from = From::File, .z = 2, .fill = Fill::Window},
        {.picture = "y1p8_shizi_3.png", .at = {441, 163}, .z = 10, .tag = kSecondNeloTag, .visible = false},
        {.picture = "y1p8_man.png",
         .at = {-305, 306},
         .z = 5,
         .tag = kManTag,
         .action = sequence(delay(0.5s), moveBy(1.5s, {600, 0}))},
        {.picture = "y1p8_star.png", .at = {438, 170}, .z = 7, .tag = kStarTag, .opacity = 0},
        {.picture = "y1p8_shizi_1.png",
         .at = {1261, 294},
         .z = 7,
         .keep = &neloSprite,
         .action = sequence(delay(2s), moveBy(0.4s, {-500, 0}))},
        {.picture = "y1p8_shizi_2.png", .at = {761, 294}, .z = 7, .tag = kMirrorNeloTag, .visible = false},
    });
    after(10s, [this] { neloLookAtJing(); });
    // The first three are the hidden companions that waRule shows for half a second; the one with
    // kFlash8Tag lies on the same spot as the kWa5Tag picture that sets it off.
    addRows({
        {.picture = "y1p8_wa_2.png", .at = {387, 51}, .z = 7, .tag = kFlash6Tag, .visible = false},
        {.picture = "y1p8_wa_3.png", .at = {829, 649}, .z = 12, .tag = kFlash7Tag, .visible = false},
        {.picture = "y1p8_wa_6.png", .at = {575, 620}, .z = 7, .tag = kFlash8Tag, .visible = false},
        {.picture = "y1p8_wa_5.png", .at = {575, 620}, .z = 7, .tag = kWa5Tag},
    });
    // The three hints start 0.9 s apart, at 24 s, 24.9 s and 25.8 s, and share one period, so they
    // keep following one another in that order.
    smallWarningScale(kWa5Tag, 24.9s, 1.3f);
    addRow({.picture = "y1p8_wa_1.png", .at = {353, 40}, .z = 10, .tag = kWa1Tag});
    smallWarningScale(kWa1Tag, 24s, 1.3f);
    addRow({.picture = "y1p8_yun.png", .at = {860, 668}, .z = 9, .tag = kCloudTag});
    smallWarningScale(kCloudTag, 25.8s, 1.3f);
    addText("p8.png", {420, 677});
    addWords({
        {.picture = "y1pub_xiaomimi.png", .at = {435, 666}, .tag = 51, .pulseAt = 18s},
        {.picture = "y1pub_xiaomimi.png", .at = {113, 634}, .tag = 52, .pulseAt = 23.5s},
    });

    after(0.5s, [this] { playVoice(); });
    after(14s, [this] { playVoice1(); });
    after(1s, [this] { playAudio2(); });
    after(2.1s, [this] { playAudio1(); });
    // nextAction rests 5 s before its first pulse, so the arrow first moves at 27 s.
    goNextWarning(22s);
    return true;
}

void YStoy_eight::neloLookAtJing() {
    playAudio3();
    if (neloSprite) neloSprite->runAction(hide());
    if (Node* mirror = getChildByTag(kMirrorNeloTag)) mirror->runAction(show());
    // Follows the swap above by 0.1 s; the star starts at the same moment and is fully seen 0.5 s
    // after the call.
    if (Node* second = getChildByTag(kSecondNeloTag)) second->runAction(sequence(delay(0.1s), show()));
    if (Node* star = getChildByTag(kStarTag)) star->runAction(sequence(delay(0.1s), fadeIn(0.4s)));
}

ScreenLayer::Rule YStoy_eight::waRule(int tag, bool* gate, int companion, void (YStoy_eight::*reopen)()) {
    return {Target::tag(tag), gate, nullptr, [this, tag, companion, reopen] {
                playSound("p8-wa.mp3");
                if (Node* picture = getChildByTag(tag)) {
                    // Ends the endless pulse of smallWarningScale too, so a tapped picture gives
                    // no more hints; the new sequence ends at scale 1, whatever size the stopped
                    // pulse had reached.
                    picture->stopAllActions();
                    picture->runAction(sequence(scaleTo(0.25s, 1.1f), scaleTo(0.15s, 1.0f)));
                }
                // The companion is seen from 0.25 s to 0.75 s after the tap, and reopen runs as
                // the last step of its sequence, so the companion has to be on the page for reopen
                // to be called.
                if (Node* flash = getChildByTag(companion))
                    flash->runAction(sequence({delay(0.25s), show(), delay(0.5s), hide(),
                                               callFunc([this, reopen] { (this->*reopen)(); })}));
            }};
}

bool YStoy_eight::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch),
             {
                 waRule(kWa1Tag, &wa6Touch, kFlash6Tag, &YStoy_eight::openWa6Touch),
                 waRule(kCloudTag, &wa7Touch, kFlash7Tag, &YStoy_eight::openWa7Touch),
                 waRule(kWa5Tag, &wa8Touch, kFlash8Tag, &YStoy_eight::openWa8Touch),
                 backArrowRule(),
                 nextArrowRule(),
                 wordRule(Target::tag(51), &wordTouch1, 1.07f, "xiaomimi.mp3", [this] { openWordTouch1(); }),
                 wordRule(Target::tag(52), &wordTouch2, 1.1f, "xiaomimi.mp3", [this] { openWordTouch2(); }),
             });
    return true;
}
