// The two transitions as a reader sees them, part way through, through the director.
#include "RenderFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Transition.hpp"
#include "engine/scene/Layer.hpp"

using namespace eng;
using namespace std::chrono_literals;
using namespace pbtest;

namespace {

constexpr Color4B kRed{220, 30, 30, 255}, kBlue{30, 40, 220, 255};

bool isPaper(Color4B c) {
    return c.r > 200 && c.g > 190 && c.b > 160 && c.b < c.r;
}

class TransitionDraw : public RenderTest {
  protected:
    // A scene filled by one picture stretched over the window.
    Ptr<Scene> filled(const char* picture, Color4B color) {
        addPicture(picture, solidImage(64, 64, color));
        auto scene = Scene::create();
        auto layer = Layer::create();
        auto sprite = Sprite::create(picture);
        sprite->setAnchorPoint({0, 0});
        sprite->setScaleX(1280 / 64.0f);
        sprite->setScaleY(768 / 64.0f);
        layer->addChild(sprite);
        scene->addChild(layer);
        return scene;
    }
    void start(const Ptr<Scene>& first) {
        engine().director().runWithScene(first);
        frames(1);
    }
};

TEST_F(TransitionDraw, PageTurnFoldsTheOldPageOverToShowTheNewOne) {
    start(filled("old.png", kRed));
    engine().director().replaceScene(Transition::pageTurn(1s, filled("new.png", kBlue), false));
    frames(1);   // the replacement takes effect
    run(0.25s);  // a quarter turned: the fold stands at x = 960
    ASSERT_TRUE(engine().director().isTransitionRunning());
    const Image out = drawRunning();
    EXPECT_TRUE(near(at(out, 300, 384), kRed)) << "the flat part of the old page";
    EXPECT_TRUE(isPaper(at(out, 800, 384)))
        << "the back of the folded sheet: " << describe(at(out, 800, 384));
    EXPECT_TRUE(near(at(out, 1250, 384), kBlue)) << "the new page uncovered";
    // Darker next to the crease, where the sheet shades the new page.
    EXPECT_LT(at(out, 965, 384).b, at(out, 1250, 384).b);
}

TEST_F(TransitionDraw, BackwardsPageTurnLaysTheNewPageBackDown) {
    start(filled("old.png", kRed));
    engine().director().replaceScene(Transition::pageTurn(1s, filled("new.png", kBlue), true));
    frames(1);
    run(0.75s);  // the incoming sheet is three quarters down: its fold at x = 960
    const Image out = drawRunning();
    EXPECT_TRUE(near(at(out, 300, 384), kBlue)) << "the part of the new page already lying flat";
    EXPECT_TRUE(isPaper(at(out, 800, 384))) << describe(at(out, 800, 384));
    EXPECT_TRUE(near(at(out, 1250, 384), kRed)) << "the old page not yet covered";
}

TEST_F(TransitionDraw, SlideInFromBottomPushesTheOldSceneUp) {
    start(filled("old.png", kRed));
    engine().director().replaceScene(Transition::slideInB(1s, filled("new.png", kBlue)));
    frames(1);
    run(0.5s);  // eased: about three quarters of the way, the seam near y = 588
    const Image mid = drawRunning();
    EXPECT_TRUE(near(at(mid, 640, 700), kRed)) << "the old scene, pushed up";
    EXPECT_TRUE(near(at(mid, 640, 100), kBlue)) << "the new scene, rising";
    EXPECT_TRUE(near(at(mid, 640, 540), kBlue));
    EXPECT_TRUE(near(at(mid, 640, 630), kRed));
    run(0.6s);
    EXPECT_FALSE(engine().director().isTransitionRunning());
    const Image done = drawRunning();
    EXPECT_TRUE(near(at(done, 640, 700), kBlue));
}

}  // namespace
