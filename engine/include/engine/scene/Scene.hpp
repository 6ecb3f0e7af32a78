#pragma once
#include "engine/scene/Node.hpp"

namespace eng {

// The root of what is shown; sized to the visible size, anchor ignored for positioning.
class Scene : public Node {
public:
    static Ptr<Scene> create();
    Scene();
    // The screen layer of the scene: its first child (what scene events and dumps name).
    Node* screenLayer() const;
};

}  // namespace eng
