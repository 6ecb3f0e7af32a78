// The engine's widgets as drawn: labels, progress bars, the scroll view's clip, particles and
// the waves effect's deformed grid.
#include "RenderFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/ParticleSystem.hpp"
#include "engine/widgets/ProgressTimer.hpp"
#include "engine/widgets/ScrollView.hpp"
#include "engine/widgets/Waves.hpp"

using namespace eng;
using namespace std::chrono_literals;
using namespace pbtest;

namespace {

constexpr Color4B kRed{220, 30, 30, 255}, kBlack{0, 0, 0, 255};

// Output pixels in a design rectangle that are not the black background.
int litPixels(const Image& out, const Rect& design, float sx, float sy) {
    int lit = 0;
    // Design y grows upward and image rows run downward, so design row y is read at height - 1 -
    // y; without the flip a rectangle near the bottom would be counted at the top. Scaled edges
    // are truncated and the upper ones are excluded: x from 0 to 500 at scale 1 reads columns 0 to
    // 499.
    for (int y = int(design.minY() * sy); y < int(design.maxY() * sy); ++y)
        for (int x = int(design.minX() * sx); x < int(design.maxX() * sx); ++x)
            if (!near(pixel(out, x, out.height - 1 - y), kBlack, 20)) ++lit;
    return lit;
}

class Widgets : public RenderTest {
  protected:
    Image draw(Node& root) { return drawNode(root); }
    // The scale of 1 ties these tests to a picture with one output pixel per design unit, so the
    // same numbers serve for layout and for sampling.
    int lit(const Image& out, const Rect& design) { return litPixels(out, design, 1, 1); }
};

TEST_F(Widgets, LabelDrawsItsGlyphsInItsColourWhereItStands) {
    auto root = Scene::create();
    auto label = Label::create("Moon 5", "ArialRoundedMTBold", 48);
    label->setPosition(640, 384);
    label->setColor({255, 40, 40});
    root->addChild(label);
    const Size size = label->contentSize();
    // Stops here if the label came out with almost no text, since pixel counts over such a small
    // box would mean nothing.
    ASSERT_GT(size.width, 40);
    const Image out = draw(*root);
    // The box takes the position as the label's centre, so it holds only while the anchor stays in
    // the middle.
    const Rect box(640 - size.width / 2, 384 - size.height / 2, size.width, size.height);
    EXPECT_GT(lit(out, box), 100) << "glyphs inside the label's box";
    // This strip ends 140 units left of the label's centre, so it stays clear while the label is
    // narrower than 280.
    EXPECT_EQ(lit(out, Rect(0, 0, 500, 768)), 0) << "nothing beside it";
    // Somewhere in the box a glyph pixel in the label's colour.
    bool tinted = false;
    // One pixel close to the full colour is enough, because glyph edges blend with the background
    // and would miss the tolerance. Both loops stop at the first hit.
    for (float x = box.minX(); x < box.maxX() && !tinted; x += 1)
        for (float y = box.minY(); y < box.maxY() && !tinted; y += 1)
            tinted = near(at(out, x, y), {255, 40, 40, 255}, 30);
    EXPECT_TRUE(tinted);
}

struct BarCase {
    const char* name;
    // The midpoint picks the end the bar grows from and the rate picks the axis: {1, 0} with rate
    // {1, 0} uncovers from the right, {0, 0} with rate {0, 1} from the bottom.
    Point midpoint, rate;
    float percent;
    Rect shown, hidden;  // design rectangles inside the 200 x 100 bar at (540, 334)
};

void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressBar : public Widgets, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ProgressBar, ShowsThePartItsPercentageUncovers) {
    addPicture("bar.png", solidImage(200, 100, kRed));
    auto root = Scene::create();
    auto bar = ProgressTimer::create(Sprite::create("bar.png"));
    ASSERT_TRUE(bar);
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(GetParam().midpoint);
    bar->setBarChangeRate(GetParam().rate);
    bar->setPercentage(GetParam().percent);
    bar->setPosition(640, 384);
    root->addChild(bar);
    const Image out = draw(*root);
    const Rect shown = GetParam().shown, hidden = GetParam().hidden;
    // A default Rect has no width and marks a part that does not exist in this case: a full bar
    // hides nothing and an empty one shows nothing. Only the centre of each rectangle is sampled.
    if (shown.size.width > 0) {
        EXPECT_TRUE(near(at(out, shown.midX(), shown.midY()), kRed));
    }
    if (hidden.size.width > 0) {
        EXPECT_TRUE(near(at(out, hidden.midX(), hidden.midY()), kBlack));
    }
}

