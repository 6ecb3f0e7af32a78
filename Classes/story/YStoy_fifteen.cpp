/*
 * Plays a timed scene that needs no touch: init() places the sprites and queues the steps by
 * delays counted from the start of the page. The text runs through changeSpriteAction() and
 * changeSprite(), and the animals through animalAction(). At 20 s relpeaceBg() swaps the scene,
 * starts the beams and, when the large light has finished, leaves through realBgRepleace(). The
 * times in the different lists belong together, so moving one entry means checking its partners.
 */
#include "YStoy_fifteen.hpp"

#include <cstdio>

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Random.hpp"

using namespace eng;
using namespace std::chrono_literals;

// The height scale stands before the width scale, the reverse of the order in which lightAction()
// assigns them: {-60, 1, 1.4f, 180} is turned by -60 degrees, full height, 1.4 times as wide, at
// opacity 180.
const YStoy_fifteen::Beam YStoy_fifteen::kBeamTable[kBeams] = {
    {0, 1, 1.65f, 200},       {-60, 1, 1.4f, 180},     {-165, 1, 1.355f, 255}, {-145, 0.9f, 1.555f, 200},
    {-140, 0.3f, 1.6f, 60},   {-45, 0.2f, 1.5f, 60},   {-35, 0.4f, 1.6f, 140}, {-5, 0.2f, 1.65f, 90},
    {-165, 0.85f, 1.2f, 150}, {-180, 0.5f, 1.3f, 40},  {-160, 1, 1.4f, 100},   {-230, 0.4f, 1.15f, 60},
    {-165, 0.8f, 1.1f, 55},   {-100, 0.3f, 1.2f, 100}, {-45, 0.3f, 1.5f, 150},
};

namespace {
// Everything on this page stands around (512, 384), as the page was laid out.
constexpr Point kMiddle{512, 384};
}  // namespace

bool YStoy_fifteen::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    talkCount = 0;
    lights.clear();
    loadAtlas("stoy15Images.plist");
    // The page moves on to page 16 by itself: its pictures are decoded while this page plays.
    prefetchScreen(pageClassName(16));

    // The z values stage the scene change: the animals at 1 to 4 stand behind the front picture at
    // 20, while the glow (22), star (25), cat picture (30) and large light (50) lie above it.
    // Those four start hidden or at opacity 0.
    addRows({
        {.picture = "y1p15bg.png",
         .from = From::File,
         .z = 20,
         .tag = kFrontPictureTag,
         .fill = Fill::Window},
        {.picture = "y1p15bg2.png", .from = From::File, .at = kMiddle, .z = 1, .tag = kBackPictureTag},
        {.picture = "y1p15star.png",
         .from = From::File,
         .at = kMiddle,
         .z = 25,
         .tag = kStarTag,
         .visible = false},
        {.picture = "y1p15guang.jpg",
         .from = From::File,
         .at = kMiddle,
         .z = 50,
         .tag = kLightTag,
         .opacity = 0},
        {.picture = "y1p15maomi0.png",
         .from = From::File,
         .at = {567, 334},
         .z = 30,
         .visible = false,
         .keep = &catPicture},
        {.picture = "y1p15guang.jpg",
         .from = From::File,
         .at = kMiddle,
         .z = 22,
         .visible = false,
         .keep = &glow},
        {.picture = "y1p15daxiang.png", .at = {147, 13}, .z = 2, .keep = &elephant},
        {.picture = "y1p15shizi.png", .at = {1019, 18}, .z = 2, .keep = &lion},
        {.picture = "y1p15laoshu.png", .at = {1034, 544}, .z = 3, .keep = &mouse},
        {.picture = "y1p15maomi.png", .at = {605, 785}, .z = 4, .keep = &cat},
        {.picture = "y1p15tuzi.png", .at = {0, 632}, .z = 1, .keep = &rabbit},
        {.picture = "y1p15talk1.png", .at = {129, 629}, .z = 50, .tag = kTextTag, .opacity = 0},
    });
    animalAction();
    after(kSceneChangeAt, [this] { relpeaceBg(); });
    after(0.5s, [this] { playVoice(); });
    after({0s, 7s, 10s, 13s, 16s, 19.3s}, [this] { changeSpriteAction(); });
    return true;
}

void YStoy_fifteen::animalAction() {
    struct Entry {
        Sprite* animal;
        Seconds wait;
        Point to;
    };
    // These waits must match the sound times at the end of this method. The lion arrives at 19.3
    // s, before relpeaceBg() gives it another move at 20 s.
    const Entry entries[] = {{mouse, 7s, {760, 535}},
                             {rabbit, 9s, {486.5f, 534}},
                             {elephant, 12s, {437, 291}},
                             {cat, 15s, {590, 635}},
                             {lion, 19s, {687, 308}}};
    for (const auto& e : entries)
        if (e.animal) e.animal->runAction(sequence(delay(e.wait), moveTo(0.3s, e.to)));
    if (Node* star = getChildByTag(kStarTag))
        star->runAction(sequence(delay(7s), show(), rotateBy(0.4s, 360)));
    after({7s, 9s, 12s, 15s, 19s}, [this] { playCome(); });
}

