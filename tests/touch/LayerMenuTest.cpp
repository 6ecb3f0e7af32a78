// Layers and menus on the stage: registration while on the stage, claims, menus of image
// items, hits on moving nodes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/scene/Layer.hpp"
#include "engine/scene/Menu.hpp"
#include "support/EngineFixture.hpp"

namespace {

using namespace std::chrono_literals;
using eng::Point;
using eng::Ptr;
using eng::Rect;
using eng::Size;
using pbtest::caseName;
using Journal = std::vector<std::string>;

// A screen layer that notes the touches it gets and claims every one, registered as told.
class ProbeLayer : public eng::Layer {
  public:
    ProbeLayer(std::string name, std::shared_ptr<Journal> j, int priority = 0, bool swallows = false)
        : name_(std::move(name)), j_(std::move(j)), priority_(priority), swallows_(swallows) {}
    std::function<bool(const eng::Touch&)> began;  // claims when absent

    // Replaces the base registration so that a test picks the priority and whether a claim
    // swallows the touch.
    void registerWithTouchDispatcher() override {
        eng::Engine::current().touch().addTargetedDelegate(this, priority_, swallows_);
    }
    // The note is written before the claim is decided, so a refused touch still leaves "began" in
    // the journal, but no "moved" or "ended" follows it.
    bool onTouchBegan(const eng::Touch& t) override {
        j_->push_back(name_ + " began");
        return began ? began(t) : true;
    }
    void onTouchMoved(const eng::Touch&) override { j_->push_back(name_ + " moved"); }
    void onTouchEnded(const eng::Touch&) override { j_->push_back(name_ + " ended"); }

  private:
    std::string name_;
    std::shared_ptr<Journal> j_;
    int priority_;
    bool swallows_;
};

// An item of the given size at the menu's origin (the pictures are stand-ins of that size).
Ptr<eng::MenuItemImage> makeItem(Size size, std::function<void(eng::Node*)> callback) {
    auto item =
        eng::MenuItemImage::create("test-absent-normal.png", "test-absent-selected.png", std::move(callback));
    // Both pictures and the item get the same size, so the area a test computes with holds in the
    // normal and the selected state.
    item->normalImage()->setContentSize(size);
    item->selectedImage()->setContentSize(size);
    item->setContentSize(size);
    return item;
}

// Holds a scene that is not yet running and a journal shared by the probe layers, so one list
// shows the order of calls across layers. Tests add their nodes first, call start(), and then send
// touches straight to the dispatcher.
class LayerTouch : public pbtest::EngineTest {
  protected:
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    Ptr<eng::Scene> scene = eng::Scene::create();

    // The scene keeps the layer alive; the returned pointer is only a view and must not be used
    // once the scene has let go of the layer.
    ProbeLayer* addLayer(const std::string& name, int priority = 0, bool swallows = false) {
        auto layer = eng::make<ProbeLayer>(name, journal, priority, swallows);
        EXPECT_TRUE(layer->init());
        // Switched on before the layer has entered the stage, so the registration itself waits for
        // start().
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        return layer.get();
    }
    // Touches sent before this reach no layer, because layers register on entering the stage. One
    // frame is run so the scene is in place when the test goes on.
    void start() {
        engine().director().runWithScene(scene);
        frames(1);
    }
    eng::TouchDispatcher& touch() { return engine().touch(); }
    // Press and release at one point with finger 0 and no move between, so a claiming layer notes
    // just "began" and "ended".
    void tap(Point at) {
        touch().touchBegan(0, at);
        touch().touchEnded(0, at);
    }
};

TEST_F(LayerTouch, ALayerIsSizedToTheWindowAndPlacedByItsCorner) {
    auto layer = eng::Layer::create();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->contentSize(), (Size{1280, 768}));
    EXPECT_TRUE(layer->ignoresAnchorForPosition());
    EXPECT_EQ(layer->anchorPoint(), (Point{0.5f, 0.5f}));
    layer->setPosition(100, 50);
    // With the anchor ignored, the position is the lower corner, although the anchor point still
    // reads 0.5, 0.5.
    EXPECT_EQ(layer->boundingBox(), (Rect{100, 50, 1280, 768}));
    layer->ignoreAnchorPointForPosition(false);  // told otherwise: the centre stands at the position
    layer->setPosition(640, 384);
    // Now the anchor counts: 640 - 1280 / 2 = 0 and 384 - 768 / 2 = 0, so the layer covers the
    // window again.
    EXPECT_EQ(layer->boundingBox(), (Rect{0, 0, 1280, 768}));
}

