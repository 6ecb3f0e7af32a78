#include "engine/render/TransitionPainter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/resources/Texture.hpp"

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

constexpr Color4B kPaperAtCrease{252, 249, 240, 255};
constexpr Color4B kPaperAtEdge{222, 213, 192, 255};
constexpr Color4B kCrease{120, 105, 80, 110};  // on the crease itself; clear 14 units away
constexpr Color4B kShadow{0, 0, 0, 120};       // on the uncovered page at the crease
constexpr Color4B kEdgeShadow{0, 0, 0, 80};    // under the folded sheet's free edge

// The shading is drawn as small gradient pictures stretched over its quads: a renderer copies
// a stretched picture far faster than it blends colours across triangles (a software
// renderer interpolates vertex colours pixel by pixel). Every gradient runs along u, left to
// right, over kRamp texels (steps well below one colour level however wide it is stretched),
// in a band of identical rows drawn from its middle, so filtering never reaches a neighbour.
constexpr int kRamp = 256, kBandRows = 4;
enum ShadowBand { kCreaseBand, kShadowBand, kEdgeShadowBand, kShadowBands };

struct Shading {
    Ptr<Texture> paper;    // the back of the sheet, opaque: drawn without blending
    Ptr<Texture> shadows;  // the ShadowBand gradients, over what lies beneath
};

template <typename Gradient>
Ptr<Texture> gradients(int bands, Gradient colour, const char* key) {
    Image image{kRamp, bands * kBandRows, {}};
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < kRamp; ++x) {
            const Color4B c = colour(y / kBandRows, (float(x) + 0.5f) / float(kRamp));
            uint8_t* p = &image.rgba[(size_t(y) * size_t(kRamp) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return Texture::create(std::move(image), key);
}

// Made once and kept for good (never freed at exit, when a renderer it was uploaded to may
// still be there without its context): every renderer uploads its own copy when it first
// draws them.
const Shading& shading() {
    static const Shading& made = *new Shading{
        gradients(
            1, [](int, float u) { return mix(kPaperAtEdge, kPaperAtCrease, u); }, "page-turn paper"),
        gradients(
            kShadowBands,
            [](int band, float u) {
                switch (band) {
                    case kCreaseBand:
                        return mix(withAlpha(kCrease, 0), kCrease, u);
                    case kShadowBand:
                        return mix(kShadow, withAlpha(kShadow, 0), u);
                    default:
                        return mix(withAlpha(kEdgeShadow, 0), kEdgeShadow, u);
                }
            },
            "page-turn shadows")};
    return made;
}

// Stretches band `band` of `texture` over a node-space quad (bottom left, bottom right, top
// right, top left), the gradient's u given at each corner.
void stretch(Renderer& r, const DrawState& base, const Texture& texture, int band, const Point (&corners)[4],
             const float (&u)[4]) {
    const float rows = float(texture.height());
    const float top = float(band * kBandRows + 1) / rows, bottom = float(band * kBandRows + 3) / rows;
    const AffineTransform& m = base.transform;
    const Point at[4] = {m.apply(corners[0]), m.apply(corners[1]), m.apply(corners[2]), m.apply(corners[3])};
    const Point uv[4] = {{u[0], bottom}, {u[1], bottom}, {u[2], top}, {u[3], top}};
    drawQuad(r, &texture, at, uv, withAlpha(Color4B{255, 255, 255, 255}, base.opacity));
}

// A horizontal gradient over node-space x0..x1 (full page height), u 0 at x0 and 1 at x1.
void band(Renderer& r, const DrawState& base, ShadowBand which, float x0, float x1, float height) {
    if (x1 <= x0) return;
    const Point corners[4] = {{x0, 0}, {x1, 0}, {x1, height}, {x0, height}};
    stretch(r, base, *shading().shadows, which, corners, {0, 1, 1, 0});
}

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
    // The sheet is lifted by its bottom corner, so its free edge leans: the fold reaches
    // further at the bottom than at the top.
    const float lean = lifted * 0.12f;
    const float bottomEdge = std::max(0.0f, flapEdge),
                topEdge = std::max(0.0f, std::min(fold, flapEdge + lean));

    // The uncovered page lies in the folded sheet's shadow next to the crease.
    band(r, base, kShadowBand, fold, std::min(w, fold + std::min(56.0f, lifted * 0.6f)), h);

    // The part of the sheet still lying flat. At full opacity the folded part hides what lies
    // under it, so only what is left of its free edge's top is drawn (a little more, for the
    // rounding of the edges), and nothing once the folded part covers the whole page.
    const bool hides = base.opacity >= 1.0f;
    const float flatEnd = hides ? std::min(fold, topEdge + 2) : fold;
    if (!hides || topEdge > 0) {
        r.pushClip(base.transform.apply(Rect(0, 0, flatEnd, h)));
        turning->visit(r, base);
        r.popClip();
    }

    // The back of the folded part: paper, brightest at the crease where it bends towards the
    // light (u runs from 0 at the free edge to 1 at the crease). Drawn as the upright part right
    // of the free edge's top, and the leaning part left of it, overlapping the upright part a
    // little so that no seam shows between them.
    const Texture& paper = *shading().paper;
    const auto paperU = [&](float x) { return (x - flapEdge) / lifted; };
    if (fold > topEdge) {
        const Point corners[4] = {{topEdge, 0}, {fold, 0}, {fold, h}, {topEdge, h}};
        const float u = paperU(topEdge);
        stretch(r, base, paper, 0, corners, {u, 1, 1, u});
    }
    if (topEdge > bottomEdge) {
        const float x1 = std::min(fold, topEdge + 2);
        const Point corners[4] = {{bottomEdge, 0}, {x1, 0}, {x1, h}, {topEdge, h}};
        stretch(r, base, paper, 0, corners, {paperU(bottomEdge), paperU(x1), paperU(x1), paperU(topEdge)});
    }
    // The crease itself.
    band(r, base, kCreaseBand, std::max(bottomEdge, fold - 14), fold, h);
    // The shadow the folded sheet throws on the flat part beyond its free edge.
    if (flapEdge > 0) {
        const float reach = 28;
        const Point corners[4] = {
            {bottomEdge - reach, 0}, {bottomEdge, 0}, {topEdge, h}, {topEdge - reach, h}};
        stretch(r, base, *shading().shadows, kEdgeShadowBand, corners, {0, 1, 1, 0});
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
