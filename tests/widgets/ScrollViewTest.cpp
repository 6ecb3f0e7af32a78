#include <gtest/gtest.h>

#include "engine/scene/Layer.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/widgets/ScrollView.hpp"
#include "support/EngineFixture.hpp"
#include "widgets/WidgetTestSupport.hpp"

namespace {

using namespace std::chrono_literals;

using eng::Point;
using eng::ScrollView;

struct RecordingDelegate : eng::ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    void scrollViewDidClick(ScrollView*, Point p) override { clicks.push_back(p); }
    int scrolls = 0, zooms = 0;
    std::vector<Point> clicks;
};

// A layer that claims every touch at priority 0 without swallowing, as the guide's does.
struct ClaimingLayer : eng::Layer {
    bool onTouchBegan(const eng::Touch&) override {
        ++began;
        return true;
    }
    int began = 0;
};

// The parents' guide's arrangement: a 1024 x 1128 picture stretched to 1280 wide, in a
// 1280 x 968 view placed 200 below the window's bottom edge.
class ScrollViewTest : public pbtest::EngineTest {
  protected:
    ScrollViewTest() {
        const std::string file = writable_.path() + "guide.png";
        widgettest::writePicture(file, 1024, 1128);
        layer = eng::make<ClaimingLayer>();
        layer->init();
        layer->setTouchEnabled(true);
        auto picture = eng::Sprite::create(file);
        picture->setAnchorPoint({0, 0});
        picture->setPosition(0, -300);
        picture->setScaleX(1.25f);
        guide = picture.get();
        auto v = ScrollView::create({1280, 968});
        v->setPosition(0, -200);
        v->setContentOffset({0, 0}, false);
        v->setContentSize({1280, 1128});
        v->setContainer(picture);
        v->setDirection(eng::ScrollDirection::Vertical);
        v->setDelegate(&delegate);
        view = v.get();
        layer->addChild(v);
        auto scene = eng::Scene::create();
        scene->addChild(layer);
        engine().director().runWithScene(scene);
        frames(1);
    }
    // The picture's box in the window.
    eng::Rect onScreen() const {
        return guide->nodeToWorldTransform().apply(eng::Rect({0, 0}, guide->contentSize()));
    }
    // A finger drag from `from` by `by`, in `steps` moves one frame apart, then `hold` frames
    // still before lifting.
    void drag(Point from, Point by, int steps, int hold = 0) {
        auto& touch = engine().touch();
        touch.touchBegan(1, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            touch.touchMoved(1, from + by * (float(i) / float(steps)));
            frames(1);
        }
        frames(hold);
        touch.touchEnded(1, from + by);
    }

    eng::Ptr<ClaimingLayer> layer;
    ScrollView* view = nullptr;
    eng::Node* guide = nullptr;
    RecordingDelegate delegate;
};

TEST_F(ScrollViewTest, TheGuideScrollsOverItsWholePictureAndNoFurther) {
    EXPECT_EQ(guide->position(), Point(0, -300));  // set-up leaves the picture where it was put
    EXPECT_FLOAT_EQ(view->minContainerOffset().y, -160);
    EXPECT_FLOAT_EQ(view->maxContainerOffset().y, 200);

    drag({640, 100}, {0, 2000}, 20, 10);  // far up, then held still and lifted
    run(1s);
    EXPECT_NEAR(onScreen().minY(), 0, 0.01);  // the bottom edge rests on the window's bottom
    EXPECT_FALSE(view->isMoving());

    drag({640, 700}, {0, -2000}, 20, 10);
    run(1s);
    EXPECT_NEAR(onScreen().maxY(), 768, 0.01);  // the top edge rests on the window's top
    EXPECT_NEAR(onScreen().size.height, 1128, 0.01);

    drag({100, 400}, {500, 300}, 10, 10);  // vertical only: a diagonal drag keeps x
    run(1s);
    EXPECT_EQ(guide->positionX(), 0);
}

