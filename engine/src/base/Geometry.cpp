/*
 * Maps a rectangle through a transform and returns the upright box around the result.
 */
#include "engine/base/Geometry.hpp"

#include <algorithm>

namespace eng {

Rect AffineTransform::apply(const Rect& r) const {
    // A rotation can make each corner the outermost one: a quarter turn makes a 4 by 2 box 2 by 4.
    const Point corners[4] = {apply(Point(r.minX(), r.minY())), apply(Point(r.maxX(), r.minY())),
                              apply(Point(r.maxX(), r.maxY())), apply(Point(r.minX(), r.maxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace eng
