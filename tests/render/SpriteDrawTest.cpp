// Sprites on the offscreen output: their whole transform, drawing order and the stretch of the
// design space over surfaces of other shapes.
#include <functional>

#include "RenderFixture.hpp"
#include "engine/Engine.hpp"

using namespace eng;
using namespace pbtest;

namespace {

constexpr Color4B kRed{220, 30, 30, 255}, kBlue{30, 40, 220, 255}, kGreen{30, 200, 60, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// A 100 x 50 picture, red on its left half and blue on its right, at the window's centre.
struct TransformCase {
    const char* name;
    std::function<void(Node& parent, Sprite& sprite)> setup;
    struct Probe {
        float x, y;
        Color4B expected;
    };
    std::vector<Probe> probes;
};

void PrintTo(const TransformCase& c, std::ostream* os) {
    *os << c.name;
}

class SpriteTransform : public RenderTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(SpriteTransform, LandsWhereItsTransformPutsIt) {
    addPicture("halves.png", halvesImage(100, 50, kRed, kBlue));
    auto root = Scene::create();
    auto parent = Node::create();
    root->addChild(parent);
    auto sprite = Sprite::create("halves.png");
    ASSERT_FALSE(sprite->isEmpty());
    sprite->setPosition(640, 384);
    parent->addChild(sprite);
    GetParam().setup(*parent, *sprite);

    const Image out = drawNode(*root);
    for (const auto& probe : GetParam().probes) {
        const Color4B got = at(out, probe.x, probe.y);
        EXPECT_TRUE(near(got, probe.expected, 12))
            << "at (" << probe.x << ", " << probe.y << "): " << describe(got) << ", wanted "
            << describe(probe.expected);
    }
}

const Color4B kHalfRed{110, 15, 15, 255};  // red at opacity 128 over black

INSTANTIATE_TEST_SUITE_P(
    Render, SpriteTransform,
    ::testing::Values(
        TransformCase{
            "Plain", [](Node&, Sprite&) {}, {{615, 384, kRed}, {665, 384, kBlue}, {640, 420, kBlack}}},
        TransformCase{
            "FlipX", [](Node&, Sprite& s) { s.setFlipX(true); }, {{615, 384, kBlue}, {665, 384, kRed}}},
        // 90 degrees clockwise: the left (red) half turns to the top.
        TransformCase{"Rotation90",
                      [](Node&, Sprite& s) { s.setRotation(90); },
                      {{640, 414, kRed}, {640, 354, kBlue}, {680, 384, kBlack}}},
        TransformCase{"Rotation180",
                      [](Node&, Sprite& s) { s.setRotation(180); },
                      {{615, 384, kBlue}, {665, 384, kRed}}},
        TransformCase{"Rotation270",
                      [](Node&, Sprite& s) { s.setRotation(-90); },
                      {{640, 414, kBlue}, {640, 354, kRed}}},
        TransformCase{"Rotation90Flipped",
                      [](Node&, Sprite& s) {
                          s.setRotation(90);
                          s.setFlipX(true);
                      },
                      {{640, 414, kBlue}, {640, 354, kRed}}},
        TransformCase{"Rotation30",
                      [](Node&, Sprite& s) { s.setRotation(30); },
                      {{620, 396, kRed}, {660, 372, kBlue}, {690, 410, kBlack}}},
        TransformCase{"ScaleXY",
                      [](Node&, Sprite& s) {
                          s.setScaleX(3);
                          s.setScaleY(0.5f);
                      },
                      {{510, 384, kRed}, {770, 384, kBlue}, {640, 400, kBlack}}},
        TransformCase{"AnchorBottomLeft",
                      [](Node&, Sprite& s) {
                          s.setAnchorPoint({0, 0});
                      },
                      {{645, 390, kRed}, {735, 430, kBlue}, {630, 380, kBlack}}},
        TransformCase{"Opacity", [](Node&, Sprite& s) { s.setOpacity(128); }, {{615, 384, kHalfRed}}},
        TransformCase{"Invisible", [](Node&, Sprite& s) { s.setVisible(false); }, {{615, 384, kBlack}}},
        // The parent's move, scale and opacity apply to the child.
        TransformCase{"ParentTransform",
                      [](Node& p, Sprite& s) {
                          p.setPosition(-320, -192);
                          p.setScale(1.5f);
                          p.setOpacity(128);
                          s.setPosition(400, 300);
                      },
                      {{240, 258, kHalfRed}, {320, 258, Color4B{15, 20, 110, 255}}, {280, 300, kBlack}}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(RenderTest, HigherZDrawsOverLowerAndEqualZInArrivalOrder) {
    addPicture("red.png", solidImage(40, 40, kRed));
    addPicture("blue.png", solidImage(40, 40, kBlue));
    addPicture("green.png", solidImage(40, 40, kGreen));
    auto root = Scene::create();
    auto place = [&](const char* file, float x, int z) {
        auto s = Sprite::create(file);
        s->setPosition(x, 384);
        root->addChild(s, z);
        return s.get();
    };
    // Left pair: z decides although the lower one arrives later.
    place("blue.png", 200, 5);
    place("red.png", 210, 1);
    // Right pair: equal z, the later arrival is on top.
    place("red.png", 600, 3);
    place("green.png", 610, 3);
    // A negative-z child draws beneath its parent.
    Sprite* parent = place("blue.png", 1000, 0);
    auto under = Sprite::create("green.png");
    under->setPosition(30, 20);
    parent->addChild(under, -1);

    const Image out = drawNode(*root);
    EXPECT_TRUE(near(at(out, 205, 384), kBlue)) << describe(at(out, 205, 384));
    EXPECT_TRUE(near(at(out, 605, 384), kGreen)) << describe(at(out, 605, 384));
    EXPECT_TRUE(near(at(out, 1005, 384), kBlue)) << describe(at(out, 1005, 384));
    EXPECT_TRUE(near(at(out, 1028, 384), kGreen)) << "the child shows where the parent is not";
}

// Large pictures stretched over the window (the story's backgrounds and strips), on outputs
// whose scale makes the software renderer's own rectangle path fail.
TEST_F(RenderTest, LargePicturesStretchedOverTheWindowDrawWhole) {
    for (const auto& [w, h] : {std::pair{2048, 768}, {1024, 768}, {2048, 700}, {1280, 768}}) {
        addPicture("wide.png", halvesImage(w, h, kRed, kBlue));
        auto root = Scene::create();
        auto sprite = Sprite::create("wide.png");
        sprite->setAnchorPoint({0, 0});
        sprite->setScaleX(1280.0f / float(w));
        sprite->setScaleY(768.0f / float(h));
        root->addChild(sprite);
        const Image out = drawNode(*root);
        EXPECT_TRUE(near(at(out, 5, 5), kRed)) << w << "x" << h;
        EXPECT_TRUE(near(at(out, 1275, 763), kBlue)) << w << "x" << h;
        engine().textures().removeTextureForKey("wide.png");
    }
}

// The design space is stretched over the whole output, each axis on its own.
struct StretchCase {
    int width, height;
};

void PrintTo(const StretchCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class Stretch : public RenderTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(Stretch, DesignSpaceFillsTheOutputWithIndependentScales) {
    makeOutput(GetParam().width, GetParam().height);
    addPicture("red.png", solidImage(128, 96, kRed));
    auto root = Scene::create();
    auto corner = Sprite::create("red.png");  // the top right 128 x 96 of the design space
    corner->setAnchorPoint({1, 1});
    corner->setPosition(1280, 768);
    root->addChild(corner);

    const Image out = drawNode(*root);
    ASSERT_EQ(out.width, GetParam().width);
    ASSERT_EQ(out.height, GetParam().height);
    const float sx = GetParam().width / 1280.0f, sy = GetParam().height / 768.0f;
    const int right = GetParam().width - 1;
    // Inside: the corner pixel and one just inside the scaled box; outside: just beyond it.
    EXPECT_TRUE(near(pixel(out, right, 0), kRed));
    EXPECT_TRUE(near(pixel(out, int(right - 128 * sx + 2), int(96 * sy - 2)), kRed));
    EXPECT_TRUE(near(pixel(out, int(right - 128 * sx - 3), int(96 * sy - 2)), kBlack));
    EXPECT_TRUE(near(pixel(out, int(right - 128 * sx + 2), int(96 * sy + 3)), kBlack));
}

INSTANTIATE_TEST_SUITE_P(Render, Stretch,
                         ::testing::Values(StretchCase{1280, 768}, StretchCase{640, 480},
                                           StretchCase{1920, 1080}, StretchCase{800, 1200}),
                         [](const auto& tp) {
                             return std::to_string(tp.param.width) + "x" + std::to_string(tp.param.height);
                         });

}  // namespace