// The rectangles keep clear of the bar's edges and of the cut. At 25 percent from the bottom the
// cut lies at 334 + 25 = 359; the shown sample is taken at y = 347.5 and the hidden one at y =
// 395.
INSTANTIATE_TEST_SUITE_P(
    Render, ProgressBar,
    ::testing::Values(
        BarCase{"FromTheLeft", {0, 0}, {1, 0}, 50, Rect(550, 340, 80, 90), Rect(650, 340, 80, 90)},
        BarCase{"FromTheRight", {1, 0}, {1, 0}, 50, Rect(650, 340, 80, 90), Rect(550, 340, 80, 90)},
        BarCase{"FromTheBottom", {0, 0}, {0, 1}, 25, Rect(550, 340, 180, 15), Rect(550, 370, 180, 50)},
        BarCase{"Full", {0, 0}, {1, 0}, 100, Rect(550, 340, 180, 90), Rect()},
        BarCase{"Empty", {0, 0}, {1, 0}, 0, Rect(), Rect(550, 340, 180, 90)}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Widgets, ScrollViewDrawsOnlyInsideItsView) {
    addPicture("tall.png", solidImage(300, 1000, kRed));
    auto root = Scene::create();
    auto view = ScrollView::create(Size(300, 200));
    ASSERT_TRUE(view);
    auto picture = Sprite::create("tall.png");
    // Puts the picture's lower left corner on the container's origin; with a sprite's usual centre
    // anchor it would reach 150 units to the left and 500 below.
    picture->setAnchorPoint({0, 0});
    view->container()->addChild(picture);
    view->setContentSize(Size(300, 1000));
    view->setPosition(400, 300);
    root->addChild(view);
    const Image out = draw(*root);
    // The view covers x 400 to 700 and y 300 to 500. The black samples lie 20 units above it, 10
    // below and 10 to the left, and the one above would be red without the clip.
    EXPECT_TRUE(near(at(out, 550, 400), kRed)) << "inside the view";
    EXPECT_TRUE(near(at(out, 550, 520), kBlack)) << "the picture goes on above the view, unseen";
    EXPECT_TRUE(near(at(out, 550, 290), kBlack));
    EXPECT_TRUE(near(at(out, 390, 400), kBlack));
}

TEST_F(Widgets, ParticlesAppearAroundTheEmitter) {
    auto root = Scene::create();
    auto emitter = ParticleSystem::createWithCapacity(60);
    auto& p = emitter->params();
    p.life = {1.0f, 0};
    p.speed = {60, 10};
    p.angle = {90, 180};
    p.startSize = {12, 2};
    p.startColor = {{1, 1, 0.5f, 1}, {0, 0, 0, 0}};
    p.endColor = {{1, 0.5f, 0, 1}, {0, 0, 0, 0}};
    emitter->setDuration(Seconds(ParticleSystem::kDurationInfinity));
    emitter->setPosition(640, 384);
    root->addChild(emitter);
    engine().director().runWithScene(root);
    // At about 60 units a second, half a second carries a particle some 30 units, well within the
    // box reaching 100 units each way from the emitter.
    run(0.5s);
    ASSERT_GT(emitter->particleCount(), 0u);
    const Image out = drawRunning();
    EXPECT_GT(lit(out, Rect(540, 284, 200, 200)), 30);
    EXPECT_EQ(lit(out, Rect(0, 0, 400, 768)), 0);
}

TEST_F(Widgets, WavesDeformThePictureWhileTheyRunAndLeaveItFlat) {
    addPicture("red.png", solidImage(200, 200, kRed));
    auto root = Scene::create();
    auto sprite = Sprite::create("red.png");
    sprite->setPosition(640, 384);
    root->addChild(sprite);
    engine().director().runWithScene(root);
    // The reference picture is taken from the same running scene before the action starts, so
    // later differences come from the effect alone.
    frames(1);
    const Image flat = drawRunning();
    sprite->runAction(waves(1s, {10, 10}, 2, 12, true, true));
    run(0.12s);  // near a crest of the first wave
    const Image deformed = drawRunning();
    size_t differ = 0;
    // Steps one pixel of four bytes at a time and compares the red byte, which is enough between a
    // red picture and a black background.
    for (size_t i = 0; i < flat.rgba.size(); i += 4) differ += flat.rgba[i] != deformed.rgba[i];
    EXPECT_GT(differ, 500u) << "the edges move by several pixels";
    // Brings the total to 1.12 s, past the effect's one second. The comparison is byte for byte,
    // so even a slight leftover deformation fails.
    run(1s);
    const Image after = drawRunning();
    EXPECT_EQ(after.rgba, flat.rgba) << "flat again once the effect is over";
}

}  // namespace
