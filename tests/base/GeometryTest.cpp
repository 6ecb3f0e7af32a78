// Rectangles with inclusive edges, and affine transforms: composition, inversion, boxes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/base/Geometry.hpp"

namespace {

using eng::AffineTransform;
using eng::Point;
using eng::Rect;

// One row of the hit table below. The rectangle reads x, y, width, height, so {10, 10, 20, 20}
// spans 10 to 30 on both axes. The name ends up in a test name, so it must be unique in the table
// and hold only letters, digits and underscores.
struct HitCase {
    std::string name;
    Rect rect;
    Point point;
    bool inside;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// rather than the raw bytes of the struct.
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

// Page 3's cheese (475, 42, 61, 53) and nuts (383, 34, 92, 94) share the line x = 475.
const HitCase kHits[] = {
    {"Inside", {10, 10, 20, 20}, {15, 15}, true},
    {"LeftEdge", {10, 10, 20, 20}, {10, 15}, true},
    {"RightEdge", {10, 10, 20, 20}, {30, 15}, true},
    {"TopRightCorner", {10, 10, 20, 20}, {30, 30}, true},
    {"JustOutside", {10, 10, 20, 20}, {30.01f, 15}, false},
    {"Below", {10, 10, 20, 20}, {15, 9.99f}, false},
    {"ZeroWidthContainsNothing", {10, 10, 0, 20}, {10, 15}, false},
    {"ZeroHeightContainsNothing", {10, 10, 20, 0}, {15, 10}, false},
    {"SharedLineInTheCheese", {475, 42, 61, 53}, {475, 60}, true},
    {"SharedLineInTheNuts", {383, 34, 92, 94}, {475, 60}, true},
};

class RectHit : public ::testing::TestWithParam<HitCase> {};

TEST_P(RectHit, EdgesAreInsideAndEmptyRectanglesHoldNothing) {
    EXPECT_EQ(GetParam().rect.containsPoint(GetParam().point), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Each, RectHit, ::testing::ValuesIn(kHits),
                         [](const auto& tp) { return tp.param.name; });

TEST(Rect, TouchingRectanglesIntersect) {
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersectsRect(Rect(10, 10, 5, 5)));
    // The first rectangle ends at x = 10 and the second starts at 10.5; the gap on one axis is
    // enough to keep them apart.
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersectsRect(Rect(10.5f, 0, 5, 5)));
}

TEST(AffineTransform, ComposesRightToLeftAndInvertsBack) {
    const AffineTransform shift{1, 0, 0, 1, 10, 20};
    const AffineTransform twice{2, 0, 0, 2, 0, 0};
    // (1, 1) doubles to (2, 2) and then shifts to (12, 22).
    EXPECT_EQ((shift * twice).apply(Point(1, 1)), Point(12, 22)) << "scale first, then shift";
    // With the factors swapped the shift comes first: (1, 1) goes to (11, 21), which doubles to
    // (22, 42).
    EXPECT_EQ((twice * shift).apply(Point(1, 1)), Point(22, 42));
    const AffineTransform turned{0, -1, 1, 0, 5, 5};  // a clockwise quarter turn, then a shift
    const Point p = turned.inverted().apply(turned.apply(Point(3, -4)));
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, -4, 1e-5);
    // All four linear terms are zero, so the determinant is zero and there is nothing to divide by
    // when inverting.
    const AffineTransform flat{0, 0, 0, 0, 1, 1};
    EXPECT_EQ(flat.inverted().apply(Point(7, 8)), Point(7, 8))
        << "a singular transform inverts to the identity";
}

TEST(AffineTransform, TheBoxOfATransformedRectangleHoldsAllItsCorners) {
    const AffineTransform turned{0, -1, 1, 0, 0, 0};
    // Here (x, y) goes to (y, -x), so the corner (100, 50) lands on (50, -100) and the box reaches
    // down to y = -100.
    EXPECT_EQ(turned.apply(Rect(0, 0, 100, 50)), Rect(0, -100, 50, 100));
}

}  // namespace
