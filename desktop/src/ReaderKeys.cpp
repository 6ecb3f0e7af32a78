/*
 * Turns a key's name into a ReaderKey, and a ReaderKey into the design-space point to tap in the
 * running scene. Home is looked for by its picture among all the shown nodes, the arrows by their
 * tag below a TzStoyBaseScene. A control that is absent or hidden gives nullopt, so there is no
 * point to tap.
 */
#include "ReaderKeys.hpp"

#include "SceneQuery.hpp"
#include "Trace.hpp"
#include "TzStoyBaseScene.hpp"

namespace desk {

namespace {
// The picture of the home button on every screen that has one.
constexpr const char* kHomePicture = "y1homg.png";

eng::Point centre(const eng::Node& node) {
    const eng::Rect box = worldBox(node);
    return {box.midX(), box.midY()};
}
}  // namespace

std::optional<ReaderKey> readerKeyNamed(const std::string& name) {
    if (name == "right" || name == "pagedown" || name == "space") return ReaderKey::Next;
    if (name == "left" || name == "pageup") return ReaderKey::Back;
    if (name == "home") return ReaderKey::Home;
    return std::nullopt;
}

std::optional<eng::Point> readerKeyPoint(const eng::Node* scene, ReaderKey key) {
    if (!scene) return std::nullopt;
    if (key == ReaderKey::Home) {
        const eng::Node* home =
            topmostShown(scene, [](const eng::Node& node) { return nodeImage(node) == kHomePicture; });
        if (!home) return std::nullopt;
        return centre(*home);
    }
    const int tag = key == ReaderKey::Next ? TzStoyBaseScene::kNextArrowTag : TzStoyBaseScene::kBackArrowTag;
    for (const auto& child : scene->children()) {
        // Only direct children of the scene are tried; a hidden arrow does not end the search.
        if (!dynamic_cast<const TzStoyBaseScene*>(child.get())) continue;
        const eng::Node* arrow = child->getChildByTag(tag);
        if (arrow && shownInTree(*arrow)) return centre(*arrow);
    }
    return std::nullopt;
}

}  // namespace desk
