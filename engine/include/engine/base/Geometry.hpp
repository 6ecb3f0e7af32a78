/*
 * Plain value types that are copied freely and own nothing; apart from the out-of-line box
 * overload of apply, everything is computed inline. Rect builds on Point and Size and derives its
 * edges on demand, so changing origin or size needs no further update. AffineTransform carries
 * points between coordinate spaces: compose with operator*, map with apply, and go back with
 * inverted.
 */
#pragma once
// Points, sizes, rectangles and affine transforms in the 2D design space
// (origin bottom left, y up). Rotation angles are degrees, positive clockwise.
#include <cmath>
#include <cstdint>

namespace eng {

struct Point {
    float x = 0, y = 0;
    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}
    constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    constexpr Point operator*(float s) const { return {x * s, y * s}; }
    constexpr Point& operator+=(Point o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Point& operator-=(Point o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact float comparison with no tolerance, so values reached by different arithmetic may
    // compare unequal.
    constexpr bool operator==(const Point&) const = default;
    float length() const { return std::hypot(x, y); }
};
using Vec2 = Point;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    // Edges are inclusive; a rectangle with zero width or height contains nothing.
    constexpr bool containsPoint(Point p) const {
        if (size.width <= 0 || size.height <= 0) return false;
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Touching edges count as an overlap: x ranges 0..10 and 10..15 intersect. Size is not
    // checked, so a zero-width rectangle can intersect although containsPoint rejects every point
    // for it.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity, which identity() and the fallback in inverted() rely on.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (*this) applied after `first`: result(p) = this(first(p)).
    constexpr AffineTransform operator*(const AffineTransform& first) const {
        // Order matters, because the offset of `first` passes through this scale: scale 2 with tx
        // 10, after a shift of 3, gives tx 2*3 + 10 = 16; swapped, it gives 13.
        return {a * first.a + c * first.b,        b * first.a + d * first.b,
                a * first.c + c * first.d,        b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A transform that flattens an axis (scale 0) has no inverse; the identity comes back
        // instead of a division by zero.
        if (det == 0) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is undone after the inverse scale: a = d = 2, tx = 10 gives ia = 0.5 and tx =
        // -5, so 16 maps back to 3.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // The axis-aligned box around a transformed rectangle.
    Rect apply(const Rect& r) const;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};
// Here 1 is a full channel, where the byte colours use 255.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

}  // namespace eng
