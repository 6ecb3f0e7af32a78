/*
 * Carries out the layout rows, touch rules and timed steps that screens describe as data, and
 * gives back at destruction what a screen took while it ran. Rows become sprites under the layer
 * or a given parent. Timed steps become actions on the layer or on the node they move, so stopping
 * those actions also cancels the call-backs waiting in them. A touch point is tested rule by rule,
 * and gates, bools passed in by pointer, keep a reaction from starting again until something
 * reopens them.
 */
#include "ScreenLayer.hpp"

#include <cstdio>

#include "ScreenRegistry.hpp"
#include "TzUmeng.hpp"
#include "engine/Engine.hpp"
#include "engine/widgets/Label.hpp"

using namespace eng;
using namespace std::chrono_literals;

// Page ends are sent before the engine check, so they go out even when the engine is already gone.
// Atlases are released before the texture purge, because a texture still held by an atlas would
// not count as unused.
ScreenLayer::~ScreenLayer() {
    --live_;
    for (const auto& name : pageViews_) sendUmengMsg(name, kUMengPageEnd);
    Engine* engine = Engine::currentOrNull();
    if (!engine) return;
    for (const auto& plist : atlases_) engine->frames().releaseAtlas(plist);
    if (freeTextures_ || !atlases_.empty()) engine->textures().removeUnusedTextures();
}

// --- layout rows ---------------------------------------------------------------------------

Sprite* ScreenLayer::addRow(const Row& row) {
    auto sprite =
        row.from == From::File ? Sprite::create(row.picture) : Sprite::createWithSpriteFrameName(row.picture);
    // On this path `keep` is not written and the action is not started, so the screen's field
    // retains its earlier value.
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(row.anchor);
    // A window row ignores `at` and the three scale fields. It covers the window only with the
    // centre anchor, since the sprite is placed at the window's middle.
    if (row.fill == Fill::Window) {
        const Size win = director().visibleSize();
        sprite->setPosition(win.width / 2, win.height / 2);
        stretchLike(sprite.get(), sprite.get());
    } else {
        sprite->setPosition(row.at);
        sprite->setScaleX(row.scale * row.scaleX);
        sprite->setScaleY(row.scale * row.scaleY);
    }
    if (row.rotation != 0.0f) sprite->setRotation(row.rotation);
    if (row.opacity != 255) sprite->setOpacity(row.opacity);
    sprite->setVisible(row.visible);
    sprite->setFlipX(row.flipX);
    (row.parent ? row.parent : this)->addChild(sprite, row.z, row.tag);
    // The field is filled before the action starts, so call-backs in the action can already use
    // it.
    if (row.keep) *row.keep = sprite.get();
    if (row.action) sprite->runAction(row.action);
    return sprite.get();
}

// A row that gave no sprite leaves a null in its place, so entry i still belongs to row i.
std::vector<Sprite*> ScreenLayer::addRows(std::initializer_list<Row> rows) {
    std::vector<Sprite*> made;
    made.reserve(rows.size());
    for (const auto& row : rows) made.push_back(addRow(row));
    return made;
}

// The axes are scaled separately, so proportions may change: a 512 x 512 picture in a 1024 x 768
// window gets 2 and 1.5. The area check also prevents a division by zero.
void ScreenLayer::stretchLike(Node* node, const Node* picture) {
    if (!node || !picture) return;
    const Size win = director().visibleSize();
    const Size own = picture->contentSize();
    if (own.width <= 0 || own.height <= 0) return;
    node->setScaleX(win.width / own.width);
    node->setScaleY(win.height / own.height);
}

// --- touch rules ---------------------------------------------------------------------------

Point ScreenLayer::touchPoint(const Touch& touch) const {
    return convertToNodeSpace(touch.location);
}

