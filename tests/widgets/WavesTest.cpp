#include <gtest/gtest.h>

#include "engine/scene/Sprite.hpp"
#include "engine/widgets/Waves.hpp"
#include "support/EngineFixture.hpp"
#include "widgets/WidgetTestSupport.hpp"

namespace {

using namespace std::chrono_literals;

using eng::Point;

// A 100 x 50 picture centred on (400, 300), on the stage.
class WavesTest : public pbtest::EngineTest {
  protected:
    WavesTest() {
        const std::string file = writable_.path() + "cake.png";
        widgettest::writePicture(file, 100, 50);
        auto s = eng::Sprite::create(file);
        s->setPosition(400, 300);
        cake = s.get();
        auto scene = eng::Scene::create();
        scene->addChild(s);
        engine().director().runWithScene(scene);
        frames(1);
    }
    widgettest::RecordingRenderer draw() { return widgettest::drawNode(*cake); }
    // Where the grid vertex (i, j) of a cols x rows grid over the picture should be drawn.
    Point expected(int i, int j, int cols, int rows, Point displacement) const {
        const Point local(100.0f * float(i) / float(cols), 50.0f * float(j) / float(rows));
        return Point(350, 275) + local + displacement;
    }
    static void expectFlat(const widgettest::RecordingRenderer& r) {
        ASSERT_EQ(r.calls.size(), 1u);
        ASSERT_EQ(r.calls[0].vertices.size(), 4u);
        EXPECT_EQ(r.calls[0].vertices[0].position, Point(350, 275));
        EXPECT_EQ(r.calls[0].vertices[2].position, Point(450, 325));
    }
    eng::Sprite* cake = nullptr;
};

TEST_F(WavesTest, DrawsTheGridWithEveryVertexDisplacedBySineWaves) {
    expectFlat(draw());
    cake->runAction(eng::waves(1s, {10, 10}, 2, 5, true, true));
    run(0.3s);
    EXPECT_EQ(eng::activeGridEffectCount(*cake), 1u);
    const auto r = draw();
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& call = r.calls[0];
    EXPECT_EQ(call.texture, cake->texture().get());
    ASSERT_EQ(call.vertices.size(), 11u * 11u);
    EXPECT_EQ(call.indices.size(), 10u * 10u * 6u);
    bool moved = false;
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i) {
            const Point local(10.0f * float(i), 5.0f * float(j));
            const Point d = eng::wavesDisplacement(local, 0.3f, 2, 5, true, true);
            const Point want = expected(i, j, 10, 10, d);
            const auto& v = call.vertices[size_t(j * 11 + i)];
            EXPECT_NEAR(v.position.x, want.x, 1e-3) << i << "," << j;
            EXPECT_NEAR(v.position.y, want.y, 1e-3) << i << "," << j;
            EXPECT_NEAR(v.uv.x, float(i) / 10, 1e-5);
            EXPECT_NEAR(v.uv.y, 1 - float(j) / 10, 1e-5);  // texture rows run top down
            moved = moved || std::abs(d.x) > 1 || std::abs(d.y) > 1;
        }
    EXPECT_TRUE(moved);
}

TEST_F(WavesTest, DisplacementFollowsCountAmplitudeAndDirection) {
    // Horizontal waves move vertices up and down only, vertical ones sideways only.
    const Point h = eng::wavesDisplacement({30, 40}, 0.1f, 2, 5, true, false);
    EXPECT_EQ(h.x, 0);
    EXPECT_NEAR(h.y, 5 * std::sin(2 * M_PI * 2 * 0.1 + 0.3), 1e-5);
    const Point v = eng::wavesDisplacement({30, 40}, 0.1f, 2, 5, false, true);
    EXPECT_EQ(v.y, 0);
    EXPECT_NEAR(v.x, 5 * std::sin(2 * M_PI * 2 * 0.1 + 0.4), 1e-5);
    // Never further than the amplitude.
    for (float t = 0; t <= 1; t += 0.05f)
        EXPECT_LE(std::abs(eng::wavesDisplacement({0, 0}, t, 3, 3, true, true).y), 3.0f);
}

TEST_F(WavesTest, FlatAgainWhenTheEffectEndsOrIsStopped) {
    cake->runAction(eng::sequence(eng::show(), eng::waves(0.5s, {10, 10}, 2, 3, true, true), eng::hide()));
    run(0.25s);
    EXPECT_EQ(draw().calls[0].vertices.size(), 121u);
    run(0.3s);
    EXPECT_FALSE(cake->isVisible());
    EXPECT_EQ(cake->drawFilter(), nullptr);
    cake->setVisible(true);
    expectFlat(draw());

    cake->runAction(eng::waves(2s, {10, 10}, 2, 3, true, true));
    run(0.5s);
    EXPECT_EQ(draw().calls[0].vertices.size(), 121u);
    cake->stopAllActions();
    expectFlat(draw());
    EXPECT_EQ(eng::activeGridEffectCount(*cake), 0u);
}

TEST_F(WavesTest, ChildrenAreDeformedByTheSameWavesAsTheirParent) {
    const std::string file = writable_.path() + "candle.png";
    widgettest::writePicture(file, 20, 20);
    auto child = eng::Sprite::create(file);
    child->setPosition(70, 30);  // in the cake's space: covers x 60-80, y 20-40
    cake->addChild(child);
    cake->runAction(eng::waves(1s, {10, 10}, 2, 4, true, true));
    run(0.4s);
    const auto r = draw();
    ASSERT_EQ(r.calls.size(), 2u);
    const auto& v = r.calls[1].vertices;
    ASSERT_EQ(v.size(), 121u);
    // The child's top right vertex sits at (80, 40) of the cake's space.
    const Point d = eng::wavesDisplacement({80, 40}, 0.4f, 2, 4, true, true);
    EXPECT_NEAR(v.back().position.x, 350 + 80 + d.x, 1e-3);
    EXPECT_NEAR(v.back().position.y, 275 + 40 + d.y, 1e-3);
}

TEST_F(WavesTest, TwoOverlappingEffectsBothShow) {
    // As on the cake page: each touch starts another effect without stopping the first.
    cake->runAction(eng::waves(1s, {10, 10}, 2, 3, true, true));
    run(0.2s);
    cake->runAction(eng::waves(1s, {10, 10}, 2, 3, true, true));
    run(0.3s);  // the first is at t = 0.5, the second at t = 0.3
    EXPECT_EQ(eng::activeGridEffectCount(*cake), 2u);
    const auto r = draw();
    ASSERT_EQ(r.calls.size(), 1u);
    const Point local(100, 50);  // the top right vertex
    const Point d = eng::wavesDisplacement(local, 0.5f, 2, 3, true, true) +
                    eng::wavesDisplacement(local, 0.3f, 2, 3, true, true);
    const auto& v = r.calls[0].vertices.back();
    EXPECT_NEAR(v.position.x, 450 + d.x, 1e-3);
    EXPECT_NEAR(v.position.y, 325 + d.y, 1e-3);
    run(0.5s);  // the first has ended, the second goes on alone
    EXPECT_EQ(eng::activeGridEffectCount(*cake), 1u);
    run(0.3s);
    expectFlat(draw());
}

}  // namespace
