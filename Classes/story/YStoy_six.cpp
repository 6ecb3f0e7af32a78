/*
 * Combines scheduled movements with touches that replay them: peopleAction() and windAction() each
 * serve both a timer in init() and a touch rule. peopleAction() tells the two apart by clickOpen,
 * which a touch has already closed when the method runs. The hand moves once at the start and does
 * not react to touch.
 */
#include "YStoy_six.hpp"

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kAtlas = "stoy6Images.plist";
}

bool YStoy_six::init() {
    if (!TzStoyBaseScene::init()) return false;
    setTouchEnabled(true);
    wordTouch1 = wordTouch2 = true;
    clickOpen = true;
    loadAtlas(kAtlas);

    // The hand's anchor lies off centre, at 0.4 and 0.2 of its size, and is the point neloHand()
    // turns it around.
    addRows({
        {.picture = "y1p6bg.jpg", .from = From::File, .z = 2, .fill = Fill::Window},
        {.picture = "y1p6tou.png", .at = {937, 247}, .anchor = {0.4f, 0.2f}, .z = 5, .tag = kHandTag},
    });
    // Must follow the row above, because the hand is looked up by tag.
    neloHand();
    addRows({
        {.picture = "y1p6windmill.png", .at = {267, 711}, .z = 5, .tag = kWindmillTag},
        {.picture = "y1p6ren0001.png", .at = {544, 254}, .z = 5, .tag = kPeopleTag, .keep = &people},
    });
    after(27s, [this] { postWaitAction(); });
    smallWarningScale(kWindmillTag, 28s, 1.2f);
    addText("p6.png", {740, 665});
    addWords({
        {.picture = "y1pub_nelo.png", .at = {923, 728}, .tag = 51, .pulseAt = 5.2s},
        {.picture = "y1pub_yuebing.png", .at = {902, 693}, .tag = 52, .pulseAt = 12s},
    });

    after(0.5s, [this] { playVoice(); });
    after(18s, [this] { playVoice1(); });
    after(20.5s, [this] { peopleAction(); });
    after(28s, [this] { windAction(); });
    goNextWarning(23s);
    return true;
}

void YStoy_six::neloHand() {
    // The turns add up to -20 degrees over 4 s, so the hand does not return to its starting angle.
    if (Node* hand = getChildByTag(kHandTag))
        hand->runAction(sequence(rotateBy(1.4s, -20), rotateBy(1.2s, 8), rotateBy(1.4s, -8)));
}

void YStoy_six::postWaitAction() {
    // Two pulses of 0.5 s, each ending at scale 1.0.
    if (people) people->runAction(repeat(sequence(scaleTo(0.32s, 1.05f), scaleTo(0.18s, 1.0f)), 2));
}

bool YStoy_six::onTouchBegan(const Touch& touch) {
    runRules(touchPoint(touch),
             {
                 {Target::node(people), &clickOpen, nullptr, [this] { peopleAction(); }},
                 backArrowRule(),
                 nextArrowRule(),
                 wordRule(Target::tag(51), &wordTouch1, 1.07f, "nelo.mp3", [this] { openWordTouch1(); }),
                 wordRule(Target::tag(52), &wordTouch2, 1.1f, "yuebing.mp3", [this] { openWordTouch2(); }),
                 {Target::tag(kWindmillTag), nullptr, nullptr, [this] { windAction(); }},
             });
    return true;
}

// The touch has just closed the person: one animation, two sounds, open again at its end.
// The timed call finds it open: two animations, four sounds, and it stays open.
void YStoy_six::peopleAction() {
    if (!people) return;
    // The person's own pulse (27 s) may be stopped halfway: it must not stay enlarged.
    stopPulse(people);
    auto giving = Animation::createWithFrameNames(Animation::frameNames("y1p6ren%04d.png", 1, 6), 0.2s);
    if (!clickOpen) {
        // The gate reopens after 6 x 0.2 s = 1.2 s, so touches cannot overlap this animation.
        people->runAction(sequence(animate(giving), callFunc([this] { openClick(); })));
        after({0s, 0.5s}, [this] { playAudio2(); });
    } else {
        people->runAction(repeat(animate(giving), 2));
        // The sounds start every 0.5 s, the last at 1.5 s, within the 2.4 s of the doubled
        // animation.
        after({0s, 0.5s, 1s, 1.5s}, [this] { playAudio2(); });
    }
}

void YStoy_six::windAction() {
    // Two full turns in 1.3 s bring the windmill back to the angle it started from.
    if (Node* windmill = getChildByTag(kWindmillTag))
        windmill->runAction(repeat(ease(Ease::SineInOut, rotateBy(0.65s, 360)), 2));
    playAudio1();
}
