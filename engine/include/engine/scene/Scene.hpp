#pragma once
#include "engine/scene/Node.hpp"

namespace eng {

// The root of what is shown; sized to the visible size, anchor (centre) ignored for
// positioning. The director owns the running scene.
class Scene : public Node {
  public:
    static Ptr<Scene> create();
    Scene();
    // The screen layer of the scene: its first child (what scene events and dumps name);
    // null when the scene has no child.
    Node* screenLayer() const;
};

}  // namespace eng
