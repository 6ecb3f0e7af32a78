/*
 * Plays the page from timers laid down in init(): the cakes are built hidden and revealed piece by
 * piece by showCake(), and Nelo starts moving in neloAction(). From then on his animation loops
 * until a touch replaces it, and a gate that reopens by timer limits how often that happens. The
 * cakes need no gate, since their touch rule asks whether the cake is visible yet.
 */
#include "YStoy_seven.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/widgets/Waves.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy7Images.plist";
constexpr const char* kNeloFrames = "y1p7pirou%04d.png";
constexpr Seconds kNeloFrame = 0.25s;

Ptr<Animation> neloFrames(int first, int last) {
    return Animation::createWithFrameNames(Animation::frameNames(kNeloFrames, first, last), kNeloFrame);
}

// `first`, then `loop` without end.
Ptr<Action> thenLoop(const Ptr<Animation>& first, const Ptr<Animation>& loop) {
    // The endless loop has to come last, as a step after it would never be reached. It ends only
    // when the sprite's actions are stopped.
    return sequence(animate(first), repeat(animate(loop), Node::kRepeatForever));
}
}  // namespace

bool YStoy_seven::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    neloClickOpen = false;
    altFace = false;
    wordTouch1 = wordTouch2 = wordTouch3 = wordTouch4 = wordTouch5 = true;
    loadAtlas(kAtlas);

    // The pieces share z 5, and showCake(), cakeRule() and the touch rules find them by the tags
    // given here.
    addRows({
        {.picture = "y1p7bg.png", .from = From::File, .z = 2, .fill = Fill::Window},
        // Right, middle and left: two stand pieces each, and the cake over them.
        {.picture = "y1p7ban1_1.png", .at = {795, 519}, .z = 5, .tag = 1, .visible = false},
        {.picture = "y1p7ban2_1.png", .at = {523, 545}, .z = 5, .tag = 2, .visible = false},
        {.picture = "y1p7ban3_1.png", .at = {231, 519}, .z = 5, .tag = 3, .visible = false},
        {.picture = "y1p7ban1_2.png", .at = {795, 519}, .z = 5, .tag = 4, .visible = false},
        {.picture = "y1p7ban2_2.png", .at = {523, 545}, .z = 5, .tag = 5, .visible = false},
        {.picture = "y1p7ban3_2.png", .at = {231, 519}, .z = 5, .tag = 6, .visible = false},
        {.picture = "y1p7cake1.png", .at = {803, 497}, .z = 5, .tag = 7, .visible = false},
        {.picture = "y1p7cake2.png", .at = {528, 566}, .z = 5, .tag = 8, .visible = false},
        {.picture = "y1p7cake3.png", .at = {229, 510}, .z = 5, .tag = 9, .visible = false},
        {.picture = "y1p7bob.png", .at = {192, 68}, .z = 5},
    });
    addText("p7.png", {502, 678});
    addWords({
        {.picture = "y1pub_nelo.png", .at = {479, 732}, .tag = 51, .pulseAt = 4.7s},
        {.picture = "y1pub_yuebing.png", .at = {206.5f, 697}, .tag = 52, .pulseAt = 11.2s},
        {.picture = "y1pub_yuebing.png", .at = {107.5f, 633}, .tag = 53, .pulseAt = 23s},
        {.picture = "y1pub_yuebing.png", .at = {393, 633}, .tag = 54, .pulseAt = 26s},
        {.picture = "y1pub_yuebing.png", .at = {823, 633}, .tag = 55, .pulseAt = 30.5s},
    });
    // This 1 s adds to the times inside showCake(): the left cake's first piece, at 22 s there,
    // appears 23 s into the page, together with the pulse of word 53.
    after(1s, [this] { showCake(); });
    addRow({.picture = "y1p7pirou0001.png", .at = {561, 228}, .z = 5, .tag = kNeloTag, .keep = &neloSprite});
    playGroudMusc(kMusicCode);

    // Two resting loops, frames 1-4 and 7-10, and the short lead-ins that showNeloFace() plays
    // before them: frame 11 before the first loop, frames 5-6 before the second.
    neloLoop1 = neloFrames(1, 4);
    neloLoop2 = neloFrames(7, 10);
    neloFace2 = neloFrames(5, 6);
    neloFace1 = neloFrames(11, 11);

    after(0.5s, [this] { playVoice(); });
    after(13s, [this] { playVoice1(); });
    after(18.5s, [this] { neloAction(); });
    goNextWarning(26s);
    return true;
}