TEST_F(LayerTouch, TouchHandlingIsRegisteredOnlyWhileTheLayerIsOnTheStage) {
    ProbeLayer* layer = addLayer("page");
    EXPECT_FALSE(touch().hasDelegate(layer));
    start();
    EXPECT_TRUE(touch().hasDelegate(layer));
    tap({1, 1});
    EXPECT_EQ(*journal, (Journal{"page began", "page ended"}));

    engine().director().replaceScene(eng::Scene::create());
    // The fixture's own reference has to go too, or the old scene would outlive its replacement.
    // From here on `layer` may dangle, which is why the check below counts delegates instead of
    // asking for this one.
    scene = nullptr;
    frames(1);
    EXPECT_EQ(touch().delegateCount(), 0u);
}

// Both layers have priority 0, so the order in the journal is purely the order of registration.
TEST_F(LayerTouch, SwitchingOffDropsTheClaimAndSwitchingOnRegistersAnew) {
    ProbeLayer* first = addLayer("first");
    addLayer("second");
    start();

    touch().touchBegan(0, {1, 1});
    // Switched off between press and release: the claim is lost, and the release reaches the
    // second layer alone.
    first->setTouchEnabled(false);
    touch().touchEnded(0, {1, 1});
    EXPECT_EQ(*journal, (Journal{"first began", "second began", "second ended"}));

    journal->clear();
    // Switching on makes a new registration, which goes behind the second layer; the old front
    // place is not restored.
    first->setTouchEnabled(true);
    tap({1, 1});
    EXPECT_EQ(*journal, (Journal{"second began", "first began", "second ended", "first ended"}));
}

// Three presses are sent: before the scene runs, while it runs, and after the switch-off. Only the
// middle one may count.
TEST_F(LayerTouch, BackKeyReachesTheLayersThatEnabledItWhileOnTheStage) {
    struct BackLayer : eng::Layer {
        int backs = 0;
        void keyBackClicked() override { ++backs; }
    };
    auto on = eng::make<BackLayer>();
    auto off = eng::make<BackLayer>();
    on->setKeypadEnabled(true);  // before entering: takes effect on entering
    scene->addChild(on);
    scene->addChild(off);
    engine().keypad().backClicked();
    start();
    engine().keypad().backClicked();
    on->setKeypadEnabled(false);
    engine().keypad().backClicked();
    EXPECT_EQ(on->backs, 1);
    EXPECT_EQ(off->backs, 0);
}

// One finger's path over the menu, with how often the item's callback must run and what the layer
// under the menu must have noted.
struct Gesture {
    const char* what;
    std::vector<std::pair<char, Point>> steps;  // 'b'egan, 'm'oved, 'e'nded
    int calls;
    Journal layerSees;
};
void PrintTo(const Gesture& c, std::ostream* os) {
    *os << c.what;
}

class MenuGesture : public LayerTouch, public ::testing::WithParamInterface<Gesture> {};

// The menu's claim swallows the touch, so whatever begins on the item leaves the layer's journal
// empty, even when the release is elsewhere.
TEST_P(MenuGesture, TheCallBackRunsOnReleaseOverTheItemAndTheLayerBelowGetsOnlyUnclaimedTouches) {
    const Gesture& g = GetParam();
    addLayer("layer");
    int calls = 0;
    // Starts as null and is compared only if the callback ran; the callback must be handed the
    // item itself, not the menu.
    eng::Node* handed = nullptr;
    auto item = makeItem({100, 60}, [&](eng::Node* n) {
        ++calls;
        handed = n;
    });
    auto menu = eng::Menu::create(item);
    menu->setPosition(200, 300);  // the item's centre: the item spans x 150..250, y 270..330
    scene->addChild(menu);
    start();

    for (auto [kind, at] : g.steps) {
        if (kind == 'b') touch().touchBegan(0, at);
        if (kind == 'm') touch().touchMoved(0, at);
        if (kind == 'e') touch().touchEnded(0, at);
    }
    EXPECT_EQ(calls, g.calls) << g.what;
    if (calls) {
        EXPECT_EQ(handed, item.get());
    }
    EXPECT_EQ(*journal, g.layerSees) << g.what;
    // Holds for each gesture, including a release off the item: no highlight may stay behind after
    // the finger lifts.
    EXPECT_FALSE(item->isSelected());
}

