/*
 * Sets up a page of small toys, each with its own flag: the touch rules start a toy's action, and
 * the last callback of that action reopens the flag. The toys can therefore run at the same time
 * without blocking one another. Reminder pulses run on the same sprites, so the handlers stop a
 * sprite's actions before starting the toy. The mouse is the exception at the start, as its flag
 * stays closed until it has faded in.
 */
#include "YStoy_three.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy3Images.plist";
}

bool YStoy_three::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    // The mouse begins closed because it is still transparent; the 8 s timer below opens it.
    riseTouch = false;
    nutTouch = dengTouch = cheeseTouch = true;
    wordTouch1 = wordTouch2 = wordTouch3 = true;
    loadAtlas(kAtlas);

    addRow({.picture = "y1p3bg.jpg", .from = From::File, .z = 2, .fill = Fill::Window});
    addRow({.picture = "y1p3cheese1.png", .at = {507, 70}, .z = 5, .tag = kCheese1Tag});
    smallWarningScale(kCheese1Tag, 10.3s, 1.2f);
    // Each nut is two pictures at one spot, with nut1 two z steps above nut2: tags 20 and 23, 21
    // and 24, 22 and 25. Hiding the upper one uncovers the lower, which nutClickAction depends on.
    addRows({
        {.picture = "y1p3cheese2.png", .at = {507, 70}, .z = 5, .tag = kCheese2Tag, .visible = false},
        {.picture = "y1p3nut1.png", .at = {450, 63}, .z = 20, .tag = 20},
        {.picture = "y1p3nut2.png", .at = {450, 63}, .z = 18, .tag = 23},
        {.picture = "y1p3nut1.png", .at = {416, 75}, .z = 18, .tag = 21, .rotation = -40},
        {.picture = "y1p3nut2.png", .at = {416, 75}, .z = 16, .tag = 24, .rotation = -40},
        {.picture = "y1p3nut1.png", .at = {450, 103}, .z = 16, .tag = 22, .rotation = 5},
        {.picture = "y1p3nut2.png", .at = {450, 103}, .z = 14, .tag = 25, .rotation = 5},
    });
    smallWarningScale(kFirstNutTag, 9.4s, 1.2f);
    addRow({.picture = "y1p3deng.png", .at = {140, 543}, .z = 5, .tag = kLampTag});
    smallWarningScale(kLampTag, 8.5s, 1.05f);
    Sprite* figure = addRow({.picture = "y1p3pao.png", .at = {95, 85}, .z = 5, .tag = kFigureTag});
    // The call waits one second and then passes the figure itself to runRiseJump, so the jump
    // needs no lookup by tag.
    figure->runAction(sequence(delay(1s), callFuncN([this](Node* n) { runRiseJump(n); })));
    mouseSprite =
        addRow({.picture = "y1p3m0001.png", .at = {799, 258}, .z = 5, .tag = kMouseTag, .opacity = 0});
    // The wait of 7 s and the fade of 1 s end at 8 s, the moment openRiseTouch is due. Change
    // these times together.
    mouseSprite->runAction(sequence(delay(7s), fadeIn(1s)));
    smallWarningScale(kMouseTag, 8s, 1.03f);
    initWord();

    after(8s, [this] { openRiseTouch(); });
    after(0.5s, [this] { playVioce(); });
    goNextWarning(6s);
    return true;
}

void YStoy_three::initWord() {
    addText("p3.png", {987, 550}, 50, Node::kNoTag);
    addWords({
        {.picture = "y1pub_yuebing.png", .at = {937, 567}, .pulseAt = 3s, .z = 55, .keep = &word1Sprite},
        {.picture = "y1pub_gaoxing.png", .at = {856, 532}, .pulseAt = 5.2s, .z = 55, .keep = &word2Sprite},
        {.picture = "y1pub_xiao.png",
         .at = {948, 530},
         .pulseAt = 7s,
         .pulse = 1.3f,
         .z = 55,
         .keep = &word3Sprite},
    });
}

void YStoy_three::runRiseJump(Node* figure) {
    // Both targets are absolute: the second jump starts at (148, 150), where the first one lands,
    // and ends at (238, 242) after 0.8 s in all.
    figure->runAction(sequence(jumpTo(0.4s, {148, 150}, 130, 1), jumpTo(0.4s, {238, 242}, 100, 1)));
}