void YStoy_seven::showCake() {
    // Left cake first, then the middle one, then the right one: two stand pieces, then the cake.
    struct Appear {
        int tag;
        Seconds at;
    };
    // Within a group the second piece follows after 0.27 s and the cake 0.18 s later. The tags of
    // a group differ by 3, for example 3, 6 and 9 on the left.
    constexpr Appear kOrder[] = {{3, 22s},    {6, 22.27s}, {9, 22.45s}, {2, 25s},   {5, 25.27s},
                                 {8, 25.45s}, {1, 29s},    {4, 29.27s}, {7, 29.45s}};
    for (const auto& a : kOrder)
        if (Node* piece = getChildByTag(a.tag)) piece->runAction(sequence(delay(a.at), show()));
    // Each sound falls between its second stand piece and its cake, here between 22.27 s and 22.45
    // s.
    after(22.3s, [this] { playEffec1(); });
    after(25.3s, [this] { playEffec2(); });
    after(29.3s, [this] { playEffec3(); });
}

void YStoy_seven::neloAction() {
    if (!neloSprite) return;
    // The ten frames take 2.5 s and then the last four repeat.
    neloSprite->runAction(thenLoop(neloFrames(1, 10), neloLoop2));
    // Touches are accepted from here on, 20.5 s into the page, while the lead-in is still in its
    // last half second.
    after(2s, [this] { openNeloClick(); });
}

void YStoy_seven::showNeloFace() {
    if (!neloSprite) return;
    // The running loop has no end of its own, so it must be stopped or two animations would fight
    // over the sprite's picture.
    neloSprite->stopAllActions();
    // The intro leaves Nelo in neloLoop2, so the first touch goes to neloLoop1 and later touches
    // alternate.
    if (!altFace) {
        neloSprite->runAction(thenLoop(neloFace1, neloLoop1));
        altFace = true;
    } else {
        neloSprite->runAction(thenLoop(neloFace2, neloLoop2));
        altFace = false;
    }
    // The touch has closed the gate, so further touches do nothing for 1 s.
    after(1s, [this] { openNeloClick(); });
}

ScreenLayer::Rule YStoy_seven::cakeRule(int tag) {
    // The lambdas run after this method has returned, so they hold tag by value.
    return {Target::tag(tag), nullptr,
            [this, tag] {
                Node* cake = getChildByTag(tag);
                // The cakes are on the page from the start, only hidden, so without this an unseen
                // cake could be touched and play its sound.
                return cake && cake->isVisible();
            },
            [this, tag] {
                // No null check is needed here, because the condition above has just found the
                // cake.
                getChildByTag(tag)->runAction(waves(0.5s, {10, 10}, 2, 3, true, true));
                playSound("p7-doudong.mp3");
            }};
}

bool YStoy_seven::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch),
             {
                 {Target::node(neloSprite), &neloClickOpen, nullptr, [this] { showNeloFace(); }},
                 backArrowRule(),
                 nextArrowRule(),
                 wordRule(Target::tag(51), &wordTouch1, 1.07f, "nelo.mp3", [this] { openWordTouch1(); }),
                 wordRule(Target::tag(52), &wordTouch2, 1.1f, "yuebing.mp3", [this] { openWordTouch2(); }),
                 wordRule(Target::tag(53), &wordTouch3, 1.13f, "yuebing.mp3", [this] { openWordTouch3(); }),
                 wordRule(Target::tag(54), &wordTouch4, 1.13f, "yuebing.mp3", [this] { openWordTouch4(); }),
                 wordRule(Target::tag(55), &wordTouch5, 1.13f, "yuebing.mp3", [this] { openWordTouch5(); }),
                 cakeRule(7),
                 cakeRule(8),
                 cakeRule(9),
             });
    return true;
}
