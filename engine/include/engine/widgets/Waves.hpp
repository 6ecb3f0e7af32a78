#pragma once
// The waves grid effect. While it runs, the target and its subtree are drawn as a grid of
// columns x rows cells over each picture, and every grid vertex is displaced by sine waves:
// `horizontal` moves vertices up and down with a wave running along x, `vertical` moves
// them left and right with a wave running along y. At normalised time t a vertex at
// (x, y) of the target's space moves by
//     vertical:   dx = amplitude * sin(2 pi * waves * t + 0.01 * y)
//     horizontal: dy = amplitude * sin(2 pi * waves * t + 0.01 * x)
// so `waves` full waves pass over the duration. Effects on one node add up: two effects
// running at once both show. When an effect ends or is stopped its displacement goes,
// and a node with no running effect is drawn flat again, as before.
#include "engine/actions/Action.hpp"

namespace eng {

struct GridSize {
    int columns = 1, rows = 1;
};

Ptr<Tween> waves(Seconds d, GridSize grid, unsigned waves, float amplitude, bool horizontal, bool vertical);

// The displacement one waves effect gives a point of the target's space at time t (0-1).
Point wavesDisplacement(Point local, float t, unsigned waves, float amplitude, bool horizontal,
                        bool vertical);

// Effects now deforming a node (running and not stopped).
size_t activeGridEffectCount(const Node& node);

}  // namespace eng
