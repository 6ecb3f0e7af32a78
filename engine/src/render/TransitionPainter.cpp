#include "engine/render/TransitionPainter.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

Color4B withAlpha(Color4B c, float opacity) {
    return Color4B{c.r, c.g, c.b, uint8_t(std::lround(std::clamp(opacity, 0.0f, 1.0f) * float(c.a)))};
}

Color4B mix(Color4B a, Color4B b, float t) {
    auto lerp = [t](uint8_t x, uint8_t y) {
        return uint8_t(std::lround(float(x) + (float(y) - float(x)) * t));
    };
    return Color4B{lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

// A horizontal gradient over node-space x0..x1 (full page height): `left` at x0, `right` at x1.
void band(Renderer& r, const DrawState& base, float x0, float x1, float height, Color4B left, Color4B right) {
    if (x1 <= x0) return;
    const AffineTransform& m = base.transform;
    const Point corners[4] = {m.apply({x0, 0}), m.apply({x1, 0}), m.apply({x1, height}),
                              m.apply({x0, height})};
    const Color4B l = withAlpha(left, base.opacity), rr = withAlpha(right, base.opacity);
    const Color4B colors[4] = {l, rr, rr, l};
    fillQuad(r, corners, colors);
}

constexpr Color4B kPaperAtCrease{252, 249, 240, 255};
constexpr Color4B kPaperAtEdge{222, 213, 192, 255};
constexpr Color4B kShadow{0, 0, 0, 120};
constexpr Color4B kNoShadow{0, 0, 0, 0};

}  // namespace

float pageTurnFoldX(float turned, float width) {
    return width * (1.0f - std::clamp(turned, 0.0f, 1.0f));
}

void drawPageTurn(Renderer& r, const DrawState& base, Node* turning, Node* beneath, float turned, Size page) {
    turned = std::clamp(turned, 0.0f, 1.0f);
    const float w = page.width, h = page.height;
    const float fold = pageTurnFoldX(turned, w);
    if (beneath && turned > 0) {
        if (turning && turned < 1.0f) {
            // Only the uncovered part, right of the crease: the sheet lies over the rest, and a
            // page is paper, not glass. Half the pixels of a turn on average.
            r.pushClip(base.transform.apply(Rect(fold, 0, w - fold, h)));
            beneath->visit(r, base);
            r.popClip();
        } else {
            beneath->visit(r, base);
        }
    }
    if (!turning || turned >= 1.0f) return;
    if (turned <= 0) {
        turning->visit(r, base);
        return;
    }

    const float flapEdge = 2 * fold - w;  // where the folded-over sheet ends (may lie off the page)
    const float lifted = w - fold;        // how much of the sheet is folded over

    // The uncovered page lies in the folded sheet's shadow next to the crease.
    band(r, base, fold, std::min(w, fold + std::min(56.0f, lifted * 0.6f)), h, kShadow, kNoShadow);

    // The part of the sheet still lying flat.
    r.pushClip(base.transform.apply(Rect(0, 0, fold, h)));
    turning->visit(r, base);
    r.popClip();

    // The back of the folded part: paper, brightest at the crease where it bends towards the
    // light. The sheet is lifted by its bottom corner, so its free edge leans: the fold reaches
    // further at the bottom than at the top.
    const float lean = lifted * 0.12f;
    const float bottomEdge = std::max(0.0f, flapEdge),
                topEdge = std::max(0.0f, std::min(fold, flapEdge + lean));
    auto shade = [&](float x) {
        return mix(kPaperAtCrease, kPaperAtEdge, lifted > 0 ? (fold - x) / lifted : 0);
    };
    const AffineTransform& m = base.transform;
    {
        const Point corners[4] = {m.apply({bottomEdge, 0}), m.apply({fold, 0}), m.apply({fold, h}),
                                  m.apply({topEdge, h})};
        const Color4B colors[4] = {
            withAlpha(shade(bottomEdge), base.opacity), withAlpha(kPaperAtCrease, base.opacity),
            withAlpha(kPaperAtCrease, base.opacity), withAlpha(shade(topEdge), base.opacity)};
        fillQuad(r, corners, colors);
    }
    // The crease itself.
    band(r, base, std::max(bottomEdge, fold - 14), fold, h, Color4B{120, 105, 80, 0},
         Color4B{120, 105, 80, 110});
    // The shadow the folded sheet throws on the flat part beyond its free edge.
    if (flapEdge > 0) {
        const float reach = 28;
        const Point corners[4] = {m.apply({bottomEdge - reach, 0}), m.apply({bottomEdge, 0}),
                                  m.apply({topEdge, h}), m.apply({topEdge - reach, h})};
        const Color4B none = withAlpha(kNoShadow, base.opacity),
                      dark = withAlpha(Color4B{0, 0, 0, 80}, base.opacity);
        const Color4B colors[4] = {none, dark, dark, none};
        fillQuad(r, corners, colors);
    }
}

void drawSlideInB(Renderer& r, const DrawState& base, Node* incoming, Node* outgoing, float progress,
                  Size page) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    const float eased = 1 - (1 - p) * (1 - p);
    auto shifted = [&](float dy) {
        DrawState s = base;
        s.transform = base.transform * AffineTransform{1, 0, 0, 1, 0, dy};
        return s;
    };
    if (outgoing && p < 1) outgoing->visit(r, shifted(eased * page.height));
    if (incoming) incoming->visit(r, shifted(-(1 - eased) * page.height));
}

}  // namespace eng