// The guide sets its content size before the picture becomes the container: whatever the
// picture's height in the art pack, the limits follow the picture itself.
TEST_F(ScrollViewTest, LimitsFollowThePictureThatBecameTheContainer) {
    struct Case {
        int height;
        float minY, maxY;  // expected offsets
        bool reachesBottom;
    };
    const Case cases[] = {{1600, 968 - 1600, 200, true}, {600, 968 - 600, 968 - 600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const std::string file = writable_.path() + "guide" + std::to_string(c.height) + ".png";
        widgettest::writePicture(file, 1024, c.height);
        auto picture = eng::Sprite::create(file);
        picture->setAnchorPoint({0, 0});
        picture->setPosition(0, -300);
        picture->setScaleX(1.25f);
        view->setContentSize({1280, 1128});
        view->setContainer(picture);
        guide = picture.get();
        EXPECT_EQ(view->scrollContentSize(), eng::Size(1280, float(c.height)));
        EXPECT_FLOAT_EQ(view->minContainerOffset().y, c.minY);
        EXPECT_FLOAT_EQ(view->maxContainerOffset().y, c.maxY);

        drag({640, 100}, {0, 3000}, 20, 10);
        run(1s);
        // Pushed up as far as it goes: its bottom edge on the window's, or, shorter than
        // the window, it stays against the top.
        if (c.reachesBottom)
            EXPECT_NEAR(onScreen().minY(), 0, 0.01);
        else
            EXPECT_NEAR(onScreen().maxY(), 768, 0.01);
        drag({640, 700}, {0, -3000}, 20, 10);
        run(1s);
        EXPECT_NEAR(onScreen().maxY(), 768, 0.01);  // the top edge rests on the window's top
    }
}

TEST_F(ScrollViewTest, ReleasedWithSpeedItGlidesSlowsDownAndStops) {
    view->setContentOffset({0, 0});
    drag({640, 300}, {0, 120}, 6);  // 20 units a frame, lifted while moving
    const float released = guide->positionY();
    const int scrolls = delegate.scrolls;
    frames(1);
    const float first = guide->positionY() - released;
    EXPECT_GT(first, 5.0f);  // keeps going at about the finger's speed
    frames(10);
    const float later = guide->positionY();
    frames(1);
    const float second = guide->positionY() - later;
    EXPECT_GT(second, 0.0f);
    EXPECT_LT(second, first);  // slower now
    EXPECT_GT(delegate.scrolls, scrolls);
    run(3s);
    EXPECT_FALSE(view->isMoving());
    EXPECT_LE(guide->positionY(), 200.0f);  // ended within the limits
    EXPECT_GT(guide->positionY(), released);
}

TEST_F(ScrollViewTest, PastALimitItFollowsHalfTheWayAndBouncesBack) {
    view->setContentOffset({0, 200});  // bottom edge on the window's bottom
    auto& touch = engine().touch();
    touch.touchBegan(1, {640, 300});
    touch.touchMoved(1, {640, 310});  // past the click slop
    frames(1);
    const float start = guide->positionY();
    touch.touchMoved(1, {640, 410});
    frames(1);
    EXPECT_NEAR(guide->positionY() - start, 50, 0.01);
    frames(20);  // held past the limit: nothing moves while the finger is down
    EXPECT_NEAR(guide->positionY() - start, 50, 0.01);
    touch.touchEnded(1, {640, 410});
    run(0.5s);
    EXPECT_FLOAT_EQ(guide->positionY(), 200);
    EXPECT_FALSE(view->isMoving());
}

TEST_F(ScrollViewTest, BackTowardsTheLimitsItFollowsTheFingerFreely) {
    // The guide's picture starts below its lowest offset (-160); dragging it up is not damped.
    auto& touch = engine().touch();
    touch.touchBegan(1, {640, 300});
    touch.touchMoved(1, {640, 310});
    frames(1);
    EXPECT_FLOAT_EQ(guide->positionY(), -290);
    touch.touchMoved(1, {640, 510});
    frames(1);
    EXPECT_FLOAT_EQ(guide->positionY(), -90);
    touch.touchEnded(1, {640, 510});
}

TEST_F(ScrollViewTest, ATapThatStopsABouncePastALimitStillSendsTheContentBack) {
    view->setContentOffset({0, 200});
    drag({640, 300}, {0, 100}, 5, 10);  // past the top limit, held, released
    frames(2);                          // bouncing back
    ASSERT_GT(guide->positionY(), 200);
    auto& touch = engine().touch();
    touch.touchBegan(1, {640, 300});
    touch.touchEnded(1, {640, 300});
    run(0.5s);
    EXPECT_FLOAT_EQ(guide->positionY(), 200);
}

TEST_F(ScrollViewTest, ATouchWithoutDragIsAClickInTheContainersSpace) {
    view->setContentOffset({0, 0});
    const int scrolls = delegate.scrolls;
    auto& touch = engine().touch();
    touch.touchBegan(1, {640, 300});
    touch.touchMoved(1, {643, 303});
    touch.touchEnded(1, {643, 303});
    ASSERT_EQ(delegate.clicks.size(), 1u);
    // Window (643, 303) -> view (643, 503) -> picture (643 / 1.25, 503).
    EXPECT_NEAR(delegate.clicks[0].x, 643 / 1.25f, 0.01);
    EXPECT_NEAR(delegate.clicks[0].y, 503, 0.01);
    EXPECT_EQ(delegate.scrolls, scrolls);
    EXPECT_EQ(layer->began, 1);  // the layer at the same priority saw the touch too
}

TEST_F(ScrollViewTest, HasItsOwnHandlerWhileOnTheStage) {
    auto& touch = engine().touch();
    EXPECT_TRUE(touch.hasDelegate(view));
    EXPECT_EQ(view->touchPriority(), ScrollView::kDefaultTouchPriority);
    view->setVisible(false);  // hidden: touches pass it by
    touch.touchBegan(1, {640, 300});
    touch.touchMoved(1, {640, 500});
    touch.touchEnded(1, {640, 500});
    EXPECT_EQ(guide->positionY(), -300);
    view->setVisible(true);
    eng::Ptr<eng::Node> keep(view);
    view->removeFromParentAndCleanup(true);
    EXPECT_FALSE(touch.hasDelegate(view));
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAfterItsDurationAndTellsTheDelegate) {
    view->setContentOffset({0, 0});
    const int scrolls = delegate.scrolls;
    view->setContentOffset({0, -100}, true);
    EXPECT_EQ(guide->positionY(), 0);
    frames(4);
    EXPECT_LT(guide->positionY(), 0);
    EXPECT_GT(guide->positionY(), -100);
    run(eng::Seconds(ScrollView::kAnimationSeconds));
    EXPECT_FLOAT_EQ(guide->positionY(), -100);
    EXPECT_GE(delegate.scrolls - scrolls, 5);
}

TEST_F(ScrollViewTest, GlidingStopsWhileTheDirectorIsPaused) {
    view->setContentOffset({0, -100});
    drag({640, 300}, {0, 120}, 6);
    engine().director().pause();
    const float at = guide->positionY();
    run(1s);
    EXPECT_EQ(guide->positionY(), at);
    engine().director().resume();
    frames(1);
    EXPECT_GT(guide->positionY(), at);
}

TEST_F(ScrollViewTest, ZoomScalesTheContentAndTellsTheDelegate) {
    view->setZoomScale(2);
    EXPECT_EQ(delegate.zooms, 1);
    EXPECT_FLOAT_EQ(guide->scaleX(), 2.5f);
    EXPECT_FLOAT_EQ(guide->scaleY(), 2.0f);
    EXPECT_FLOAT_EQ(view->minContainerOffset().y, 968 - 2 * 1128);
}

TEST_F(ScrollViewTest, DrawsClippedToItsView) {
    widgettest::RecordingRenderer r;
    engine().director().runningScene()->visit(r, eng::DrawState{});
    ASSERT_EQ(r.pushed.size(), 1u);
    EXPECT_EQ(r.pushed[0], eng::Rect(0, -200, 1280, 968));
    EXPECT_EQ(r.openClips(), 0u);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].clipDepth, 1u);
}

}  // namespace