bool YStoy_three::onTouchBegan(const Touch& touch) {
    // Cheese and nuts are hit through fixed rectangles rather than their sprites, which hide and
    // swap during play. The nuts' area spans x 383 to 475 and the cheese's starts at 475, so
    // moving either picture means moving its rectangle too.
    runRules(touchPoint(touch), {
                                    wordRule(Target::node(word1Sprite), &wordTouch1, 1.07f, "yuebing.mp3",
                                             [this] { openWord1Touch(); }),
                                    wordRule(Target::node(word2Sprite), &wordTouch2, 1.07f, "gaoxing.mp3",
                                             [this] { openWord2Touch(); }),
                                    wordRule(Target::node(word3Sprite), &wordTouch3, 1.07f,
                                             "mooncake-xiao.mp3", [this] { openWord3Touch(); }),
                                    {Target::node(mouseSprite), &riseTouch, nullptr,
                                     [this] {
                                         mouseSprite->stopAllActions();
                                         playRiseAction();
                                     }},
                                    {Target::rect(475, 42, 61, 53), &cheeseTouch, nullptr,
                                     [this] {
                                         if (Node* cheese = getChildByTag(kCheese1Tag))
                                             cheese->stopAllActions();
                                         cheeseAction();
                                     }},
                                    {Target::tag(kLampTag), &dengTouch, nullptr,
                                     [this] {
                                         getChildByTag(kLampTag)->stopAllActions();
                                         dengAction();
                                     }},
                                    {Target::rect(383, 34, 92, 94), &nutTouch, nullptr,
                                     [this] {
                                         // Only the first nut was given a reminder pulse, so it is
                                         // the only one to stop.
                                         if (Node* nut = getChildByTag(kFirstNutTag)) nut->stopAllActions();
                                         nutClickAction();
                                     }},
                                    backArrowRule(),
                                    nextArrowRule(),
                                });
    return true;
}

void YStoy_three::playRiseAction() {
    // The frames run up to 9 and back to 5, so the mouse stays in frame 5 rather than the one it
    // started with. Thirteen frames of 0.12 s reopen it after 1.56 s.
    const auto names = Animation::frameNames("y1p3m%04d.png", {1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 7, 6, 5});
    mouseSprite->runAction(sequence(animate(Animation::createWithFrameNames(names, 0.12s)),
                                    callFunc([this] { openRiseTouch(); })));
    playAudio1();
}

void YStoy_three::cheeseAction() {
    Node* first = getChildByTag(kCheese1Tag);
    Node* second = getChildByTag(kCheese2Tag);
    // Both pictures are needed, as the swap hides one while showing the other and the reopening
    // hangs on the second.
    if (!first || !second) return;
    first->setVisible(false);
    second->setVisible(true);
    // Two actions run in parallel on the second picture: it shows for 0.15 s, is gone until 0.45 s
    // and then returns together with the first, when the cheese can be touched again.
    second->runAction(sequence(delay(0.15s), hide()));
    second->runAction(sequence(delay(0.45s), show(), callFunc([this] { openCheeseTouch(); })));
    first->runAction(sequence(delay(0.45s), show()));
    playAudio3();
}

void YStoy_three::dengAction() {
    Node* lamp = getChildByTag(kLampTag);
    // The anchor moves to the top edge so that the lamp swings from where it hangs instead of
    // around its middle. An anchor change shifts the picture, so the position is set anew with it.
    // Later touches set the same values and do not move it further.
    lamp->setAnchorPoint({0.4f, 1});
    lamp->setPosition(129, 678);
    auto swing = [](float degrees) { return ease(Ease::SineInOut, rotateTo(1.5s, degrees)); };
    // The angles are absolute and shrink from 10 to 2 degrees, like a swing dying down. Four
    // swings of 1.5 s and three short rests reopen the lamp after 6.06 s.
    lamp->runAction(sequence({swing(-10), delay(0.02s), swing(7), delay(0.02s), swing(-5), delay(0.02s),
                              swing(2), callFunc([this] { openDengTouch(); })}));
    playAudio2();
}

void YStoy_three::nutClickAction() {
    // The nuts vanish one after another and all come back after 1 s.
    struct Vanish {
        int tag;
        Seconds at;
    };
    // The order takes the upper and then the lower picture of each nut, 0.15 s apart. The times
    // must stay below 1 s, because the hide and the later show are separate actions and a hide
    // after the show would leave that nut gone.
    constexpr Vanish kOrder[] = {{20, 0s}, {23, 0.15s}, {21, 0.3s}, {24, 0.45s}, {22, 0.6s}, {25, 0.75s}};
    for (const auto& v : kOrder) {
        Node* nut = getChildByTag(v.tag);
        if (!nut) continue;
        if (v.at == 0s)
            nut->setVisible(false);
        else
            nut->runAction(sequence(delay(v.at), hide()));
        // The flag is reopened by the last entry alone, so tag 25 must stay in the list for the
        // nuts to be touchable again.
        if (v.tag == 25)
            nut->runAction(sequence(delay(1s), show(), callFunc([this] { openNutTouch(); })));
        else
            nut->runAction(sequence(delay(1s), show()));
    }
    // Three sounds 0.2 s apart accompany the vanishing, one for each nut.
    after({0s, 0.2s, 0.4s}, [this] { playAudio3(); });
}
