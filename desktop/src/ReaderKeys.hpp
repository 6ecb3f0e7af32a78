#pragma once
// The keys a reader expects: Right, Page Down and Space turn to the next page and Left and
// Page Up to the previous one, through the page's own arrows; Home is the home button. Each
// is a tap at the centre of that control, through the ordinary touch path, so the page's
// rules, pulses and sounds apply as they do to a finger; a screen without the control (page
// 16 hides its next arrow, the menus have no arrows) gets nothing.
#include <optional>
#include <string>

#include "engine/base/Geometry.hpp"
#include "engine/scene/Node.hpp"

namespace desk {

enum class ReaderKey { Next, Back, Home };

// The script's names: right, pagedown and space (Next), left and pageup (Back), home.
std::optional<ReaderKey> readerKeyNamed(const std::string& name);

// Where the tap for `key` lands in the running scene (design space); nothing when the scene
// shows no such control.
std::optional<eng::Point> readerKeyPoint(const eng::Node* scene, ReaderKey key);

}  // namespace desk