void YStoy_fifteen::changeSpriteAction() {
    Node* text = getChildByTag(kTextTag);
    if (!text) return;
    // talkCount is the number of the line showing. It grows in the middle of the sequence below,
    // 0.5 s after this test, so calls must be further apart than that for the test to see the
    // right count.
    if (talkCount == kLines) {
        text->runAction(fadeOut(0.5s));
        return;
    }
    text->runAction(sequence(fadeOut(0.5s), callFunc([this] { changeSprite(); }), fadeIn(0.5s)));
}

void YStoy_fifteen::changeSprite() {
    // Counts first because the pictures are numbered from 1: 0 becomes 1 and selects
    // y1p15talk1.png. This runs while the text is faded out, so the swap is not seen.
    talkCount += 1;
    char frame[32];
    std::snprintf(frame, sizeof frame, "y1p15talk%d.png", talkCount);
    if (auto* text = getChildByTag<Sprite>(kTextTag))
        text->setDisplayFrame(Engine::current().frames().spriteFrameByName(frame));
}

void YStoy_fifteen::relpeaceBg() {
    lightAction();
    if (catPicture) catPicture->runAction(show());
    if (glow) glow->runAction(show());
    removeChildByTag(kFrontPictureTag, true);
    removeChildByTag(kBackPictureTag, true);
    // This light decides when the page ends: 1.5 s of fading and 0.2 s of growing bring the call
    // to about 21.7 s, whatever the 4 s spins below are doing.
    if (Node* light = getChildByTag(kLightTag))
        light->runAction(
            sequence(fadeIn(1.5s), scaleTo(0.2s, 1.43f), callFunc([this] { realBgRepleace(); })));
    for (Sprite* spinning : {glow, catPicture}) {
        if (!spinning) continue;
        // The spin doubles its speed, 360 degrees in the first 2 s and 720 in the next 2 s, while
        // the size grows to 1.45 and then to 2.3.
        spinning->runAction(sequence(spawn(rotateBy(2s, 360), scaleTo(2s, 1.45f)),
                                     spawn(rotateBy(2s, 720), scaleTo(2s, 2.3f))));
    }
    // The call-back runs as the spawn starts: the animals go at once.
    if (lion)
        lion->runAction(
            spawn(rotateBy(1s, 360), moveTo(1s, {1019, 18}), callFunc([this] { removeImage(); })));
    playSound("p15-zhuanchang.mp3");
}

void YStoy_fifteen::lightAction() {
    for (const Beam& b : kBeamTable) {
        Sprite* beam = addRow({.picture = "y1p15light.png",
                               .from = From::File,
                               .at = {512, 382},
                               .z = 25,
                               .scaleX = b.scaleX,
                               .scaleY = b.scaleY,
                               .rotation = b.rotation,
                               .opacity = b.opacity,
                               .visible = false});
        if (beam) lights.emplace_back(beam);
    }
    if (lights.empty()) return;
    // Fifteen picks, a beam each (picks may repeat): it waits 0.2-1.0 s and shines 0.2-0.7 s,
    // over and over. The draws come in the order pick, wait, shine.
    auto& random = eng::random();
    // A beam picked twice runs two blink loops at once, and one that is not picked stays hidden.
    // With o = 13 the wait is (4 + 2) / 10 = 0.6 s; with r = 13 the shine is (1 + 2) / 10 = 0.3 s.
    for (int i = 0; i < kBeams; ++i) {
        const uint32_t m = random.arc4random() % kBeams;
        const uint32_t o = random.arc4random();
        const uint32_t r = random.arc4random();
        // The pick can be out of range only when some beam was not created. All three draws are
        // made before this test, so a skipped pick does not shift the later ones.
        if (m >= lights.size()) continue;
        const Seconds wait((o % 9 + 2) / 10.0);
        const Seconds shine((r % 6 + 2) / 10.0);
        lights[m]->runAction(repeatForever(sequence(delay(wait), show(), delay(shine), hide())));
    }
}

void YStoy_fifteen::removeImage() {
    // Goes through the addresses of the members so that the members themselves are cleared. A
    // later call then finds null instead of a sprite that has left the page.
    for (Sprite** animal : {&mouse, &rabbit, &elephant, &cat, &lion}) {
        if (!*animal) continue;
        (*animal)->removeFromParent();
        *animal = nullptr;
    }
}

void YStoy_fifteen::realBgRepleace() {
    // goNextScene does nothing once the page is leaving (its next arrow, its back arrow or the
    // home button came first).
    goNextScene(16);
}

bool YStoy_fifteen::onTouchBegan(const Touch& touch) {
    // The next arrow has a rule of its own with neither gate nor condition, so nothing here makes
    // it wait for the scene change.
    runRules(touchPoint(touch), {
                                    backArrowRule(),
                                    {Target::tag(kNextArrowTag), nullptr, nullptr,
                                     [this] { changeToPage(16, Turn::PageTurn, 1s, false); }},
                                });
    return true;
}
