/*
 * Gives the story pages their common frame: home button, arrows, page turns, pulses, picture rows
 * and touch rules. A turn starts in goNextScene() or backFrontScene(), which pass through
 * leaveBy() to the arrow's animation; its last step calls goToNext() or goToBack(), where the
 * route table picks the transition and turnTo() asks the director for it. targetPage carries the
 * page number across that wait, and turning_ keeps the home button quiet meanwhile. Atlases loaded
 * through loadAtlas() are given back by the destructor.
 */
#include "TzStoyBaseScene.hpp"

#include <array>

#include "ScreenRegistry.hpp"
#include "TzMainMenuScene.hpp"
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
    {"YStoy_one", Turn::Nothing, 0, Turn::PageTurn, 1, nullptr},
    {"YStoy_two", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_three", Turn::SlideInB, 1.5, Turn::PageTurn, 1, nullptr},
    {"YStoy_four", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_five", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_six", Turn::PageTurn, 1, Turn::PageTurn, 1, "bgmusic1.mp3"},
    {"YStoy_seven", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_eight", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_nine", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_ten", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_eleven", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_twelve", Turn::PageTurn, 1, Turn::PageTurn, 1, "bgmusic3.mp3"},
    {"YStoy_thirteen", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_fourteen", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_fifteen", Turn::PageTurn, 1, Turn::PageTurn, 1, nullptr},
    {"YStoy_sixteen", Turn::Plain, 0, Turn::PageTurn, 1, nullptr},
}};
// Stands for a page outside the table. Its className has to stay null, as turnTo(), goToBack() and
// pageClassName() take that to mean there is no such page.
const Route kNoRoute{};

// One row for playGroudMusc(): code 778, for instance, plays bgmusic2.mp3 at volume 0.4.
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

// One maker shared by all pages; while it is empty, makePage() falls back on ScreenRegistry.
TzStoyBaseScene::PageMaker& pageMaker() {
    static TzStoyBaseScene::PageMaker maker;
    return maker;
}

Ptr<Scene> makePage(const std::string& className) {
    if (pageMaker()) return pageMaker()(className);
    return ScreenRegistry::createScene(className);
}

// The change of scene itself; nothing for Turn::Nothing or a page that could not be made.
// Answers whether the change was asked of the director.
bool turnTo(const Route& route, Turn turn, double seconds, bool backwards) {
    // Tested before makePage(), so no page is built for a turn that will not happen. Page one has
    // Turn::Nothing as its forward turn and so cannot be reached going forward.
    if (!route.className || turn == Turn::Nothing) return false;
    auto page = makePage(route.className);
    if (!page) return false;
    switch (turn) {
        case Turn::PageTurn:
            director().replaceScene(Transition::pageTurn(Seconds(seconds), page, backwards));
            break;
        case Turn::SlideInB:
            director().replaceScene(Transition::slideInB(Seconds(seconds), page));
            break;
        case Turn::Plain:
            director().replaceScene(page);
            break;
        // Already answered at the top; listed so that the switch names every Turn.
        case Turn::Nothing:
            break;
    }
    return true;
}
}  // namespace

const TzStoyBaseScene::PageRoute& TzStoyBaseScene::route(int page) {
    // Pages count from 1 and the array from 0: page 3 reads kRoutes[2], which is YStoy_three with
    // a 1.5 s slide forward. Page 0 or a page past the last gets kNoRoute instead of a read
    // outside the array.
    if (page < 1 || page > kLastPage) return kNoRoute;
    return kRoutes[size_t(page - 1)];
}

std::string TzStoyBaseScene::pageClassName(int page) {
    const char* name = route(page).className;
    return name ? name : "";
}

void TzStoyBaseScene::setPageMaker(PageMaker maker) {
    pageMaker() = std::move(maker);
}

TzStoyBaseScene::~TzStoyBaseScene() {
    if (atlases_.empty()) return;
    auto& engine = Engine::current();
    // Frames go before textures, because a texture still used by a frame would not count as
    // unused. The early return spares pages without an atlas the sweep.
    for (const auto& plist : atlases_) engine.frames().removeSpriteFramesFromFile(plist);
    engine.textures().removeUnusedTextures();
}

bool TzStoyBaseScene::init() {
    if (!Layer::init()) return false;
    const Size win = director().visibleSize();

    auto home = MenuItemImage::create(kHomeImage, kHomeImage, [this](Node*) { homeMenuClick(); });
    // Plain pointer; the menu added below keeps the item alive.
    homeItem = home.get();
    auto menu = Menu::create(home);
    menu->setPosition(50, 720);
    addChild(menu, kHomeZ);

    auto next = Sprite::create(kArrowImage);
    // Half the arrow's width in from the right edge: a 100 wide arrow in a 1280 wide window stands
    // at x = 1230. The same picture serves both arrows, flipped for this one.
    next->setPosition(win.width - next->contentSize().width / 2, 37);
    addChild(next, kArrowZ, kNextArrowTag);
    next->setFlipX(true);

    auto back = Sprite::create(kArrowImage);
    back->setPosition(back->contentSize().width / 2, 37);
    addChild(back, kArrowZ, kBackArrowTag);
    return true;
}

