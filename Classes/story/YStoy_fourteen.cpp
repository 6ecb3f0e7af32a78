/*
 * Builds the page hidden and lets two clocks reveal it: one-shot timers set in init() start the
 * voices and the laugh, while update() counts frame time for the two fade-ins and then for the
 * turns. The lower fade-in switches the turns on, so no character animates before both groups have
 * begun to appear. Touches reach only the two arrows.
 */
#include "YStoy_fourteen.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"

using namespace eng;
using namespace std::chrono_literals;

bool YStoy_fourteen::init() {
    if (!TzStoyBaseScene::init()) return false;
    upperPending = lowerPending = true;
    upperTime.reset();
    lowerTime.reset();
    turnsRunning = false;
    turnTime.reset();
    setTouchEnabled(true);
    loadAtlas("stoy14Images.plist");

    // The two panels and three characters start at opacity 0 because update() brings them in with
    // fadeIn. The characters are kept as pointers for takeTurn(), the panels are found by tag.
    addRows({
        {.picture = "y1p14bg.png", .from = From::File, .z = 2, .fill = Fill::Window},
        {.picture = "y1p14bg3.png",
         .from = From::File,
         .at = {232, 186},
         .z = 3,
         .tag = kLowerPanelTag,
         .opacity = 0},
        {.picture = "y1p14bg2.png",
         .from = From::File,
         .at = {232, 446},
         .z = 3,
         .tag = kUpperPanelTag,
         .opacity = 0},
        {.picture = "y1p14cayman1.png", .at = {201, 465}, .z = 4, .opacity = 0, .keep = &cayman},
        {.picture = "y1p14lion1_1.png", .at = {308, 446}, .z = 4, .opacity = 0, .keep = &lion1},
        {.picture = "y1p14lion2_1.png", .at = {156, 138}, .z = 4, .opacity = 0, .keep = &lion2},
        {.picture = "p14.png", .at = {314, 660}, .z = 50, .tag = kTextTag},
        {.picture = "y1p14haha.png",
         .at = {669, 708},
         .z = 49,
         .tag = kLaughTag,
         .scale = 0.4f,
         .opacity = 0},
        {.picture = "y1p14eyu1.png", .at = {715, 321}, .z = 49, .tag = kLaughingTag},
    });
    caymanAnimation = Animation::createWithFrameNames({"y1p14cayman1.png", "y1p14cayman2.png"}, 0.3s);
    lion1Animation = Animation::createWithFrameNames({"y1p14lion1_1.png", "y1p14lion1_2.png"}, 0.6s);
    lion2Animation = Animation::createWithFrameNames({"y1p14lion2_1.png", "y1p14lion2_2.png"}, 0.6s);
    turn = 0;
    scheduleUpdate();
    after(0.5s, [this] { playVoice(); });
    after(13s, [this] { playVoice1(); });
    after(10s, [this] { theAction(); });
    goNextWarning(15s);
    return true;
}

void YStoy_fourteen::theAction() {
    // The picture grows from the 0.4 scale set in init() to 0.9 while it fades in. The animal's
    // six frames of 0.5 s last 3 s, twice as long.
    if (Node* laugh = getChildByTag(kLaughTag)) laugh->runAction(spawn(fadeIn(1.5s), scaleTo(1.5s, 0.9f)));
    if (Node* animal = getChildByTag(kLaughingTag))
        animal->runAction(animate(Animation::createWithFrameNames(
            Animation::frameNames("y1p14eyu%d.png", {1, 2, 1, 2, 1, 2}), 0.5s)));
    playSound("p14-haha.mp3");
}

void YStoy_fourteen::update(Seconds step) {
    if (upperPending && upperTime.advance(step, kUpperAt)) {
        // The casts give the braced list one element type, Node*, without which the loop would not
        // compile.
        for (Node* node :
             {getChildByTag(kUpperPanelTag), static_cast<Node*>(lion1), static_cast<Node*>(cayman)})
            if (node) node->runAction(fadeIn(1.5s));
        upperPending = false;
        upperTime.reset();
    }
    if (lowerPending && lowerTime.advance(step, kLowerAt)) {
        for (Node* node : {getChildByTag(kLowerPanelTag), static_cast<Node*>(lion2)})
            if (node) node->runAction(fadeIn(1.5s));
        // Clearing the flag makes the fade a one-time event, and the same step starts the turn
        // clock, so the first turn comes about 17 s into the page.
        lowerPending = false;
        lowerTime.reset();
        turnsRunning = true;
    }
    // Counted from the frame the lower group began to fade in.
    if (turnsRunning && turnTime.advance(step, kTurnEvery)) {
        takeTurn();
        turnTime.reset();
    }
}

void YStoy_fourteen::takeTurn() {
    // The order is first lion, cayman, second lion. The longest turn is 2 x 2 frames x 0.6 s = 2.4
    // s, so it ends within the 4 s interval.
    switch (turn) {
        case 0:
            if (lion1) lion1->runAction(repeat(animate(lion1Animation), 2));
            playSound("p14-nelo1.mp3");
            turn = 1;
            break;
        case 1:
            if (cayman) cayman->runAction(repeat(animate(caymanAnimation), 3));
            turn = 2;
            break;
        default:
            if (lion2) lion2->runAction(repeat(animate(lion2Animation), 2));
            playSound("p14-nelo2.mp3");
            turn = 0;
            break;
    }
}

bool YStoy_fourteen::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch), {backArrowRule(), nextArrowRule()});
    return true;
}
