// A menu item shows its selected picture while the finger is on it.
#include "RenderFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/scene/Layer.hpp"
#include "engine/scene/Menu.hpp"

using namespace eng;
using namespace pbtest;

namespace {

constexpr Color4B kRed{220, 30, 30, 255}, kGreen{30, 200, 60, 255};

TEST_F(RenderTest, MenuItemShowsItsSelectedPictureWhilePressed) {
    addPicture("normal.png", solidImage(80, 60, kRed));
    addPicture("pressed.png", solidImage(80, 60, kGreen));
    auto scene = Scene::create();
    auto layer = Layer::create();
    auto item = MenuItemImage::create("normal.png", "pressed.png", [](Node*) {});
    item->setPosition(0, 0);
    layer->addChild(Menu::create(item));  // the menu stands at the window's centre
    scene->addChild(layer);
    engine().director().runWithScene(scene);
    frames(1);

    EXPECT_TRUE(near(at(drawRunning(), 640, 384), kRed));
    engine().touch().touchBegan(0, {640, 384});
    EXPECT_TRUE(near(at(drawRunning(), 640, 384), kGreen));
    engine().touch().touchMoved(0, {100, 100});  // off the item: shown normal again
    EXPECT_TRUE(near(at(drawRunning(), 640, 384), kRed));
    engine().touch().touchMoved(0, {645, 380});
    EXPECT_TRUE(near(at(drawRunning(), 640, 384), kGreen));
    engine().touch().touchEnded(0, {645, 380});
    EXPECT_TRUE(near(at(drawRunning(), 640, 384), kRed));
}

}  // namespace
