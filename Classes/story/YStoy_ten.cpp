/*
 * Runs a page with two independent touch toys, a cat and a set of burgers, each behind its own
 * flag that its animation reopens when it ends. The cat, tongue, board and star are created unseen
 * and brought in by showCat at 28.5 s. catTouched can interrupt that appearance, so it first puts
 * the parts into their finished state and then lets sheAction play the lick and the sound.
 */
#include "YStoy_ten.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Random.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy10Images.plist";
// Entry i belongs to picture number i + 1 and tag kFirstBurgerTag + i, so the order here matters.
constexpr Point kBurgerAt[YStoy_ten::kBurgers] = {{53, 604}, {182, 686}, {120, 220}, {795, 282}, {790, 70}};
}  // namespace

bool YStoy_ten::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    catClickOpen = baoClickOpen = true;
    wordTouch1 = wordTouch2 = true;
    starAppearing_ = false;
    // The list is filled by push_back below, so it has to start empty for index 0 to mean the
    // first burger made.
    burgers.clear();
    loadAtlas(kAtlas);

    addRows({
        {.picture = "y1p10bg.jpg", .from = From::File, .z = 2, .fill = Fill::Window},
        {.picture = "y1p10cat.png", .at = {833, 533}, .z = 9, .tag = kCatTag, .opacity = 0},
        {.picture = "y1p10tongue1.png",
         .at = {854, 494.5f},
         .z = 10,
         .tag = kTongueTag,
         .opacity = 0,
         .keep = &tongue},
        {.picture = "y1p10ban.png", .at = {827.5f, 547.5f}, .z = 2, .tag = kBoardTag, .opacity = 0},
        {.picture = "y1p10star.png",
         .at = {828, 559},
         .z = 6,
         .tag = kStarTag,
         .rotation = -30,
         .visible = false},
    });
    for (int i = 0; i < kBurgers; ++i) {
        const std::string picture = "y1p10hb" + std::to_string(i + 1) + ".png";
        // Only burgers that were really made enter the list. If one is missing, the later ones
        // move up a place, so a list index is not a fixed offset from the first tag.
        if (Sprite* burger =
                addRow({.picture = picture.c_str(), .at = kBurgerAt[i], .z = 5, .tag = kFirstBurgerTag + i}))
            burgers.push_back(burger);
    }
    // Cat and tongue are separate sprites and get the same start and size, so that they pulse as
    // one.
    smallWarningScale(kCatTag, 29.5s, 1.1f);
    smallWarningScale(kTongueTag, 29.5s, 1.1f);
    // Tags 4 to 6 are the first three burgers; 7 and 8, the other two, follow one second later.
    for (int tag : {4, 5, 6}) smallWarningScale(tag, 30.5s, 1.3f);
    for (int tag : {7, 8}) smallWarningScale(tag, 31.5s, 1.3f);
    after(28.5s, [this] { showCat(); });
    addText("p10.png", {495, 498});
    addWords({
        {.picture = "y1pub_xiaomimi.png", .at = {480, 551}, .tag = 52, .pulseAt = 8.2s},
        {.picture = "y1pub_kaixin.png", .at = {717, 421}, .tag = 51, .pulseAt = 28.7s},
    });

    after(0.5s, [this] { playVoice(); });
    after(17s, [this] { playVoice1(); });
    goNextWarning(31s);
    return true;
}

void YStoy_ten::showCat() {
    for (Node* node : {getChildByTag(kCatTag), getChildByTag(kBoardTag), static_cast<Node*>(tongue)})
        if (node) node->runAction(fadeIn(1.3s));
    if (Node* star = getChildByTag(kStarTag)) {
        // The star was created tilted by -30 degrees, so turning it by 30 brings it upright. It
        // grows to 1.2 and settles at 1.0, finished 1.1 s after the start.
        star->runAction(
            sequence({delay(0.3s), show(), rotateBy(0.3s, 30), scaleTo(0.3s, 1.2f), scaleTo(0.2s, 1.0f)}));
        // Stays true after the appearance is over; catTouched then only sets values the star
        // already has.
        starAppearing_ = true;
    }
}

void YStoy_ten::catTouched() {
    // The cat and its tongue may be stopped halfway through a reminder pulse: back at scale 1.
    for (Node* node : {getChildByTag(kCatTag), static_cast<Node*>(tongue)}) {
        stopPulse(node);
        if (node) node->setOpacity(255);
    }
    if (Node* board = getChildByTag(kBoardTag)) {
        // Stopping the actions may cut a fade halfway, so full opacity has to be set by hand.
        board->stopAllActions();
        board->setOpacity(255);
    }
    if (Node* star = getChildByTag(kStarTag)) {
        star->stopAllActions();
        star->setOpacity(255);
        // A star stopped while it appears would stay hidden, tilted or enlarged: it takes the
        // state its appearance ends in.
        if (starAppearing_) {
            // Before showCat has run this branch is skipped and the star stays hidden, leaving its
            // entrance to showCat.
            star->setVisible(true);
            star->setRotation(0);
            star->setScale(1.0f);
        }
    }
    sheAction();
}

void YStoy_ten::sheAction() {
    if (tongue) {
        auto lick =
            Animation::createWithFrameNames(Animation::frameNames("y1p10tongue%d.png", {1, 2, 3, 1}), 0.12s);
        // Four frames of 0.12 s reopen the cat after 0.48 s. The list ends on frame 1, the picture
        // the tongue was created with.
        tongue->runAction(sequence(animate(lick), callFunc([this] { openCatClick(); })));
    }
    playAudio1();
}

void YStoy_ten::playAudio1() {
    playSound(eng::random().arc4random() % 2 == 1 ? "p10-cat1.mp3" : "p10-cat.mp3");
}

ScreenLayer::Rule YStoy_ten::burgerRule(size_t i) {
    // An index past the end gives a null target. The handler uses the burger without a check, so
    // it relies on that target not being hit.
    Sprite* burger = i < burgers.size() ? burgers[i] : nullptr;
    return {Target::node(burger), &baoClickOpen, nullptr, [this, burger] {
                // Running actions are stopped first so that a reminder pulse does not fight the
                // bounce. The scales are absolute, so the burger ends at 1.0 from whatever size it
                // had; two bounces of 0.48 s reopen the gate after 0.96 s.
                burger->stopAllActions();
                burger->runAction(sequence(repeat(sequence(scaleTo(0.3s, 1.25f), scaleTo(0.18s, 1.0f)), 2),
                                           callFunc([this] { openBaoClick(); })));
                playAudio2();
            }};
}

bool YStoy_ten::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch),
             {
                 {Target::tag(kCatTag), &catClickOpen, nullptr, [this] { catTouched(); }},
                 // One gate for all five: the first burger hit in list order closes it.
                 burgerRule(0),
                 burgerRule(1),
                 burgerRule(2),
                 burgerRule(3),
                 burgerRule(4),
                 backArrowRule(),
                 nextArrowRule(),
                 wordRule(Target::tag(51), &wordTouch1, 1.07f, "kaixin.mp3", [this] { openWordTouch1(); }),
                 wordRule(Target::tag(52), &wordTouch2, 1.1f, "xiaomimi.mp3", [this] { openWordTouch2(); }),
             });
    return true;
}
