/*
 * Builds the book's closing page and answers touches on it. init creates the background first,
 * because the sun pictures, glows, radio and stars are its children and follow its zoom;
 * initPicture and addStar then find it again by tag and addStar reads fitScale_. Touches pass
 * through a table of rules in which touchOpen guards the radio and one flag each guards the words.
 * radioAction hands the radio back by reopening touchOpen at the end of the fourth note's action,
 * so that note's timing decides when a new tune can start.
 */
#include "YStoy_sixteen.hpp"

#include <cstdlib>

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/base/Random.hpp"
#include "engine/widgets/Waves.hpp"

using namespace eng;
using namespace std::chrono_literals;

const char* const YStoy_sixteen::kTuneFiles[kTunes] = {"p16-audio1.mp3", "p16-audio2.mp3", "p16-audio3.mp3"};

int YStoy_sixteen::tuneFor(uint32_t draw) {
    // The remainder is taken before abs, so abs only sees -2 to 2 and cannot overflow on the
    // lowest 32-bit value. A draw of 4294967295 becomes -1, leaves -1 and picks tune 1; a draw of
    // 2147483648 leaves -2 and picks tune 2.
    return std::abs(int32_t(draw) % kTunes);
}

bool YStoy_sixteen::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    touchOpen = true;
    altMoon = false;
    wordTouch1 = wordTouch2 = wordTouch3 = true;
    loadAtlas("stoy16Images.plist");

    const Size win = director().visibleSize();
    Sprite* bg = addRow({.picture = "y1p16_bj.jpg",
                         .from = From::File,
                         .at = {win.width / 2, win.height / 2},
                         .z = 2,
                         .tag = kBackgroundTag});
    // Without a picture there is no width to fit: the background keeps scale 1.
    const float width = bg ? bg->contentSize().width : 0;
    // Set even when there is no background, since addStar and fitScale() read it later. A window
    // 1024 wide with a picture 2048 wide gives 0.5.
    fitScale_ = width > 0 ? win.width / width : 1.0f;
    if (bg) {
        // The page opens 30% larger than it ends, holds for 0.3 s and shrinks for 2.5 s, so the
        // zoom is over after 2.8 s. With a fit of 0.5 the scale goes from 0.65 to 0.5.
        bg->setScale(fitScale_ * 1.3f);
        bg->runAction(sequence(delay(0.3s), scaleTo(2.5s, fitScale_)));
    }
    // Rows with bg as parent give their positions in the background's own space, so they need no
    // correction for its scale. The two sun pictures fade in from opacity 0 at 9 s, while the
    // glows start hidden and switch on at 0.5 s and 0.8 s.
    addRows({
        {.picture = "y1p16_sun.png",
         .parent = bg,
         .at = {849, 701},
         .z = 5,
         .tag = kMoonTag,
         .opacity = 0,
         .action = sequence(delay(9s), fadeIn(1s))},
        {.picture = "y1p16_sun3.png",
         .parent = bg,
         .at = {590, 272},
         .z = 5,
         .tag = kCompanionTag,
         .opacity = 0,
         .action = sequence(delay(9s), fadeIn(1s))},
        {.picture = "y1p16_guang_1.png",
         .parent = bg,
         .at = {677, 489},
         .z = 10,
         .visible = false,
         .action = sequence(delay(0.5s), show())},
        {.picture = "y1p16_guang_2.png",
         .parent = bg,
         .at = {677, 489},
         .z = 10,
         .visible = false,
         .action = sequence(delay(0.8s), show())},
        {.picture = "p16.png", .at = {461, 634}, .z = 50, .tag = kTextTag},
    });
    addWords({
        {.picture = "p16yueliang.png",
         .at = {441, 652},
         .tag = kWord1Tag,
         .pulseAt = 6s,
         .from = From::Frame},
        {.picture = "y1pub_yuebing.png", .at = {347, 651}, .tag = kWord2Tag, .pulseAt = 4.5s},
        {.picture = "y1pub_xiaomimi.png", .at = {312, 592}, .tag = kWord3Tag, .pulseAt = 13.3s},
    });
    after(0.5s, [this] { playVoice(); });
    // Both helpers look up the background by tag, and addStar also uses fitScale_, so they must
    // stay below the lines that set these.
    initPicture();
    addStar();
    // The arrow may be absent, hence the check. The rules in onTouchBegan leave out the next arrow
    // as well, so the two belong together.
    if (Node* next = nextArrow()) next->setVisible(false);
    return true;
}

void YStoy_sixteen::initPicture() {
    // Each animal is on view for one second from its start time. With starts at 3, 4 and 5 s one
    // leaves as the next arrives.
    auto flash = [](Seconds at) { return sequence(delay(at), show(), delay(1s), hide()); };
    addRows({
        {.picture = "y1p16_daxiang.png",
         .at = {460, 527},
         .z = 5,
         .tag = kElephantTag,
         .visible = false,
         .action = flash(3s)},
        {.picture = "y1p16_dog.png",
         .at = {351, 233},
         .z = 5,
         .tag = kDogTag,
         .visible = false,
         .action = flash(4s)},
        {.picture = "y1p16_tuzi.png",
         .at = {851, 278},
         .z = 5,
         .tag = kRabbitTag,
         .visible = false,
         .action = flash(5s)},
    });
    // The radio hangs from the background, but the signal and the notes below belong to the layer.
    // That is why radioAction looks those up on the layer and onTouchBegan looks for the radio in
    // the background.
    Sprite* radio = addRow({.picture = "y1p16_shouyinji.png",
                            .parent = background(),
                            .at = {971, 160},
                            .z = 5,
                            .tag = kRadioTag});
    wordScale(radio, 16s, 1.2f);
    addRow({.picture = "y1p16_huangxian.png", .at = {955, 213}, .z = 5, .tag = kSignalTag, .visible = false});
    const Point notes[] = {{240, 256}, {922, 209}, {875, 448}, {708, 589}};
    for (int i = 0; i < 4; ++i) {
        // The row only holds a pointer into this string, so the string has to live until addRow
        // returns.
        const std::string picture = "y1p16_yinfu" + std::to_string(i + 1) + ".png";
        addRow({.picture = picture.c_str(),
                .at = notes[i],
                .z = 10,
                .tag = kFirstNoteTag + i,
                .visible = false});
    }
}

