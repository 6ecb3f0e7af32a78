/*
 * Runs what the story pages share: moving from page to page along a route table, the page's
 * effects, its music and its pulsing hints. A tap on an arrow goes to leaveBy, which stores
 * targetPage and starts the pulse; when the pulse ends, goToNext or goToBack stops the page, and
 * turnTo builds the new scene and gives it to the director. Two flags order this: leaving_ turns
 * away further requests from the first one on, and replaced_ silences the page once the director
 * has the new scene. Effects have to go through playSound, or markReplaced has no id to stop them
 * by.
 */
#include "TzStoyBaseScene.hpp"

#include <array>

#include "ScreenRegistry.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/core/Transition.hpp"

using namespace eng;
using namespace std::chrono_literals;

namespace {
constexpr const char* kClick = "pubclick.mp3";
constexpr const char* kHomeImage = "y1homg.png";
constexpr const char* kArrowImage = "select2.png";

using Turn = TzStoyBaseScene::Turn;
using Route = TzStoyBaseScene::PageRoute;

// Page n at index n - 1: how to arrive at it from the page before and from the page after.
const std::array<Route, TzStoyBaseScene::kLastPage> kRoutes{{
    {"YStoy_one", Turn::Nothing, 0s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_two", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_three", Turn::SlideInB, 1.5s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_four", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_five", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_six", Turn::PageTurn, 1s, Turn::PageTurn, 1s, "bgmusic1.mp3"},
    {"YStoy_seven", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_eight", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_nine", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_ten", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_eleven", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_twelve", Turn::PageTurn, 1s, Turn::PageTurn, 1s, "bgmusic3.mp3"},
    {"YStoy_thirteen", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_fourteen", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_fifteen", Turn::PageTurn, 1s, Turn::PageTurn, 1s, nullptr},
    {"YStoy_sixteen", Turn::Plain, 0s, Turn::PageTurn, 1s, nullptr},
}};
const Route kNoRoute{};

struct MusicCode {
    int code;
    const char* track;
    float volume;
};
constexpr std::array<MusicCode, 4> kMusic{{
    {777, "bgmusic1.mp3", 0.5f},
    {778, "bgmusic2.mp3", 0.4f},
    {779, "bgmusic3.mp3", 0.5f},
    {780, "bgmusic4.mp3", 0.5f},
}};
}  // namespace

const TzStoyBaseScene::PageRoute& TzStoyBaseScene::route(int page) {
    // Callers may pass page_ - 1 or page_ + 1 unchecked: 0 and 17 get the empty route, while 16
    // reads index 15.
    if (page < 1 || page > kLastPage) return kNoRoute;
    return kRoutes[size_t(page - 1)];
}

std::string TzStoyBaseScene::pageClassName(int page) {
    const char* name = route(page).className;
    return name ? name : "";
}

bool TzStoyBaseScene::init() {
    if (!Layer::init()) return false;
    const Size win = director().visibleSize();

    homeItem =
        addButton(kHomeImage, kHomeImage, {50, 720}, kHomeZ, Node::kNoTag, [this] { homeMenuClick(); });

    Sprite* next = addRow({.picture = kArrowImage, .from = From::File, .z = kArrowZ, .tag = kNextArrowTag});
    // Half the arrow's own width in from the right edge, so its place follows the visible width.
    // Both arrows use one picture, flipped here.
    next->setPosition(win.width - next->contentSize().width / 2, 37);
    next->setFlipX(true);

    Sprite* back = addRow({.picture = kArrowImage, .from = From::File, .z = kArrowZ, .tag = kBackArrowTag});
    back->setPosition(back->contentSize().width / 2, 37);
    return true;
}

void TzStoyBaseScene::onEnter() {
    Layer::onEnter();
    setKeypadEnabled(true);
}

void TzStoyBaseScene::onExitTransitionDidStart() {
    Layer::onExitTransitionDidStart();
    markReplaced();
}

void TzStoyBaseScene::onExit() {
    // Covers an exit that came without onExitTransitionDidStart; after that call, this second run
    // finds sounds_ empty, as playSound adds nothing once replaced_ is set.
    markReplaced();
    Layer::onExit();
}

void TzStoyBaseScene::registerWithTouchDispatcher() {
    Engine::current().touch().addTargetedDelegate(this, 0, false);
}

bool TzStoyBaseScene::onTouchBegan(const Touch&) {
    return true;
}
void TzStoyBaseScene::onTouchMoved(const Touch&) {}
void TzStoyBaseScene::onTouchEnded(const Touch&) {}

void TzStoyBaseScene::keyBackClicked() {
    homeMenuClick();
}

// --- navigation ---------------------------------------------------------------------------

ScreenLayer::Rule TzStoyBaseScene::backArrowRule() {
    // The rule has no gate of its own: a second tap during the pulse is dropped by leaveBy.
    return {Target::tag(kBackArrowTag), nullptr, nullptr, [this] { backFrontScene(page_ - 1); }};
}

ScreenLayer::Rule TzStoyBaseScene::nextArrowRule() {
    return {Target::tag(kNextArrowTag), nullptr, nullptr, [this] { goNextScene(page_ + 1); }};
}

void TzStoyBaseScene::leaveBy(int arrowTag, int page, void (TzStoyBaseScene::*next)()) {
    if (leaving_) return;
    // Set before anything else, so that the back key or the home button pressed during the pulse
    // finds the page already leaving.
    leaving_ = true;
    setTouchEnabled(false);
    // goToNext and goToBack take no argument and read the page from here when the pulse ends.
    targetPage = page;
    // The arrow's pulse gives the loader threads time to decode what that page shows.
    if (const char* name = route(page).className) prefetchScreen(name);
    // Has to come before the click, which stopAllEffects would cut off as well.
    stopSounds();
    pulseThen(getChildByTag(arrowTag), 1.2f, 0.2s, [this, next] { (this->*next)(); });
    playSound(kClick);
}

void TzStoyBaseScene::goNextScene(int page) {
    leaveBy(kNextArrowTag, page, &TzStoyBaseScene::goToNext);
}

void TzStoyBaseScene::backFrontScene(int page) {
    leaveBy(kBackArrowTag, page, &TzStoyBaseScene::goToBack);
}

void TzStoyBaseScene::stopBeforeTurn() {
    unscheduleAllSelectors();
    stopAllActions();
    stopSounds();
}

bool TzStoyBaseScene::turnTo(int page, Turn turn, Seconds duration, bool backwards) {
    const Route& r = route(page);
    // Checked before the scene is built, so a refused turn costs no set-up. Turn::Nothing marks a
    // way that is not taken, such as forwards into page 1.
    if (!r.className || turn == Turn::Nothing || !ScreenRegistry::canChange()) return false;
    auto scene = ScreenRegistry::createScene(r.className);
    if (!scene) return false;
    switch (turn) {
        case Turn::PageTurn:
            director().replaceScene(Transition::pageTurn(duration, scene, backwards));
            break;
        case Turn::SlideInB:
            director().replaceScene(Transition::slideInB(duration, scene));
            break;
        case Turn::Plain:
            director().replaceScene(scene);
            break;
        case Turn::Nothing:
            break;
    }
    return true;
}

void TzStoyBaseScene::goToNext() {
    stopBeforeTurn();
    const Route& r = route(targetPage);
    // False when no turn was made, which lets leaveBy and homeMenuClick accept a new request;
    // markReplaced is then left out as well, or the page still showing would fall silent.
    leaving_ = turnTo(targetPage, r.forward, r.forwardTime, false);
    if (leaving_) markReplaced();
}

void TzStoyBaseScene::goToBack() {
    stopBeforeTurn();
    const Route& r = route(targetPage);
    // Restarted before the new page is built, and only on the way back: going from page 7 to page
    // 6 starts bgmusic1.mp3 again, from page 13 to page 12 bgmusic3.mp3. The other routes have no
    // backMusic and leave the running track alone.
    if (r.className && r.backMusic) {
        audio().stopBackgroundMusic();
        audio().playBackgroundMusic(r.backMusic, true);
        audio().setBackgroundMusicVolume(0.5f);
    }
    leaving_ = turnTo(targetPage, r.backward, r.backwardTime, true);
    if (leaving_) markReplaced();
}

void TzStoyBaseScene::changeToPage(int page, Turn turn, Seconds duration, bool backwards) {
    if (leaving_) return;
    leaving_ = true;
    setTouchEnabled(false);
    targetPage = page;
    leaving_ = turnTo(page, turn, duration, backwards);
    if (leaving_) markReplaced();
}

// --- sounds -------------------------------------------------------------------------------

int TzStoyBaseScene::playSound(const char* file, bool loop) {
    if (replaced_) return -1;
    const int id = audio().playEffect(file, loop);
    // Ids of effects that have ended stay in the list until stopSounds or markReplaced clears it.
    sounds_.push_back(id);
    return id;
}

void TzStoyBaseScene::stopSounds() {
    // Stops effects of any origin, not just those in sounds_, so the list can be emptied whole.
    audio().stopAllEffects();
    sounds_.clear();
}

void TzStoyBaseScene::narrate(const char* file) {
    if (replaced_) return;
    stopSounds();
    playSound(file);
}

void TzStoyBaseScene::markReplaced() {
    // From here on playSound refuses, so the list cannot grow again. The effects are then stopped
    // one by one rather than with stopAllEffects, as the next page may have begun its own.
    replaced_ = true;
    // Effect ids are never reused, so stopping one that has ended stops nothing else.
    for (int id : sounds_) audio().stopEffect(id);
    sounds_.clear();
}

void TzStoyBaseScene::homeMenuClick() {
    // Unlike leaveBy, this method leaves touch on, so the page's pictures can still answer during
    // the pulse; only navigation is held back by leaving_.
    if (leaving_) return;
    leaving_ = true;
    pulseThen(homeItem, 1.2f, 0.2s, [this] { goHome(); });
    stopSounds();
    audio().stopBackgroundMusic();
    playSound(kClick);
}

void TzStoyBaseScene::goHome() {
    stopBeforeTurn();
    if (ScreenRegistry::replaceScene("TzMainMenuScene")) markReplaced();
}

void TzStoyBaseScene::playGroudMusc(int code) {
    audio().stopBackgroundMusic();
    for (const auto& m : kMusic) {
        if (m.code != code) continue;
        audio().playBackgroundMusic(m.track, true);
        audio().setBackgroundMusicVolume(m.volume);
        return;
    }
}

// --- text and words -----------------------------------------------------------------------

Sprite* TzStoyBaseScene::addText(const char* picture, Point at, int z, int tag) {
    return addRow({.picture = picture, .at = at, .z = z, .tag = tag});
}

std::vector<Sprite*> TzStoyBaseScene::addWords(std::initializer_list<Word> words) {
    std::vector<Sprite*> made;
    made.reserve(words.size());
    for (const auto& w : words) {
        // Without a z of its own a word stands at its tag: tag 51 gives z 51, just above the page
        // text at 50. As 0 means unset, a word with another tag cannot ask for z 0.
        Sprite* word = addRow({.picture = w.picture,
                               .from = w.from,
                               .at = w.at,
                               .z = w.z != 0 ? w.z : w.tag,
                               .tag = w.tag,
                               .keep = w.keep});
        wordScale(word, w.pulseAt, w.pulse);
        made.push_back(word);
    }
    return made;
}

// --- pulses -------------------------------------------------------------------------------

void TzStoyBaseScene::wordScale(Node* sprite, Seconds wait, float scale) {
    if (!sprite) return;
    // One pulse takes 0.35 + 0.17 = 0.52 s, so the word is at rest 1.04 s after the wait: a wait
    // of 18 s ends at 19.04 s.
    sprite->runAction(
        sequence(delay(wait), repeat(sequence(scaleTo(0.35s, scale), scaleTo(0.17s, 1.0f)), 2)));
}

void TzStoyBaseScene::smallWarningScale(int tag, Seconds wait, float scale) {
    warningScale = scale;
    Node* child = getChildByTag(tag);
    if (!child) return;
    auto twice = repeat(sequence(scaleTo(0.32s, scale), scaleTo(0.18s, 1.0f)), 2);
    // The wait stands outside the endless part and is served once. A round is two pulses of 0.5 s
    // and 5 s of rest, so a wait of 24 s gives pulses at 24 s, 30 s, 36 s and so on.
    child->runAction(sequence(delay(wait), repeat(sequence(twice, delay(5s)), Node::kRepeatForever)));
}

void TzStoyBaseScene::goNextWarning(Seconds wait) {
    // The arrow is looked up when the time is up, so one removed in the meantime is simply passed
    // over.
    after(wait, [this] { nextAction(); });
}

void TzStoyBaseScene::nextAction() {
    Node* arrow = nextArrow();
    if (!arrow) return;
    arrow->runAction(repeatForever(sequence(delay(5s), scaleTo(0.35s, 1.3f), scaleTo(0.17s, 1.0f),
                                            scaleTo(0.35s, 1.3f), scaleTo(0.17s, 1.0f))));
}
