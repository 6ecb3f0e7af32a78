/*
 * Checks which part of a picture a progress timer shows at a given percentage, as a bar and as a
 * radial sweep. makeBar() wraps a generated 200 x 40 sprite, and the tests then set the percentage
 * and read either the region in fractions of the picture or the vertices of a recorded draw. The
 * last test lets an action drive the percentage over time in a running scene.
 */
#include <gtest/gtest.h>

#include "engine/widgets/ProgressTimer.hpp"
#include "support/EngineFixture.hpp"
#include "widgets/WidgetTestSupport.hpp"

namespace {

using namespace std::chrono_literals;

using eng::Point;
using eng::ProgressTimer;
using eng::Rect;

class ProgressTimerTest : public pbtest::EngineTest {
  protected:
    eng::Ptr<ProgressTimer> makeBar(Point midpoint, Point rate) {
        const std::string file = writable_.path() + "bar.png";
        widgettest::writePicture(file, 200, 40);
        auto bar = ProgressTimer::create(eng::Sprite::create(file));
        bar->setType(ProgressTimer::Type::Bar);
        bar->setMidpoint(midpoint);
        bar->setBarChangeRate(rate);
        return bar;
    }
};

// One bar setting and the region it should show. The region is in fractions of the picture from 0
// to 1, so it does not depend on the 200 x 40 size, while percent runs from 0 to 100.
struct RegionCase {
    const char* name;
    Point midpoint, rate;
    float percent;
    Rect region;
};

TEST_F(ProgressTimerTest, BarRegionGrowsFromTheMidpointAlongTheChangingAxes) {
    // An axis with rate 1 shrinks to the percentage and one with rate 0 keeps its full length. The
    // origin is midpoint x (1 - size): from the right edge at 25 percent that is 1 x (1 - 0.25) =
    // 0.75, from the centre at 50 percent 0.5 x 0.5 = 0.25. At 0 percent the whole rectangle is
    // zero, even along the axis that does not change.
    const RegionCase cases[] = {
        {"from the left edge", {0, 0}, {1, 0}, 25, {0, 0, 0.25f, 1}},
        {"from the right edge", {1, 0}, {1, 0}, 25, {0.75f, 0, 0.25f, 1}},
        {"from the centre", {0.5f, 0.5f}, {1, 0}, 50, {0.25f, 0, 0.5f, 1}},
        {"from the bottom", {0, 0}, {0, 1}, 40, {0, 0, 1, 0.4f}},
        {"both axes from the top right", {1, 1}, {1, 1}, 50, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"full", {1, 0}, {1, 0}, 100, {0, 0, 1, 1}},
        {"empty", {0, 0}, {1, 0}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = makeBar(c.midpoint, c.rate);
        bar->setPercentage(c.percent);
        const Rect r = bar->barRegion();
        EXPECT_NEAR(r.minX(), c.region.minX(), 1e-6);
        EXPECT_NEAR(r.minY(), c.region.minY(), 1e-6);
        EXPECT_NEAR(r.size.width, c.region.size.width, 1e-6);
        EXPECT_NEAR(r.size.height, c.region.size.height, 1e-6);
    }
}

TEST_F(ProgressTimerTest, PercentageIsClampedToZeroToHundred) {
    auto bar = makeBar({0, 0}, {1, 0});
    bar->setPercentage(150);
    EXPECT_EQ(bar->percentage(), 100);
    bar->setPercentage(-5);
    EXPECT_EQ(bar->percentage(), 0);
}

TEST_F(ProgressTimerTest, DrawsTheUncoveredPartOfItsPicture) {
    // The word-cake game's time bar: from the right edge towards the left.
    auto bar = makeBar({1, 0}, {1, 0});
    bar->setPosition(572, 715);
    EXPECT_TRUE(widgettest::drawNode(*bar).calls.empty());  // 0 percent draws nothing
    bar->setPercentage(25);
    const auto r = widgettest::drawNode(*bar);
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& v = r.calls[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // 200 x 40 centred on (572, 715): the right quarter is x 622-672.
    EXPECT_NEAR(v[0].position.x, 622, 0.01);
    EXPECT_NEAR(v[1].position.x, 672, 0.01);
    EXPECT_NEAR(v[0].position.y, 695, 0.01);
    EXPECT_NEAR(v[2].position.y, 735, 0.01);
    // The texture is cut in step with the quad, from 0.75 to 1, so the picture is uncovered and
    // not squeezed into the visible part.
    EXPECT_NEAR(v[0].uv.x, 0.75, 1e-6);
    EXPECT_NEAR(v[1].uv.x, 1.0, 1e-6);
    EXPECT_EQ(r.calls[0].texture, bar->sprite()->texture().get());
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelveOclock) {
    auto bar = makeBar({0.5f, 0.5f}, {1, 1});
    bar->setType(ProgressTimer::Type::Radial);
    bar->setPosition(100, 100);  // the 200 x 40 box spans x 0-200, y 80-120
    bar->setPercentage(25);
    const auto r = widgettest::drawNode(*bar);
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& v = r.calls[0].vertices;
    // A fan needs its centre and two rim points for one triangle; the checks below index into
    // them.
    ASSERT_GE(v.size(), 3u);
    EXPECT_EQ(v[0].position, Point(100, 100));  // the fan's centre
    EXPECT_NEAR(v[1].position.x, 100, 1e-3);    // starts straight up
    EXPECT_NEAR(v[1].position.y, 120, 1e-3);
    EXPECT_NEAR(v.back().position.x, 200, 1e-3);  // a quarter turn: straight right
    EXPECT_NEAR(v.back().position.y, 100, 1e-3);
    for (const auto& vertex : v) {
        EXPECT_GE(vertex.position.x, 100 - 1e-3);  // only the top right quarter
        EXPECT_GE(vertex.position.y, 100 - 1e-3);
    }
}

TEST_F(ProgressTimerTest, ProgressToRunsFromTheCurrentPercentage) {
    auto bar = makeBar({0, 0}, {1, 0});
    bar->setPercentage(20);
    auto scene = eng::Scene::create();
    scene->addChild(bar);
    engine().director().runWithScene(scene);
    // Gives the scene the frame in which it enters, so that the action's two seconds begin with
    // the run() calls below.
    frames(1);
    bool done = false;
    bar->runAction(eng::sequence(eng::progressTo(2s, 100), eng::callFunc([&] { done = true; })));
    run(1s);
    // Halfway through the 2 s: 20 + (100 - 20) / 2 = 60.
    EXPECT_NEAR(bar->percentage(), 60, 0.01);
    EXPECT_FALSE(done);
    run(1s);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
    EXPECT_TRUE(done);

    // On another node it does nothing and still ends.
    auto plain = eng::Node::create();
    scene->addChild(plain);
    plain->runAction(eng::progressTo(0.5s, 50));
    run(1s);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

}  // namespace