// The item spans x 150..250 and y 270..330. A press at 600, 300 is outside, so the layer claims it
// and keeps it when the finger slides onto the item. The last case presses and releases on two
// opposite corners, which pins the bounds as inclusive.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuGesture,
    ::testing::Values(
        Gesture{"press and release on the item", {{'b', {200, 300}}, {'e', {240, 320}}}, 1, {}},
        Gesture{"press on the item, release elsewhere", {{'b', {200, 300}}, {'e', {600, 300}}}, 0, {}},
        Gesture{"slide off and back on before the release",
                {{'b', {200, 300}}, {'m', {600, 300}}, {'m', {210, 290}}, {'e', {210, 290}}},
                1,
                {}},
        Gesture{"press elsewhere, release on the item",
                {{'b', {600, 300}}, {'m', {200, 300}}, {'e', {200, 300}}},
                0,
                {"layer began", "layer moved", "layer ended"}},
        Gesture{"the item's edges count", {{'b', {150, 270}}, {'e', {250, 330}}}, 1, {}}),
    [](const ::testing::TestParamInfo<Gesture>& p) { return caseName(p.param.what); });

// Exactly one of the two pictures may be visible at a time, and which one follows the finger
// during the touch, not just at its start and end.
TEST_F(LayerTouch, TheSelectedImageShowsWhilePressedAndOnlyOverTheItem) {
    auto item = makeItem({100, 60}, [](eng::Node*) {});
    auto menu = eng::Menu::create(item);
    scene->addChild(menu);
    start();
    const Point centre{640, 384};  // a menu stands at the window's centre by default

    touch().touchBegan(0, centre);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->selectedImage()->isVisible());
    EXPECT_FALSE(item->normalImage()->isVisible());
    // Sliding off drops the highlight but not the menu's claim; that is why the move back to the
    // centre can select the item again.
    touch().touchMoved(0, {10, 10});
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->normalImage()->isVisible());
    touch().touchMoved(0, centre);
    EXPECT_TRUE(item->isSelected());
    touch().touchEnded(0, centre);
    EXPECT_FALSE(item->isSelected());
    EXPECT_FALSE(item->selectedImage()->isVisible());
    EXPECT_TRUE(item->normalImage()->isVisible());
}

// One way to make an item unpressable. The function gets the parent layer, the menu and the item,
// and changes whichever the case is about.
struct Hidden {
    const char* what;
    std::function<void(eng::Layer& parent, eng::Menu& menu, eng::MenuItemImage& item)> apply;
};
void PrintTo(const Hidden& c, std::ostream* os) {
    *os << c.what;
}

class MenuRefuses : public LayerTouch, public ::testing::WithParamInterface<Hidden> {};

// The menu sits in a holder layer, so that a case can hide an ancestor and not just the menu or
// the item.
TEST_P(MenuRefuses, ATouchOnAnItemThatCannotBePressedGoesOnToTheLayerBelow) {
    ProbeLayer* below = addLayer("layer");
    auto holder = eng::Layer::create();
    int calls = 0;
    auto item = makeItem({100, 60}, [&](eng::Node*) { ++calls; });
    auto menu = eng::Menu::create(item);
    holder->addChild(menu);
    scene->addChild(holder);
    start();
    // Applied after start(), when the menu is already registered, so the change must take effect
    // on a live menu. The local pointers keep the nodes alive through the case that removes the
    // menu.
    GetParam().apply(*holder, *menu, *item);

    // The window's centre, where the menu stands by default, so the tap would hit the item if it
    // could be pressed.
    tap({640, 384});
    EXPECT_EQ(calls, 0) << GetParam().what;
    // Both notes are needed: they show that the layer was offered the touch and also kept it to
    // the release.
    EXPECT_EQ(*journal, (Journal{"layer began", "layer ended"})) << GetParam().what;
    (void)below;
}

// The lambdas take auto& so that each names just the argument it changes.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuRefuses,
    ::testing::Values(Hidden{"hidden menu", [](auto&, auto& m, auto&) { m.setVisible(false); }},
                      Hidden{"hidden item", [](auto&, auto&, auto& i) { i.setVisible(false); }},
                      Hidden{"hidden parent", [](auto& p, auto&, auto&) { p.setVisible(false); }},
                      Hidden{"disabled item", [](auto&, auto&, auto& i) { i.setEnabled(false); }},
                      Hidden{"disabled menu", [](auto&, auto& m, auto&) { m.setEnabled(false); }},
                      Hidden{"menu taken off the stage",
                             [](auto&, auto& m, auto&) { m.removeFromParent(); }}),
    [](const ::testing::TestParamInfo<Hidden>& p) { return caseName(p.param.what); });

