/*
 * Draws part of a sprite according to a percentage, either as a rectangle cut from it or as a fan
 * swept around a midpoint. Both take the sprite's quad and blend its corners and its texture
 * coordinates at the same normalised points, so the picture is cropped, not squeezed. The tweens
 * change the percentage over time through setPercentage.
 */
#include "engine/widgets/ProgressTimer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/Renderer.hpp"

namespace eng {

namespace {

Point clamp01(Point p) {
    return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

// Bilinear blend of four corners (bl, br, tr, tl) at normalised (s, t).
template <class V>
V blend(const V c[4], float s, float t) {
    const V bottom = c[0] + (c[1] - c[0]) * s;
    const V top = c[3] + (c[2] - c[3]) * s;
    return bottom + (top - bottom) * t;
}

// Without a given start, the percentage is read in begin and not at construction, so the tween
// starts from where the bar stands by then. If the target is not a ProgressTimer, bar_ is null and
// update does nothing.
class ProgressTween final : public Tween {
  public:
    ProgressTween(Seconds d, float to) : Tween(d), to_(to) {}
    ProgressTween(Seconds d, float from, float to) : Tween(d), from_(from), to_(to), hasFrom_(true) {}
    void begin() override {
        bar_ = dynamic_cast<ProgressTimer*>(target());
        if (bar_ && !hasFrom_) from_ = bar_->percentage();
    }
    void update(float t) override {
        if (bar_) bar_->setPercentage(from_ + (to_ - from_) * t);
    }

  private:
    ProgressTimer* bar_ = nullptr;
    float from_ = 0, to_ = 0;
    bool hasFrom_ = false;
};

}  // namespace

Ptr<ProgressTimer> ProgressTimer::create(const Ptr<Sprite>& sprite) {
    if (!sprite) return nullptr;
    Ptr<ProgressTimer> bar = make<ProgressTimer>();
    bar->setSprite(sprite);
    return bar;
}

ProgressTimer::ProgressTimer() {
    setAnchorPoint({0.5f, 0.5f});
}

void ProgressTimer::setSprite(const Ptr<Sprite>& sprite) {
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->contentSize() : Size());
}

void ProgressTimer::setMidpoint(Point midpoint) {
    midpoint_ = clamp01(midpoint);
}
void ProgressTimer::setBarChangeRate(Point rate) {
    rate_ = clamp01(rate);
}
void ProgressTimer::setPercentage(float percent) {
    // NaN is tested first because std::clamp would hand it back unchanged.
    percentage_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

Rect ProgressTimer::barRegion() const {
    const float alpha = percentage_ / 100.0f;
    if (alpha <= 0) return Rect();
    // Per axis the shown extent is the whole (rate 0) or alpha (rate 1); it grows out of
    // the midpoint so that the midpoint divides it in the same ratio as it divides 0-1.
    const float ex = (1 - rate_.x) + rate_.x * alpha;
    const float ey = (1 - rate_.y) + rate_.y * alpha;
    // With midpoint (0.5, 0.5), rate (1, 0) and 40 percent, ex is 0.4 and ey is 1, which gives a
    // full-height strip from x 0.3 to 0.7. With a midpoint x of 0 it would grow from the left
    // edge.
    return Rect(midpoint_.x * (1 - ex), midpoint_.y * (1 - ey), ex, ey);
}

void ProgressTimer::draw(Renderer& renderer, const DrawState& state) {
    if (!sprite_ || percentage_ <= 0) return;
    if (type_ == Type::Bar)
        drawBar(renderer, state);
    else
        drawRadial(renderer, state);
}

void ProgressTimer::drawBar(Renderer& renderer, const DrawState& state) {
    // The sprite's quad as if drawn at this node with no transform of its own.
    DrawState inner = state;
    inner.opacity = state.opacity * float(sprite_->opacity()) / 255.0f;
    Sprite::Quad q = sprite_->quad(inner);
    if (!q.valid) return;
    const Color3B sc = sprite_->color(), mine = color();
    // Dividing by 255 makes white neutral: 200 * 255 / 255 is 200 again.
    q.color.r = uint8_t(sc.r * mine.r / 255);
    q.color.g = uint8_t(sc.g * mine.g / 255);
    q.color.b = uint8_t(sc.b * mine.b / 255);
    if (q.color.a == 0) return;
    const Rect r = barRegion();
    const float s0 = r.minX(), s1 = r.maxX(), t0 = r.minY(), t1 = r.maxY();
    // The pairs follow the corner order that blend expects: bottom left, bottom right, top right,
    // top left.
    const float s[4] = {s0, s1, s1, s0}, t[4] = {t0, t0, t1, t1};
    Point corners[4], uv[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = blend(q.corners, s[i], t[i]);
        uv[i] = blend(q.uv, s[i], t[i]);
    }
    drawQuad(renderer, sprite_->texture().get(), corners, uv, q.color);
}

void ProgressTimer::drawRadial(Renderer& renderer, const DrawState& state) {
    DrawState inner = state;
    inner.opacity = state.opacity * float(sprite_->opacity()) / 255.0f;
    const Sprite::Quad q = sprite_->quad(inner);
    if (!q.valid || q.color.a == 0) return;
    // A fan around the midpoint, clockwise from twelve o'clock, its rim on the box's edge.
    const float sweep = float(2 * std::numbers::pi) * percentage_ / 100.0f;
    // A full circle has 64 wedges and a small one at least one; 25 percent gives 16.
    const int segments = std::max(1, int(std::ceil(percentage_ / 100.0f * 64)));
    const Size size = contentSize();
    const float w = size.width > 0 ? size.width : 1, h = size.height > 0 ? size.height : 1;
    auto rim = [&](float angle) {
        // Direction in normalised box space; extended from the midpoint to the box's edge.
        float dx = std::sin(reverse_ ? -angle : angle) / w, dy = std::cos(angle) / h;
        // k becomes the smallest stretch that reaches an edge; an axis with no component sets no
        // limit. In a box of 100 by 100 with a centred midpoint, angle 0 gives dy 0.01 and k 50,
        // so the point is (0.5, 1). Dividing by w and h keeps angles true in a box that is not
        // square.
        float k = 1e9f;
        if (dx > 0) k = std::min(k, (1 - midpoint_.x) / dx);
        if (dx < 0) k = std::min(k, -midpoint_.x / dx);
        if (dy > 0) k = std::min(k, (1 - midpoint_.y) / dy);
        if (dy < 0) k = std::min(k, -midpoint_.y / dy);
        return Point(midpoint_.x + dx * k, midpoint_.y + dy * k);
    };
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    vertices.push_back(
        {blend(q.corners, midpoint_.x, midpoint_.y), blend(q.uv, midpoint_.x, midpoint_.y), q.color});
    for (int i = 0; i <= segments; ++i) {
        const Point p = rim(sweep * float(i) / float(segments));
        vertices.push_back({blend(q.corners, p.x, p.y), blend(q.uv, p.x, p.y), q.color});
        // Vertex 0 is the midpoint and rim point i is vertex i + 1, so each triangle joins rim
        // points i - 1 and i.
        if (i > 0) indices.insert(indices.end(), {0, i, i + 1});
    }
    renderer.drawTriangles(sprite_->texture().get(), vertices, indices);
}

Ptr<Tween> progressTo(Seconds d, float percent) {
    return make<ProgressTween>(d, percent);
}
Ptr<Tween> progressFromTo(Seconds d, float fromPercent, float toPercent) {
    return make<ProgressTween>(d, fromPercent, toPercent);
}

}  // namespace eng
