#include "engine/scene/Layer.hpp"

#include "engine/Engine.hpp"

namespace eng {

namespace {
Size windowSize() {
    if (Engine* e = Engine::currentOrNull()) return e->director().visibleSize();
    return {1280, 768};
}
}  // namespace

Ptr<Layer> Layer::create() {
    auto layer = make<Layer>();
    return layer->init() ? layer : nullptr;
}

Layer::Layer() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(windowSize());
}

Layer::~Layer() {
    // A layer normally leaves the stage (and unregisters) before it goes; this covers one
    // destroyed without leaving, so no dispatcher keeps a dangling pointer to it.
    if (Engine* e = Engine::currentOrNull()) {
        e->touch().removeDelegate(this);
        e->keypad().remove(this);
    }
}

bool Layer::init() {
    return true;
}

void Layer::registerWithTouchDispatcher() {
    Engine::current().touch().addTargetedDelegate(this, 0, false);
}

void Layer::unregisterTouch() {
    Engine::current().touch().removeDelegate(this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterTouch();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == keypadEnabled_) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        Engine::current().keypad().add(this);
    else
        Engine::current().keypad().remove(this);
}

void Layer::onEnter() {
    // The layer registers before its children enter, so a parent comes before its
    // children among handlers of equal priority.
    if (touchEnabled_) registerWithTouchDispatcher();
    if (keypadEnabled_) Engine::current().keypad().add(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterTouch();
    if (keypadEnabled_) Engine::current().keypad().remove(this);
    Node::onExit();
}

}  // namespace eng
