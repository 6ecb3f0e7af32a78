// The page-turn's shading is drawn as stretched gradient pictures; it must look as the same
// gradients drawn the plain way, colours blended across each quad's corners, which is how
// the folded sheet, its crease and its shadows are defined below.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "RenderFixture.hpp"
#include "engine/render/TransitionPainter.hpp"

using namespace eng;
using namespace pbtest;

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

void corners(Renderer& r, const DrawState& base, const Point (&at)[4], const Color4B (&colors)[4]) {
    const AffineTransform& m = base.transform;
    const Point p[4] = {m.apply(at[0]), m.apply(at[1]), m.apply(at[2]), m.apply(at[3])};
    const Color4B c[4] = {withAlpha(colors[0], base.opacity), withAlpha(colors[1], base.opacity),
                          withAlpha(colors[2], base.opacity), withAlpha(colors[3], base.opacity)};
    fillQuad(r, p, c);
}

// The turn with every gradient as vertex colours: the look the painter keeps.
void plainPageTurn(Renderer& r, const DrawState& base, Node* turning, Node* beneath, float turned,
                   Size page) {
    const float w = page.width, h = page.height;
    const float fold = pageTurnFoldX(turned, w);
    r.pushClip(base.transform.apply(Rect(fold, 0, w - fold, h)));
    beneath->visit(r, base);
    r.popClip();
    const float flapEdge = 2 * fold - w, lifted = w - fold, lean = lifted * 0.12f;
    const Color4B crease{252, 249, 240, 255}, edge{222, 213, 192, 255};
    const Color4B shadow{0, 0, 0, 120}, none{0, 0, 0, 0};
    const float shadowEnd = std::min(w, fold + std::min(56.0f, lifted * 0.6f));
    corners(r, base, {{fold, 0}, {shadowEnd, 0}, {shadowEnd, h}, {fold, h}}, {shadow, none, none, shadow});
    r.pushClip(base.transform.apply(Rect(0, 0, fold, h)));
    turning->visit(r, base);
    r.popClip();
    const float bottomEdge = std::max(0.0f, flapEdge),
                topEdge = std::max(0.0f, std::min(fold, flapEdge + lean));
    const auto shade = [&](float x) { return mix(crease, edge, (fold - x) / lifted); };
    corners(r, base, {{bottomEdge, 0}, {fold, 0}, {fold, h}, {topEdge, h}},
            {shade(bottomEdge), crease, crease, shade(topEdge)});
    const float creaseStart = std::max(bottomEdge, fold - 14);
    const Color4B clear{120, 105, 80, 0}, dark{120, 105, 80, 110};
    corners(r, base, {{creaseStart, 0}, {fold, 0}, {fold, h}, {creaseStart, h}}, {clear, dark, dark, clear});
    if (flapEdge > 0) {
        const Color4B edgeDark{0, 0, 0, 80};
        corners(r, base, {{bottomEdge - 28, 0}, {bottomEdge, 0}, {topEdge, h}, {topEdge - 28, h}},
                {none, edgeDark, edgeDark, none});
    }
}

// The share of pixels with a colour channel more than `tolerance` apart.
double differing(const Image& a, const Image& b, int tolerance) {
    size_t beyond = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++beyond;
                break;
            }
    return double(beyond) / double(a.rgba.size() / 4);
}

class PageTurnLook : public RenderTest {
  protected:
    Ptr<Node> page(const char* name, Color4B left, Color4B right) {
        addPicture(name, halvesImage(1280, 768, left, right));
        auto sprite = Sprite::create(name);
        sprite->setAnchorPoint({0, 0});
        return sprite;
    }
    Image draw(bool plain, float turned, float opacity = 1) {
        output_->beginFrame();
        DrawState base;
        base.opacity = opacity;
        if (plain)
            plainPageTurn(*output_, base, turning_.get(), beneath_.get(), turned, Size(1280, 768));
        else
            drawPageTurn(*output_, base, turning_.get(), beneath_.get(), turned, Size(1280, 768));
        output_->endFrame();
        return output_->readPixels();
    }
    Ptr<Node> turning_ = page("turning.png", {200, 40, 40, 255}, {40, 160, 60, 255});
    Ptr<Node> beneath_ = page("beneath.png", {40, 60, 200, 255}, {230, 200, 40, 255});
};

// Every 1/40 of the turn, on outputs smaller and larger than the design and at half opacity.
// The pictures differ by rounding only (a channel by 3), but for a column or two: the one the
// crease runs through, which the plain drawing leaves to the flat page and this one to the
// uncovered page as the pixel centre says, and SDL's stretched pictures, which sample a
// little differently under a clip of another width. A lost, moved or mis-shaded gradient
// changes tens of columns.
TEST_F(PageTurnLook, MatchesThePlainGradientsThroughoutTheTurn) {
    struct Case {
        int width, height;
        float opacity;
    };
    for (const Case c :
         {Case{1280, 768, 1}, Case{1024, 600, 1}, Case{2048, 1536, 1}, Case{1280, 768, 0.5f}}) {
        makeOutput(c.width, c.height);
        for (int i = 1; i < 40; ++i) {
            const float turned = float(i) / 40;
            const Image plain = draw(true, turned, c.opacity), stretched = draw(false, turned, c.opacity);
            const double beyond = differing(plain, stretched, 3);
            EXPECT_LE(beyond, 3.0 / c.width)
                << c.width << " x " << c.height << " at opacity " << c.opacity << ", " << turned << " turned";
        }
    }
}

}  // namespace