namespace {
// The bounding box lies in the space of the node's parent. For Parent the point therefore goes
// from layer to world to that parent; when the parent is the layer itself, it already fits.
bool boxHits(const Node* node, ScreenLayer::Target::Space space, const Node* layer, Point p) {
    if (!node) return false;
    if (space == ScreenLayer::Target::Space::Parent && node->parent() && node->parent() != layer)
        p = node->parent()->convertToNodeSpace(layer->convertToWorldSpace(p));
    return node->boundingBox().containsPoint(p);
}
}  // namespace

bool ScreenLayer::hits(const Target& target, Point p) const {
    switch (target.kind) {
        case Target::Kind::Always:
            return true;
        case Target::Kind::Rect:
            return target.area.containsPoint(p);
        case Target::Kind::Node:
            return boxHits(target.holder, target.space, this, p);
        case Target::Kind::Tag:
            return boxHits(getChildByTag(target.childTag), Target::Space::Layer, this, p);
        case Target::Kind::TagIn:
            return target.holder &&
                   boxHits(target.holder->getChildByTag(target.childTag), target.space, this, p);
    }
    return false;
}

// The gate closes only after hit, gate and condition have all passed, so a failed condition leaves
// it open. It closes before the reaction runs, so the reaction may open it again. With
// Match::Each, later rules see what earlier reactions changed: of two rules sharing a gate, the
// second is blocked unless the first reaction reopened it. Node targets are plain pointers, so a
// reaction must not destroy a node that a later rule tests.
bool ScreenLayer::runRules(Point p, std::initializer_list<Rule> rules, Match match) {
    bool fired = false;
    for (const auto& rule : rules) {
        if (!hits(rule.target, p)) continue;
        if (rule.gate && !*rule.gate) continue;
        if (rule.when && !rule.when()) continue;
        if (rule.gate) *rule.gate = false;
        fired = true;
        if (rule.then) rule.then();
        if (match == Match::First) break;
    }
    return fired;
}

void ScreenLayer::touchWord(Node* word, bool* gate, float scale, const char* sound,
                            std::function<void()> reopen) {
    if (!word) return;
    if (gate) *gate = false;
    // The gate reopens after 0.2 + 2 + 0.2 = 2.4 s, from the word's own action. Stopping the
    // word's actions earlier leaves the gate closed, and the bool must live as long as the action
    // does.
    word->runAction(sequence(scaleTo(0.2s, scale), delay(2s), scaleTo(0.2s, 1.0f), callFunc([gate, reopen] {
                                 if (gate) *gate = true;
                                 if (reopen) reopen();
                             })));
    playSound(sound);
}

int ScreenLayer::playSound(const char* file, bool loop) {
    return audio().playEffect(file, loop);
}

// The target must be of kind Tag, TagIn or Node, because Rect and Always name no node to animate.
ScreenLayer::Rule ScreenLayer::wordRule(Target word, bool* gate, float scale, const char* sound,
                                        std::function<void()> reopen) {
    // The word node is looked up when the rule fires, so a rule by tag follows the child.
    return {word, gate, nullptr, [this, word, gate, scale, sound, reopen] {
                Node* node = word.kind == Target::Kind::Tag ? getChildByTag(word.childTag)
                             : word.kind == Target::Kind::TagIn && word.holder
                                 ? word.holder->getChildByTag(word.childTag)
                                 : word.holder;
                touchWord(node, gate, scale, sound, reopen);
            }};
}

// --- timelines -----------------------------------------------------------------------------

void ScreenLayer::after(Seconds d, std::function<void()> fn) {
    runAction(sequence(delay(d), callFunc(std::move(fn))));
}

// Each time gets its own action, and they run side by side: {1s, 3s} fires at 1 s and 3 s, not at
// 1 s and 4 s.
void ScreenLayer::after(std::initializer_list<Seconds> times, const std::function<void()>& fn) {
    for (Seconds t : times) after(t, fn);
}

// `then` runs after twice `half`, and the node ends at scale 1 whatever scale it started from.
// Without a node, `then` does not run either.
void ScreenLayer::pulseThen(Node* node, float peak, Seconds half, std::function<void()> then) {
    if (!node) return;
    node->runAction(sequence(scaleTo(half, peak), scaleTo(half, 1.0f), callFunc(std::move(then))));
}

