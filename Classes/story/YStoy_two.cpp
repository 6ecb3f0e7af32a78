/*
 * Lays out a page whose opening scene plays on its own clock and whose sweets and page arrows
 * answer touches. The sprites are built first, then delayed actions are hung on them and on the
 * layer, all counted from the same moment, so flash, house, person and sounds keep step without
 * calling each other. A touch goes through the rule table to sparkle, which finds its sweet by tag
 * and so serves both.
 */
#include "YStoy_two.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/widgets/ParticleSystem.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy2Images.plist";
}

bool YStoy_two::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);

    addRow({.picture = "y1p2bg.jpg", .from = From::File, .z = 2, .fill = Fill::Window});
    loadAtlas(kAtlas);
    addRow({.picture = "y1p2home3.png", .at = {766, 263}, .z = 3});
    houseSprite = addRow({.picture = "y1p2home1.png", .at = {766, 263}, .z = 3});
    person = addRow({.picture = "y1p2ren1.png", .at = {543, 341}, .z = 3});
    flashSprite =
        addRow({.picture = "y1p2home0.png", .at = {766, 263}, .z = 12, .tag = kFlashTag, .visible = false});
    addRows({
        {.picture = "y1p2sugar1.png", .at = {283, 720}, .z = 10, .tag = kSweet1Tag},
        {.picture = "y1p2sugar2.png", .at = {346, 677}, .z = 11, .tag = kSweet2Tag},
    });
    addText("p2.png", {724, 710}, 13, Node::kNoTag);

    // The flash shows from 1 s to 2 s, and the house animation below waits 2 s so that it starts
    // as the flash goes: change the delays together.
    flashSprite->runAction(sequence(delay(1s), show(), delay(1s), hide()));
    smallWarningScale(kSweet1Tag, 8.5s, 1.4f);
    smallWarningScale(kSweet2Tag, 9.5s, 1.4f);
    houseAnimation = Animation::createWithFrameNames(Animation::frameNames("y1p2home%d.png", 1, 4), 0.2s);
    houseSprite->runAction(sequence(delay(2s), animate(houseAnimation)));
    playGroudMusc(777);
    after(1s, [this] { postAction(); });
    after(2.5s, [this] { playVoice(); });
    after(1.3s, [this] { playDoor(); });
    after(2.3s, [this] { playRing(); });
    after(2.7s, [this] { playMouse(); });
    goNextWarning(5s);
    return true;
}

void YStoy_two::postAction() {
    personAnimation = Animation::createWithFrameNames(Animation::frameNames("y1p2ren%d.png", 1, 3), 0.8s);
    person->runAction(animate(personAnimation));
}

void YStoy_two::sparkle(int sweetTag) {
    Node* sweet = getChildByTag(sweetTag);
    if (!sweet) return;
    auto emitter = ParticleSystem::create("sugar.plist");
    emitter->setPosition(sweet->position());
    emitter->setDuration(1.5s);
    // A finished sparkle leaves the page, so repeated touches do not pile up emitters.
    emitter->setAutoRemoveOnFinish(true);
    addChild(emitter, kSparkleZ);
    // The sweet starts shrinking at 0.4 + 1.1 = 1.5 s, when the emitter's duration ends, and is
    // back at scale 1 after 1.9 s.
    sweet->runAction(sequence(scaleTo(0.4s, 1.2f), delay(1.1s), scaleTo(0.4s, 1.0f)));
    playSound("p2-candy.mp3");
}

// The sweets have no gate, so each touch on one starts a new sparkle, and a point inside both
// boxes sets off both.
bool YStoy_two::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch),
             {
                 backArrowRule(),
                 nextArrowRule(),
                 {Target::tag(kSweet1Tag), nullptr, nullptr, [this] { sparkle(kSweet1Tag); }},
                 {Target::tag(kSweet2Tag), nullptr, nullptr, [this] { sparkle(kSweet2Tag); }},
             });
    return true;
}
