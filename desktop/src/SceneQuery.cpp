/*
 * Answers where a node stands, whether it shows and which node is on top, by walking the scene
 * tree. Both topmost searches share fromTheTop, which carries the node-to-design transform down
 * and stops at the first node its callback accepts. They first check that the root and its
 * ancestors show, since the walk itself tests visibility only from the root down.
 */
#include "SceneQuery.hpp"

namespace desk {

namespace {

eng::Rect contentRect(const eng::Node& node) {
    return {0, 0, node.contentSize().width, node.contentSize().height};
}

// Visits the shown subtree from the top of the drawing down (the reverse of drawing order:
// children with z >= 0 last drawn first, then the node, then its negative-z children) with
// each node's node-to-design transform, until `visit` answers true.
bool fromTheTop(const eng::Node& node, const eng::AffineTransform& parent,
                const std::function<bool(const eng::Node&, const eng::AffineTransform&)>& visit) {
    if (!node.isVisible()) return false;
    const eng::AffineTransform toWorld = parent * node.nodeToParentTransform();
    const auto& children = node.children();
    size_t i = children.size();
    // Needs children() sorted by rising z-order. With children at z -1, 0 and 2 the visits go 2,
    // 0, the node, -1; `i` carries over to the second loop.
    for (; i > 0 && children[i - 1]->zOrder() >= 0; --i)
        if (fromTheTop(*children[i - 1], toWorld, visit)) return true;
    if (visit(node, toWorld)) return true;
    for (; i > 0; --i)
        if (fromTheTop(*children[i - 1], toWorld, visit)) return true;
    return false;
}

// The start value for a walk, so that a root with a parent still yields design-space positions.
eng::AffineTransform parentToWorld(const eng::Node& node) {
    return node.parent() ? node.parent()->nodeToWorldTransform() : eng::AffineTransform::identity();
}

}  // namespace

bool shownInTree(const eng::Node& node) {
    for (const eng::Node* n = &node; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

eng::Rect worldBox(const eng::Node& node) {
    return node.nodeToWorldTransform().apply(contentRect(node));
}

const eng::Node* topmostNodeAt(const eng::Node* root, eng::Point design) {
    if (!root || !shownInTree(*root)) return nullptr;
    const eng::Node* hit = nullptr;
    fromTheTop(*root, parentToWorld(*root), [&](const eng::Node& node, const eng::AffineTransform& toWorld) {
        // The point is taken back into the node's own space, so a rotated node is tested by its
        // true outline, not by its wider worldBox.
        if (!contentRect(node).containsPoint(toWorld.inverted().apply(design))) return false;
        hit = &node;
        return true;
    });
    return hit;
}

const eng::Node* topmostShown(const eng::Node* root, const std::function<bool(const eng::Node&)>& match) {
    if (!root || !shownInTree(*root)) return nullptr;
    const eng::Node* found = nullptr;
    fromTheTop(*root, parentToWorld(*root), [&](const eng::Node& node, const eng::AffineTransform&) {
        if (!match(node)) return false;
        found = &node;
        return true;
    });
    return found;
}

}  // namespace desk