void ScreenLayer::dropIn(std::initializer_list<Drop> pieces, Seconds duration, std::function<void()> then,
                         Seconds rest) {
    // Set once a piece carries `then`, so the call-back runs once however many pieces fall. All
    // pieces share one duration, so the carrier lands with the others; if every piece is missing,
    // `then` never runs.
    bool carried = false;
    for (const auto& piece : pieces) {
        if (!piece.node) continue;
        auto fall = ease(Ease::BounceOut, piece.by ? moveBy(duration, piece.to) : moveTo(duration, piece.to));
        if (then && !carried) {
            piece.node->runAction(sequence(fall, delay(rest), callFunc(then)));
            carried = true;
        } else {
            piece.node->runAction(fall);
        }
    }
}

// Meant for nodes whose resting scale is 1. Other actions on the node, such as a frame animation,
// end too and must be started again by the caller.
void ScreenLayer::stopPulse(Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setScale(1.0f);
}

// --- buttons -------------------------------------------------------------------------------

MenuItemImage* ScreenLayer::addButton(const char* normal, const char* selected, Point at, int z, int tag,
                                      std::function<void()> onClick) {
    auto item = MenuItemImage::create(normal, selected, [onClick](Node*) {
        if (onClick) onClick();
    });
    if (!item) return nullptr;
    auto menu = Menu::create(item);
    menu->setPosition(at);
    // The tag and z go to the menu, not to the item, so a lookup by this tag finds the menu.
    addChild(menu, z, tag);
    return item.get();
}

// --- what the screen owns ------------------------------------------------------------------

void ScreenLayer::reportPageView(const std::string& name) {
    sendUmengMsg(name, kUMengPageBegin);
    pageViews_.push_back(name);
}

// An atlas loaded twice with WhileShown is listed twice and released twice, which keeps retains
// and releases even. With Keep, this screen never gives its retain back.
void ScreenLayer::loadAtlas(const char* plist, AtlasUse use) {
    Engine::current().frames().retainAtlas(plist);
    if (use == AtlasUse::WhileShown) atlases_.emplace_back(plist);
}

void ScreenLayer::preload(std::initializer_list<const char*> files) {
    auto& textures = Engine::current().textures();
    for (const char* file : files) preloaded_.push_back(textures.prefetch(file));
}

void ScreenLayer::prefetchScreen(const std::string& className) {
    // The handles are appended to those from preload, so several calls add up.
    auto held = ScreenRegistry::prefetch(className);
    preloaded_.insert(preloaded_.end(), held.begin(), held.end());
}

void ScreenLayer::preloadFont(const char* font, float size) {
    Label::openFont(font, size);
}

// --- frame cycle ---------------------------------------------------------------------------

std::string FrameCycle::frameName(int i) const {
    char name[128];
    std::snprintf(name, sizeof name, format_.c_str(), i);
    return name;
}

// With first 1 and last 3, leaving index 3 shows frame 1; ByOld picks sounds[2] and ByNew
// sounds[0]. An index without an entry, or with a null one, is silent. Without `play` the sound
// goes straight to the audio engine, past ScreenLayer::playSound and its overrides. A null sprite
// still advances the index.
int FrameCycle::step(Sprite* sprite, const std::function<void(const char*)>& play) {
    const int old = index_;
    index_ = old >= last_ ? first_ : old + 1;
    const int chosen = (by_ == Sound::ByOld ? old : index_) - first_;
    if (chosen >= 0 && size_t(chosen) < sounds_.size() && sounds_[size_t(chosen)]) {
        if (play)
            play(sounds_[size_t(chosen)]);
        else
            audio().playEffect(sounds_[size_t(chosen)]);
    }
    if (sprite) sprite->setDisplayFrame(Engine::current().frames().spriteFrameByName(frameName(index_)));
    return index_;
}