// Registration order is dialog, screen, menu, yet the menu must come before the screen layer: the
// priority decides, with lower numbers first.
TEST_F(LayerTouch, MenusComeAfterASwallowingDialogAndBeforeScreenLayers) {
    ProbeLayer* dialog = addLayer("dialog", -1000, true);
    // Claims on height alone: y 750 is taken and swallowed, y 100 is passed on.
    dialog->began = [](const eng::Touch& t) { return t.location.y > 700; };  // its board is at the top
    addLayer("screen");
    int calls = 0;
    auto menu = eng::Menu::create(makeItem({1280, 768}, [&](eng::Node*) { ++calls; }));
    scene->addChild(menu);
    start();

    tap({640, 750});  // the dialog takes it
    tap({640, 100});  // the dialog passes it, the full-window item takes it and swallows it
    EXPECT_EQ(calls, 1);
    // The third entry comes from the second tap, noted although the dialog refused it. No "screen"
    // entry appears, because the dialog swallowed the first tap and the menu the second.
    EXPECT_EQ(*journal, (Journal{"dialog began", "dialog ended", "dialog began"}));
}

// Frames go by while paused before the tap, so the menu must not depend on running time to receive
// touches.
TEST_F(LayerTouch, MenusKeepWorkingWhileTheDirectorIsPaused) {
    int calls = 0;
    auto item = makeItem({60, 40}, [&](eng::Node*) { ++calls; });
    auto menu = eng::Menu::create(item);
    menu->setPosition(50, 720);
    scene->addChild(menu);
    start();
    engine().director().pause();
    frames(3);
    tap({50, 720});
    EXPECT_EQ(calls, 1);
}

// The 60 by 40 item is centred on 50, 720. Unscaled it spans x 20..80 and y 700..740; at scale 2
// it reaches x = 110; turned by 90 degrees it spans x 30..70 and y 690..750. Each case probes just
// inside or just outside one of these bounds.
TEST_F(LayerTouch, AnItemIsHitWhereItStandsScaledAndRotatedAboutItsCentre) {
    int calls = 0;
    auto item = makeItem({60, 40}, [&](eng::Node*) { ++calls; });
    auto menu = eng::Menu::create(item);
    menu->setPosition(50, 720);
    scene->addChild(menu);
    start();

    struct Case {
        float scale, rotation;
        Point at;
        bool hits;
    };
    const Case cases[] = {
        {1, 0, {50, 720}, true},   {1, 0, {79, 739}, true},   {1, 0, {81, 720}, false},
        {2, 0, {109, 720}, true},  {2, 0, {111, 720}, false}, {1, 90, {50, 748}, true},
        {1, 90, {78, 720}, false},
    };
    for (const Case& c : cases) {
        // The item is shared by the cases, so both values are set each time and the counter starts
        // again at zero.
        item->setScale(c.scale);
        item->setRotation(c.rotation);
        calls = 0;
        tap(c.at);
        EXPECT_EQ(calls == 1, c.hits)
            << "scale " << c.scale << " rotation " << c.rotation << " at " << c.at.x << "," << c.at.y;
    }
}

// The callback runs inside the menu's own touch handling, so removing the menu there must not pull
// the objects away from under the running code.
TEST_F(LayerTouch, ACallBackMayTakeItsOwnMenuOffTheStage) {
    addLayer("layer");
    eng::Menu* menuPtr = nullptr;
    auto item = makeItem({100, 60}, [&](eng::Node*) { menuPtr->removeFromParent(); });
    auto menu = eng::Menu::create(item);
    menuPtr = menu.get();
    scene->addChild(menu);
    // With the local references gone, the scene holds the menu and the menu the item. The removal
    // in the callback can then really release them, which a leftover reference would hide.
    menu = nullptr;
    item = nullptr;
    start();

    tap({640, 384});
    frames(1);
    // Just the layer is left. The first tap was swallowed by the menu, so the journal's two
    // entries both come from the second tap.
    EXPECT_EQ(scene->childrenCount(), 1u);
    tap({640, 384});
    EXPECT_EQ(*journal, (Journal{"layer began", "layer ended"}));
}

