/*
 * Sizes a scene to the visible stage, or to 1280 x 768 without an engine.
 */
#include "engine/scene/Scene.hpp"

#include "engine/Engine.hpp"

namespace eng {

Ptr<Scene> Scene::create() {
    return make<Scene>();
}

Scene::Scene() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    Engine* e = Engine::currentOrNull();
    setContentSize(e ? e->director().visibleSize() : Size{1280, 768});
}

Node* Scene::screenLayer() const {
    // Children are sorted, so the front one has the lowest z.
    return children().empty() ? nullptr : children().front().get();
}

}  // namespace eng
