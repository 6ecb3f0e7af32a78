// Real screens with the generated placeholder pack, drawn offscreen: what is drawn is what the
// scene graph says, picture by picture, also on a surface of another shape.
#include <set>

#include "RenderFixture.hpp"
#include "ScreenRegistry.hpp"
#include "TzMainMenuScene.hpp"
#include "engine/Engine.hpp"

using namespace eng;
using namespace std::chrono_literals;
using namespace pbtest;

namespace {

// A sprite as drawn, in drawing order.
struct Drawn {
    const Sprite* sprite;
    Sprite::Quad quad;
};

// The same walk the nodes' visit() makes: negative z children, the node, the rest.
void collect(const Node& node, const DrawState& parent, std::vector<Drawn>& out) {
    if (!node.isVisible()) return;
    DrawState state;
    state.transform = parent.transform * node.nodeToParentTransform();
    state.opacity = parent.opacity * float(node.opacity()) / 255.0f;
    size_t i = 0;
    const auto& children = node.children();
    for (; i < children.size() && children[i]->zOrder() < 0; ++i) collect(*children[i], state, out);
    if (auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        Sprite::Quad q = sprite->quad(state);
        if (q.valid) out.push_back({sprite, q});
    }
    for (; i < children.size(); ++i) collect(*children[i], state, out);
}

// (u, v) of a point in a parallelogram quad (corners bl, br, tr, tl); false when outside.
bool inside(const Sprite::Quad& q, Point p, float& u, float& v) {
    const Point e1 = q.corners[1] - q.corners[0], e2 = q.corners[3] - q.corners[0], d = p - q.corners[0];
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (std::abs(det) < 1e-6f) return false;
    u = (d.x * e2.y - d.y * e2.x) / det;
    v = (e1.x * d.y - e1.y * d.x) / det;
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

class Screens : public RenderTest {
  protected:
    // For every sprite, five points inside it (two near its corners, clear of the label in its
    // middle); where that sprite is the topmost
    // thing drawn, fully opaque and its picture is plain around the point, the output must show
    // the picture's own colour there. Answers how many points were checked.
    int checkPlaceholders(const Image& out) {
        std::vector<Drawn> drawn;
        collect(*engine().director().runningScene(), DrawState{}, drawn);
        int checked = 0;
        static constexpr Point kAt[5] = {
            {0.34f, 0.3f}, {0.7f, 0.72f}, {0.22f, 0.8f}, {0.12f, 0.12f}, {0.88f, 0.9f}};
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Sprite::Quad& q = drawn[i].quad;
            if (q.color.a != 255 || !(q.color.r == 255 && q.color.g == 255 && q.color.b == 255)) continue;
            for (const Point f : kAt) {
                const Point p =
                    q.corners[0] + (q.corners[1] - q.corners[0]) * f.x + (q.corners[3] - q.corners[0]) * f.y;
                if (p.x < 1 || p.y < 1 || p.x > 1279 || p.y > 767) continue;  // off the window
                bool covered = false;
                float u = 0, v = 0;
                // Covered, or so close to something drawn later that pixel rounding may let it in.
                for (size_t j = i + 1; j < drawn.size() && !covered; ++j)
                    for (const Point d : {Point{0, 0}, Point{3, 0}, Point{-3, 0}, Point{0, 3}, Point{0, -3}})
                        covered = covered || inside(drawn[j].quad, p + d, u, v);
                if (covered || !inside(q, p, u, v)) continue;
                const Image& picture = drawn[i].sprite->texture()->image();
                const Point uv = q.uv[0] + (q.uv[1] - q.uv[0]) * u + (q.uv[3] - q.uv[0]) * v;
                const int tx = int(uv.x * picture.width), ty = int(uv.y * picture.height);
                const Color4B texel = pixel(picture, tx, ty);
                bool plain = texel.a == 255;
                for (int dy = -3; dy <= 3 && plain; ++dy)
                    for (int dx = -3; dx <= 3 && plain; ++dx)
                        plain = pixel(picture, tx + dx, ty + dy) == texel;
                if (!plain) continue;
                const Color4B got = at(out, p.x, p.y);
                EXPECT_TRUE(near(got, texel, 10))
                    << drawn[i].sprite->imageName() << " at (" << p.x << ", " << p.y << "): drawn "
                    << describe(got) << ", picture " << describe(texel);
                ++checked;
            }
        }
        return checked;
    }
    static int distinctColours(const Image& out) {
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < out.rgba.size(); i += 4 * 97)
            colours.insert(uint32_t(out.rgba[i]) << 16 | uint32_t(out.rgba[i + 1]) << 8 | out.rgba[i + 2]);
        return int(colours.size());
    }
    void show(const Ptr<Scene>& scene) {
        ASSERT_TRUE(scene);
        engine().director().runWithScene(scene);
        run(0.5s);
        ASSERT_FALSE(logged("cannot load")) << "the placeholder pack lacks a picture this screen uses";
    }
};

struct SurfaceCase {
    int width, height;
};
void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}
class ScreenOnSurface : public Screens, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(ScreenOnSurface, MainMenuShowsItsPlaceholders) {
    makeOutput(GetParam().width, GetParam().height);
    show(TzMainMenuScene::scene(false));
    const Image out = drawRunning();
    EXPECT_GT(distinctColours(out), 8) << "the screenshot is (nearly) blank";
    EXPECT_GE(checkPlaceholders(out), 10);
}

TEST_P(ScreenOnSurface, FirstStoryPageShowsItsPlaceholders) {
    if (!ScreenRegistry::has("YStoy_one")) GTEST_SKIP() << "story page 1 is not built";
    makeOutput(GetParam().width, GetParam().height);
    show(ScreenRegistry::createScene("YStoy_one"));
    const Image out = drawRunning();
    EXPECT_GT(distinctColours(out), 8) << "the screenshot is (nearly) blank";
    EXPECT_GE(checkPlaceholders(out), 6);
}

INSTANTIATE_TEST_SUITE_P(Render, ScreenOnSurface,
                         ::testing::Values(SurfaceCase{1280, 768}, SurfaceCase{1024, 600}),
                         [](const auto& tp) {
                             return std::to_string(tp.param.width) + "x" + std::to_string(tp.param.height);
                         });

}  // namespace
