#include "engine/core/GraphicsContext.hpp"

#include "engine/Engine.hpp"
#include "engine/widgets/Label.hpp"

namespace eng {

void GraphicsContext::recreated(Engine& engine) {
    // Pixels first (files read again, generation bumped so every texture is uploaded anew
    // on its next draw), then the labels' glyphs, then the news for whoever listens.
    engine.textures().reloadAllTextures();
    Label::reloadAllLabels();
    engine.notifications().post(kEventComeToForeground);
}

}  // namespace eng
