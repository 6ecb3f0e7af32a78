#pragma once
// How the two scene transitions look; the transition scene calls these from its visit() with
// the scenes it shows. Pure drawing: nothing here changes a scene or the transition's timing.
#include "engine/base/Geometry.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

// A page turned over like a sheet of paper: the page folds along a vertical line that sweeps
// from its right edge to its left, the folded part showing the back of the sheet (plain paper,
// lit towards the crease) and throwing a shadow on the page it uncovers. `turning` is the sheet
// being turned, `beneath` the page under it (either may be null); `turned` runs from 0 (flat,
// nothing uncovered) to 1 (turned away). A backwards turn is the same picture with the incoming
// page as the sheet and `turned` running from 1 to 0. `page` is the page size in node space.
void drawPageTurn(Renderer& r, const DrawState& base, Node* turning, Node* beneath, float turned, Size page);

// The incoming scene rises from below the window and pushes the outgoing one out at the top;
// `progress` 0 to 1 (eased out, so the page settles gently).
void drawSlideInB(Renderer& r, const DrawState& base, Node* incoming, Node* outgoing, float progress,
                  Size page);

// Where the fold of a page turn lies (node space x) for `turned` of a page `width` wide.
float pageTurnFoldX(float turned, float width);

}  // namespace eng
