/*
 * Runs one cycle as a chain of callbacks: the mist fades, eyuAction moves the animal, qiAction
 * shows the breath and waterAction brings the mist back and reopens clickOpen. A touch enters at
 * the fade, the 14 s timer directly at eyuAction. Each link starts the next, so a link that is
 * dropped also keeps the mist closed to touch.
 */
#include "YStoy_thirteen.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
Ptr<Animation> framesOf(const char* pattern, std::initializer_list<int> numbers, Seconds each) {
    return Animation::createWithFrameNames(Animation::frameNames(pattern, numbers), each);
}
}  // namespace

bool YStoy_thirteen::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    clickOpen = true;
    loadAtlas("stoy13Images.plist");

    const auto made = addRows({
        {.picture = "y1p13_bj.jpg", .from = From::File, .z = 2, .fill = Fill::Window},
        {.picture = "y1p13_qi_1.png",
         .at = {859, 390},
         .z = 3,
         .tag = kBreathTag,
         .visible = false,
         .keep = &breath},
        {.picture = "y1p13_shuiwu_1.png",
         .at = {880, 395},
         .z = 40,
         .tag = kMistTag,
         .scale = 1.2f,
         .keep = &mist},
        {.picture = "y1p13_eryu_1.png", .at = {691, 417}, .z = 3, .keep = &animal},
    });
    // A timer of the layer, not an action: it runs even while a touch's cycle is under way.
    scheduleOnce(&YStoy_thirteen::eyuAction, kTimedBreathAt);
    Sprite* body = addRow({.picture = "y1p13_eryu.png", .at = {899, 412}, .z = 3});
    // Stretched like the background, each axis on its own.
    stretchLike(body, made[0]);
    addText("p13.png", {612, 680});
    playGroudMusc(kMusicCode);
    after(0.5s, [this] { playVoice(); });
    goNextWarning(15s);
    return true;
}

void YStoy_thirteen::eyuAction() {
    if (!animal) return;
    // Three frames of 0.13 s delay the breath by 0.39 s, and the last frame is the resting picture
    // again.
    animal->runAction(
        sequence(animate(framesOf("y1p13_eryu_%d.png", {1, 2, 1}, 0.13s)), callFunc([this] { qiAction(); })));
}

void YStoy_thirteen::qiAction() {
    // Called at the end of the animal's animation, which may come while the page is leaving.
    playSound("p13-huxi.mp3");
    if (breath) {
        breath->runAction(show());
        // The fade of the previous round left the cloud at opacity 0, so it must be made opaque
        // before it plays again. Its 0.8 s of frames and the 1 s fade run side by side.
        breath->setOpacity(255);
        breath->runAction(animate(framesOf("y1p13_qi_%d.png", {1, 2, 3, 4, 5, 6, 7, 8}, 0.1s)));
        breath->runAction(fadeOut(1s));
    }
    after(0.4s, [this] { waterAction(); });
}

void YStoy_thirteen::waterAction() {
    if (!mist) return;
    // After a touch the mist is fully faded, so without this line its five frames would play
    // unseen.
    mist->setOpacity(255);
    mist->runAction(sequence(animate(framesOf("y1p13_shuiwu_%d.png", {1, 2, 3, 4, 5}, 0.15s)),
                             callFunc([this] { openClick(); })));
}

bool YStoy_thirteen::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch),
             {
                 {Target::node(mist), &clickOpen, nullptr,
                  [this] {
                      playSound("p8-mirror.mp3");
                      // From touch to reopening takes 1 s of fading, 0.39 s of animal, 0.4 s of
                      // waiting and 0.75 s of mist, about 2.54 s.
                      mist->runAction(sequence(fadeOut(1s), callFunc([this] { eyuAction(); })));
                  }},
                 backArrowRule(),
                 nextArrowRule(),
             });
    return true;
}
