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
        {.picture = "p7.png", .at = {502, 678}, .z = 50, .tag = kTextTag},
        {.picture = "y1pub_nelo.png", .from = From::File, .at = {479, 732}, .z = 51, .tag = 51},
        {.picture = "y1pub_yuebing.png", .from = From::File, .at = {206.5f, 697}, .z = 52, .tag = 52},
        {.picture = "y1pub_yuebing.png", .from = From::File, .at = {107.5f, 633}, .z = 53, .tag = 53},
        {.picture = "y1pub_yuebing.png", .from = From::File, .at = {393, 633}, .z = 54, .tag = 54},
        {.picture = "y1pub_yuebing.png", .from = From::File, .at = {823, 633}, .z = 55, .tag = 55},
    });
    wordScale(getChildByTag(51), 4.7s, 1.2f);
    wordScale(getChildByTag(52), 11.2s, 1.2f);
    wordScale(getChildByTag(53), 23s, 1.2f);
    wordScale(getChildByTag(54), 26s, 1.2f);
    wordScale(getChildByTag(55), 30.5s, 1.2f);
    after(1s, [this] { showCake(); });
    addRow({.picture = "y1p7pirou0001.png", .at = {561, 228}, .z = 5, .tag = kNeloTag, .keep = &neloSprite});
    playGroudMusc(kMusicCode);

    neloLoop1 = neloFrames(1, 4);
    neloLoop2 = neloFrames(7, 10);
    neloFace2 = neloFrames(5, 6);
    neloFace1 = neloFrames(11, 11);

    runAction(
        sequence({delay(0.5s), callFunc([this] { playVoice(); }), delay(12.5s),
                  callFunc([this] { playVoice1(); }), delay(5.5s), callFunc([this] { neloAction(); })}));
    goNextWarning(26s);
    return true;
}

void YStoy_seven::playVoice() {
    audio().stopAllEffects();
    pageEffect("p7-1.mp3");
}

void YStoy_seven::playVoice1() {
    pageEffect("p7-2.mp3");
}

void YStoy_seven::showCake() {
    // Left cake first, then the middle one, then the right one: two stand pieces, then the cake.
    struct Appear {
        int tag;
        Seconds at;
    };
    constexpr Appear kOrder[] = {{3, 22s},    {6, 22.27s}, {9, 22.45s}, {2, 25s},   {5, 25.27s},
                                 {8, 25.45s}, {1, 29s},    {4, 29.27s}, {7, 29.45s}};
    for (const auto& a : kOrder)
        if (Node* piece = getChildByTag(a.tag)) piece->runAction(sequence(delay(a.at), show()));
    runAction(sequence({delay(22.3s), callFunc([this] { playEffec1(); }), delay(3s),
                        callFunc([this] { playEffec2(); }), delay(4s), callFunc([this] { playEffec3(); })}));
}

void YStoy_seven::playEffec1() {
    pageEffect("p7-cake1.mp3");
}
void YStoy_seven::playEffec2() {
    pageEffect("p7-cake2.mp3");
}
void YStoy_seven::playEffec3() {
    pageEffect("p7-cake3.mp3");
}

void YStoy_seven::neloAction() {
    if (!neloSprite) return;
    neloSprite->runAction(thenLoop(neloFrames(1, 10), neloLoop2));
    after(2s, [this] { openNeloClick(); });
}

void YStoy_seven::showNeloFace() {
    if (!neloSprite) return;
    neloSprite->stopAllActions();
    if (!altFace) {
        neloSprite->runAction(thenLoop(neloFace1, neloLoop1));
        altFace = true;
    } else {
        neloSprite->runAction(thenLoop(neloFace2, neloLoop2));
        altFace = false;
    }
    after(1s, [this] { openNeloClick(); });
}

ScreenLayer::Rule YStoy_seven::cakeRule(int tag) {
    return {Target::tag(tag), nullptr,
            [this, tag] {
                Node* cake = getChildByTag(tag);
                return cake && cake->isVisible();
            },
            [this, tag] {
                getChildByTag(tag)->runAction(waves(0.5s, {10, 10}, 2, 3, true, true));
                pageEffect("p7-doudong.mp3");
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