void YStoy_sixteen::addStar() {
    Node* bg = background();
    // Stars exist only as children of the background; without one there is nothing to place or to
    // pulse.
    if (!bg) return;
    struct Star {
        Point at;
        float scale;
    };
    const Star stars[kStars] = {
        {{181, 484}, 0.9f}, {{236, 694}, 1}, {{294, 546}, 1.1f}, {{773, 521}, 0.9f}, {{874, 568}, 0.86f}};
    for (int i = 0; i < kStars; ++i)
        addRow({.picture = "y1p16_star.png",
                .parent = bg,
                .at = stars[i].at,
                .z = 60,
                .tag = kFirstStarTag + i,
                .scale = stars[i].scale});
    // Each star pulses twice and rests 1.0-1.4 s, a rest drawn once per star, in tag order.
    const float s = fitScale_;
    for (int i = 0; i < kStars; ++i) {
        const uint32_t a = eng::random().arc4random();
        Node* star = bg->getChildByTag(kFirstStarTag + i);
        if (!star) continue;
        // The draw gives 10 to 14 tenths of a second: a draw of 7 leaves 2 and rests 1.2 s. Two
        // pulses take 1.2 s, so a full cycle lasts 2.2 to 2.6 s and stars with different draws
        // drift out of step.
        const Seconds rest((a % 5 + 10) * 0.1);
        star->runAction(repeatForever(
            sequence(repeat(sequence(scaleTo(0.3s, s * 1.25f), scaleTo(0.3s, s)), 2), delay(rest))));
    }
}

void YStoy_sixteen::radioAction() {
    playSound(kTuneFiles[tuneFor(eng::random().arc4random())]);
    // Seven blinks of 0.45 s each, 3.15 s in all, ending hidden.
    if (Node* signal = getChildByTag(kSignalTag))
        signal->runAction(repeat(sequence(show(), delay(0.25s), hide(), delay(0.2s)), 7));
    auto ripple = [](Seconds d) { return waves(d, GridSize{10, 10}, 2, 5, true, true); };
    if (Node* n = getChildByTag(kFirstNoteTag)) n->runAction(sequence(show(), ripple(2.4s), hide()));
    if (Node* n = getChildByTag(kFirstNoteTag + 1)) n->runAction(sequence(show(), ripple(2s), hide()));
    if (Node* n = getChildByTag(kFirstNoteTag + 2))
        n->runAction(sequence(delay(0.3s), show(), ripple(1.8s), hide()));
    // The last note also carries the end of the tune's turn: 0.6 s of waiting, 1.8 s of ripple and
    // 0.5 s of pause reopen the radio after 2.9 s. If this note were removed or given another tag,
    // touchOpen would stay closed after the first tune.
    if (Node* n = getChildByTag(kFirstNoteTag + 3))
        n->runAction(sequence(
            {delay(0.6s), show(), ripple(1.8s), hide(), delay(0.5s), callFunc([this] { openTouch(); })}));
}

void YStoy_sixteen::changeFace() {
    playSound("p16-moon.mp3");
    Node* bg = background();
    if (!bg) return;
    // One flag chooses both pictures, so the two faces change as a pair. It starts false in init,
    // which matches the pictures the sprites are created with.
    altMoon = !altMoon;
    auto& frames = Engine::current().frames();
    if (auto* moon = bg->getChildByTag<Sprite>(kMoonTag))
        moon->setDisplayFrame(frames.spriteFrameByName(altMoon ? "y1p16_sun2.png" : "y1p16_sun.png"));
    if (auto* companion = bg->getChildByTag<Sprite>(kCompanionTag))
        companion->setDisplayFrame(frames.spriteFrameByName(altMoon ? "y1p16_sun4.png" : "y1p16_sun3.png"));
}

bool YStoy_sixteen::onTouchBegan(const Touch& touch) {
    // The radio and the moon: their boxes in the background's space against the layer-space
    // point, as the page was made (the spaces coincide once the zoom is over).
    Node* bg = background();
    // The moon's rule has no flag, so a touch can turn its face again without waiting for an
    // earlier sound to end.
    runRules(
        touchPoint(touch),
        {
            {Target::tagIn(bg, kRadioTag, Target::Space::Layer), &touchOpen, nullptr,
             [this, bg] {
                 // A touch during the radio's pulse leaves it at its own size.
                 stopPulse(bg->getChildByTag(kRadioTag));
                 radioAction();
             }},
            backArrowRule(),
            wordRule(Target::tag(kWord1Tag), &wordTouch1, 1.07f, "yueliang.mp3",
                     [this] { openWordTouch1(); }),
            wordRule(Target::tag(kWord2Tag), &wordTouch2, 1.1f, "yuebing.mp3", [this] { openWordTouch2(); }),
            wordRule(Target::tag(kWord3Tag), &wordTouch3, 1.13f, "xiaomimi.mp3",
                     [this] { openWordTouch3(); }),
            {Target::tagIn(bg, kMoonTag, Target::Space::Layer), nullptr, nullptr, [this] { changeFace(); }},
        });
    return true;
}