void TzStoyBaseScene::onEnter() {
    Layer::onEnter();
    setKeypadEnabled(true);
}

void TzStoyBaseScene::onExit() {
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

void TzStoyBaseScene::leaveBy(int arrowTag, int page, void (TzStoyBaseScene::*next)()) {
    setTouchEnabled(false);
    turning_ = true;
    targetPage = page;
    // The old effects stop before the click is played further down; the other way round would cut
    // off the click.
    audio().stopAllEffects();
    if (Node* arrow = getChildByTag(arrowTag))
        arrow->runAction(
            sequence(scaleTo(0.2s, 1.2f), scaleTo(0.2s, 1.0f), callFunc([this, next] { (this->*next)(); })));
    audio().playEffect(kClick);
}

void TzStoyBaseScene::goNextScene(int page) {
    leaveBy(kNextArrowTag, page, &TzStoyBaseScene::goToNext);
}

void TzStoyBaseScene::backFrontScene(int page) {
    leaveBy(kBackArrowTag, page, &TzStoyBaseScene::goToBack);
}

// Cancels the layer's timers and delayed calls, such as those from after() and goNextWarning(), so
// none fires during the transition. Actions running on child nodes are not touched.
void TzStoyBaseScene::stopBeforeTurn() {
    unscheduleAllSelectors();
    stopAllActions();
    audio().stopAllEffects();
}

void TzStoyBaseScene::goToNext() {
    stopBeforeTurn();
    const Route& r = route(targetPage);
    // Stays true while the change is under way, which keeps homeMenuClick() blocked. When no
    // change was asked for, as with a page past the last, it turns false and home answers again.
    turning_ = turnTo(r, r.forward, r.forwardSeconds, false);
}

void TzStoyBaseScene::goToBack() {
    stopBeforeTurn();
    const Route& r = route(targetPage);
    // Cleared first, so that leaving early for an unknown page also frees the home button.
    turning_ = false;
    if (!r.className) return;
    // Going back can cross into a stretch with another track: arriving at page six from page seven
    // brings back bgmusic1.mp3. Routes without backMusic let the current track run on.
    if (r.backMusic) {
        audio().stopBackgroundMusic();
        audio().playBackgroundMusic(r.backMusic, true);
        audio().setBackgroundMusicVolume(0.5f);
    }
    turning_ = turnTo(r, r.backward, r.backwardSeconds, true);
}

void TzStoyBaseScene::homeMenuClick() {
    // A page turn already under way wins over home and over the back key, which comes through here
    // as well.
    if (turning_) return;
    if (homeItem)
        homeItem->runAction(
            sequence(scaleTo(0.2s, 1.2f), scaleTo(0.2s, 1.0f), callFunc([this] { goHome(); })));
    audio().stopAllEffects();
    audio().stopBackgroundMusic();
    audio().playEffect(kClick);
}

void TzStoyBaseScene::goHome() {
    // If the menu cannot be made, the page stays where it is.
    if (auto menu = TzMainMenuScene::scene(true)) director().replaceScene(menu);
}

void TzStoyBaseScene::playGroudMusc(int code) {
    // The old track stops before the lookup, so a code that is not in the table leaves silence.
    audio().stopBackgroundMusic();
    for (const auto& m : kMusic) {
        if (m.code != code) continue;
        audio().playBackgroundMusic(m.track, true);
        audio().setBackgroundMusicVolume(m.volume);
        return;
    }
}

// --- pulses -------------------------------------------------------------------------------

void TzStoyBaseScene::wordScale(Node* sprite, float delaySeconds, float scale) {
    if (!sprite) return;
    sprite->runAction(sequence(delay(Seconds(delaySeconds)),
                               repeat(sequence(scaleTo(0.35s, scale), scaleTo(0.17s, 1.0f)), 2)));
}

// Two pulses take 1 s and the rest 5 s, so with a delay of 3 s they start at 3, 9 and 15 s, and so
// on. warningScale is stored even when no child has the tag.
void TzStoyBaseScene::smallWarningScale(int tag, float delaySeconds, float scale) {
    warningScale = scale;
    Node* child = getChildByTag(tag);
    if (!child) return;
    auto twice = repeat(sequence(scaleTo(0.32s, scale), scaleTo(0.18s, 1.0f)), 2);
    child->runAction(
        sequence(delay(Seconds(delaySeconds)), repeat(sequence(twice, delay(5s)), Node::kRepeatForever)));
}

// The wait runs on the layer and the pulse on the arrow, so stopBeforeTurn() can cancel only the
// wait. nextAction() itself begins with a 5 s rest: a delay of 10 s shows the first pulse at 15 s.
void TzStoyBaseScene::goNextWarning(float delaySeconds) {
    runAction(sequence(delay(Seconds(delaySeconds)), callFunc([this] { nextAction(); })));
}

void TzStoyBaseScene::nextAction() {
    Node* arrow = nextArrow();
    if (!arrow) return;
    arrow->runAction(repeatForever(sequence(delay(5s), scaleTo(0.35s, 1.3f), scaleTo(0.17s, 1.0f),
                                            scaleTo(0.35s, 1.3f), scaleTo(0.17s, 1.0f))));
}

// --- page helpers -------------------------------------------------------------------------

void TzStoyBaseScene::loadAtlas(const char* plist) {
    Engine::current().frames().addSpriteFramesWithFile(plist);
    // Noted for the destructor; an atlas loaded without this method would not be removed there.
    atlases_.emplace_back(plist);
}

// Builds one sprite from its row and adds it to parent, or to the layer when parent is null. The
// returned pointer is not owning: the sprite lives as a child of that node.
Sprite* TzStoyBaseScene::addRow(const StoryRow& row, Node* parent) {
    auto sprite = row.from == StoryFrom::File ? Sprite::create(row.picture)
                                              : Sprite::createWithSpriteFrameName(row.picture);
    // A window-filling row is centred and stretched, and its at and scale are ignored.
    if (row.fill == StoryFill::Window) {
        const Size win = director().visibleSize();
        sprite->setPosition(win.width / 2, win.height / 2);
        stretchLike(sprite, sprite);
    } else {
        sprite->setPosition(row.at);
        if (row.scale != 1.0f) sprite->setScale(row.scale);
    }
    if (row.hasAnchor) sprite->setAnchorPoint(row.anchor);
    if (row.rotation != 0.0f) sprite->setRotation(row.rotation);
    if (row.opacity != 255) sprite->setOpacity(row.opacity);
    sprite->setVisible(row.visible);
    sprite->setFlipX(row.flipX);
    (parent ? parent : this)->addChild(sprite, row.z, row.tag);
    return sprite.get();
}

// The sprites come back in the order of the rows, so a caller can pick them by index.
std::vector<Sprite*> TzStoyBaseScene::addRows(std::initializer_list<StoryRow> rows, Node* parent) {
    std::vector<Sprite*> made;
    made.reserve(rows.size());
    for (const auto& row : rows) made.push_back(addRow(row, parent));
    return made;
}

// Gives node the scale that would make picture fill the window. The two may differ: with a 1280 x
// 768 window and a 1024 x 512 picture, node gets 1.25 and 1.5 whatever its own size.
void TzStoyBaseScene::stretchLike(Node* node, const Node* picture) const {
    if (!node || !picture) return;
    const Size win = director().visibleSize();
    const Size own = picture->contentSize();
    if (own.width <= 0 || own.height <= 0) return;
    node->setScaleX(win.width / own.width);
    node->setScaleY(win.height / own.height);
}

Point TzStoyBaseScene::touchPoint(const Touch& touch) const {
    return convertToNodeSpace(touch.location);
}

// The point is in the layer's coordinates, so a Rect must be too, and a Node target should be a
// direct child of the layer. An absent node or tag is a miss.
bool TzStoyBaseScene::hits(const StoryTarget& target, Point p) const {
    switch (target.kind) {
        case StoryTarget::Kind::Rect:
            return target.rect.containsPoint(p);
        case StoryTarget::Kind::Node:
            return target.node && target.node->boundingBox().containsPoint(p);
        case StoryTarget::Kind::Tag: {
            Node* child = getChildByTag(target.tag);
            return child && child->boundingBox().containsPoint(p);
        }
    }
    return false;
}

// Rules run in order and a match does not end the walk, so one touch can fire several. Gates are
// read afresh for each rule: two overlapping rules with the same gate fire only the first, unless
// its then opens the gate again.
void TzStoyBaseScene::runTouchTable(Point p, std::initializer_list<StoryTouch> rules) {
    for (const auto& rule : rules) {
        if (!hits(rule.target, p)) continue;
        if (rule.gate && !*rule.gate) continue;
        if (rule.when && !rule.when()) continue;
        // Closed before then runs, so that an action which reopens the gate has the last word.
        if (rule.gate) *rule.gate = false;
        if (rule.then) rule.then();
    }
}

// Grows the word, holds it 2 s and shrinks it back, then calls reopen, 2.4 s after the touch in
// all. The sound starts at once.
void TzStoyBaseScene::touchWord(Node* word, float scale, std::function<void()> reopen, const char* sound) {
    if (!word) return;
    word->runAction(
        sequence(scaleTo(0.2s, scale), delay(2s), scaleTo(0.2s, 1.0f), callFunc(std::move(reopen))));
    audio().playEffect(sound);
}

// Runs on the layer, so a page turn drops the call if it is still waiting.
void TzStoyBaseScene::after(Seconds d, std::function<void()> fn) {
    runAction(sequence(delay(d), callFunc(std::move(fn))));
}
