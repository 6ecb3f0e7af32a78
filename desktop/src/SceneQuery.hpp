#pragma once
// Questions the driver and the player ask of the running scene: where a node stands in the
// design space, whether it shows, what lies under a point.
#include <functional>

#include "engine/base/Geometry.hpp"
#include "engine/scene/Node.hpp"

namespace desk {

// Whether the node and every node above it are visible.
bool shownInTree(const eng::Node& node);

// The axis-aligned box around the node's content in the design space (origin bottom left).
eng::Rect worldBox(const eng::Node& node);

// The node drawn last whose content holds the design-space point, among the nodes that show:
// what a finger there would see. Null when none does (or `root` is null).
const eng::Node* topmostNodeAt(const eng::Node* root, eng::Point design);

// The node drawn last that shows and matches, searched from the top down; null when none.
const eng::Node* topmostShown(const eng::Node* root, const std::function<bool(const eng::Node&)>& match);

}  // namespace desk