// Draws nothing, but notes where it would be drawn.
class Target : public eng::Node {
  public:
    Rect drawn;
    // The content rectangle, taken through the transform handed to draw, gives the place on the
    // stage that the hit test is compared with.
    void draw(eng::Renderer&, const eng::DrawState& s) override {
        drawn = s.transform.apply(Rect({0, 0}, contentSize()));
    }
};

// Lets the director draw without any output; the operations can be empty because Target takes its
// rectangle from the draw state.
class NullRenderer : public eng::Renderer {
  public:
    void drawTriangles(const eng::Texture*, std::span<const eng::Vertex>, std::span<const int>) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

TEST_F(LayerTouch, AMovingLayersTargetsAreHitWhereTheyAreDrawn) {
    ProbeLayer* layer = addLayer("layer");
    auto target = eng::make<Target>();
    target->setContentSize({80, 60});
    target->setAnchorPoint({0.5f, 0.5f});
    target->setPosition(300, 200);
    target->setScale(1.5f);
    layer->addChild(target);
    bool hit = false;
    layer->began = [&](const eng::Touch& t) {
        // The target's bounding box is in its parent's coordinates, so the touch must first be
        // converted into the layer's space. Comparing the raw location would miss as soon as the
        // layer moves.
        hit = target->boundingBox().containsPoint(layer->convertToNodeSpace(t.location));
        return true;
    };
    NullRenderer renderer;
    engine().director().setRenderer(&renderer);
    start();
    // Half of the one-second move is run, so the layer stands at about 200, -50 and the target's
    // centre at 500, 150.
    layer->runAction(eng::moveBy(1s, {400, -100}));
    run(0.5s);

    const Rect drawn = target->drawn;
    EXPECT_NEAR(drawn.midX(), 300 + 200, 1.0);
    EXPECT_NEAR(drawn.midY(), 200 - 50, 1.0);
    tap({drawn.midX(), drawn.midY()});
    EXPECT_TRUE(hit);
    // Scaled by 1.5, the target is 120 by 90 and spans about x 440..560 and y 105..195. This point
    // is one unit inside its far corner; the old place at 300, 200 lies outside.
    tap({drawn.maxX() - 1, drawn.maxY() - 1});
    EXPECT_TRUE(hit);
    tap({300, 200});  // where the target stood before the layer moved
    EXPECT_FALSE(hit);
    // The renderer is a local object, so the director must drop its pointer before the test
    // returns.
    engine().director().setRenderer(nullptr);
}

// A node (not a layer) that handles touches first and removes itself on being touched.
class SelfRemover : public eng::Node, public eng::TouchDelegate {
  public:
    // The flag belongs to the test and must outlive the node, since the destructor writes to it.
    explicit SelfRemover(bool* gone) : gone_(gone) {}
    ~SelfRemover() override { *gone_ = true; }
    void onEnter() override {
        // Almost the lowest possible priority, so this node is called before the layer; not
        // swallowing lets the touch travel on.
        eng::Engine::current().touch().addTargetedDelegate(this, std::numeric_limits<int>::min() + 1, false);
        Node::onEnter();
    }
    void onExit() override {
        // Runs inside onTouchBegan when the node removes itself, so the dispatcher loses this
        // delegate in the middle of its own dispatch.
        eng::Engine::current().touch().removeDelegate(this);
        Node::onExit();
    }
    // The scene was given the only lasting reference, so after removeFromParent something must
    // still hold the node until this returns; otherwise the tag would be written into freed
    // memory.
    bool onTouchBegan(const eng::Touch&) override {
        removeFromParent();
        EXPECT_FALSE(*gone_) << "still alive until the handler has returned";
        setTag(7);  // touches itself after the removal
        return true;
    }

  private:
    bool* gone_;
};

TEST_F(LayerTouch, AHandlerThatRemovesItsOwnNodeFinishesAndTheTouchGoesOn) {
    addLayer("layer");
    bool gone = false;
    scene->addChild(eng::make<SelfRemover>(&gone));
    start();
    tap({5, 5});
    // No frame is run after the tap: the node must be released by the time the dispatcher calls
    // have returned, not merely at some later frame.
    EXPECT_TRUE(gone);
    EXPECT_EQ(*journal, (Journal{"layer began", "layer ended"}));
}

}  // namespace
