// Everything the engine draws, drawn by the GL ES backend and by SDL's software renderer from
// the same scene at the same moment: the two pictures agree within the tolerance.
#include <functional>

#include "Pictures.hpp"
#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/core/Transition.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "engine/resources/SpriteFrame.hpp"
#include "engine/scene/Layer.hpp"
#include "engine/scene/Menu.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/ParticleSystem.hpp"
#include "engine/widgets/ProgressTimer.hpp"
#include "engine/widgets/ScrollView.hpp"
#include "engine/widgets/Waves.hpp"
#include "support/EngineFixture.hpp"

using namespace eng;
using namespace pbtest;

namespace {

// Renders one scene through both backends and measures the share of pixels on which the pictures
// disagree. The fixture owns a GL context and two offscreen renderers, and puts two generated
// pictures into the texture cache for the scenes to use. Each entry of kElements is a callback
// that fills a running scene and, where needed, lets time pass; Element then draws the result with
// SDL and with GL ES, running no frames in between. drawWith lends a renderer to the director for
// a single draw and takes it back. A separate test does the same inside a viewport smaller than
// the output.
class Backends : public EngineTest {
  protected:
    void SetUp() override {
        // The context comes first because the GL ES renderer needs a current one to be made in; a
        // failed assertion in SetUp keeps the test body from running.
        context_ = makeContext(kWidth, kHeight);
        ASSERT_TRUE(context_);
        gles_ = GlesRenderer::create(kWidth, kHeight);
        ASSERT_TRUE(gles_);
        sdl_ = SdlRenderer::createOffscreen(kWidth, kHeight);
        ASSERT_TRUE(sdl_);
        // Sharp edges magnified far show only the filters (SDL's software triangles take the
        // nearest texel, GL blends): pictures here are drawn near their own size.
        engine().textures().addTexture("pattern.png", Texture::create(patternImage(128, 96), "pattern.png"));
        // As large as the output, so at scale 1 it covers the window with one texel to a pixel.
        engine().textures().addTexture("page.png", Texture::create(patternImage(1280, 768), "page.png"));
    }
    // The running scene drawn by one backend, then by the other.
    Image drawWith(Renderer& renderer) {
        engine().director().setRenderer(&renderer);
        engine().director().drawScene();
        // The fixture owns the renderers and its members are destroyed before the base fixture, so
        // the director must not be left pointing at one.
        engine().director().setRenderer(nullptr);
        return &renderer == gles_.get() ? gles_->readPixels() : sdl_->readPixels();
    }

    static constexpr int kWidth = 1280, kHeight = 768;
    // Members are destroyed in reverse order, so context_ has to stay declared above gles_ to
    // outlive it.
    std::unique_ptr<EglOffscreen> context_;
    std::unique_ptr<GlesRenderer> gles_;
    std::unique_ptr<SdlRenderer> sdl_;
};

Ptr<Sprite> pattern(float x, float y) {
    auto sprite = Sprite::create("pattern.png");
    sprite->setPosition(x, y);
    return sprite;
}

// Builds a scene and brings it to the moment both backends draw.
struct ElementCase {
    const char* name;
    std::function<void(Scene& scene, Engine& engine, const std::function<void(Seconds)>& run)> setup;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const ElementCase& c, std::ostream* os) {
    *os << c.name;
}

// Backends already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class Element : public Backends, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(Element, LooksTheSameOnBothBackends) {
    auto scene = Scene::create();
    engine().director().runWithScene(scene);
    // The scene is running before setup is called, so a case can replace it and the transition has
    // a scene to leave.
    frames(1);
    // The cases are lambdas without captures and cannot reach the fixture's run, so it is handed
    // to them.
    GetParam().setup(*scene, engine(), [this](Seconds s) { run(s); });
    const Image soft = drawWith(*sdl_);
    const Image gl = drawWith(*gles_);
    const Difference d = compare(soft, gl, kChannelTolerance);
    // compare leaves the shares at 0 when the sizes differ, so without this assertion such a pair
    // would pass the next check.
    ASSERT_TRUE(d.sameSize);
    // Of the 1280 x 768 = 983040 pixels, 0.005 lets up to 4915 differ.
    EXPECT_LE(d.differing, kDifferingShare) << describe(d) << "; pictures in " << keepPictures(soft, gl);
    // The scene is not just the background on both.
    const Difference fromBlack =
        compare(Image{kWidth, kHeight, eng::PixelBuffer(soft.rgba.size(), 0)}, gl, kChannelTolerance);
    EXPECT_GT(fromBlack.differing, 0.001) << "the GL picture shows the scene";
    // Goes into the test report for passing cases too, so a slow drift towards the limit can be
    // seen.
    RecordProperty("difference", describe(d));
}

// Coordinates are in the 1280 x 768 design space with y upwards. A case leaves its scene in the
// state to be compared; drawing is the test's part.
const ElementCase kElements[] = {
    {"sprite transforms, opacity and colour",
     [](Scene& s, Engine&, auto&) {
         auto turned = pattern(200, 200);
         turned->setRotation(30);
         turned->setScaleX(1.8f);
         turned->setScaleY(0.75f);
         s.addChild(turned);
         auto faded = pattern(500, 200);
         faded->setOpacity(128);
         s.addChild(faded);
         auto tinted = pattern(800, 200);
         tinted->setColor({255, 120, 40});
         tinted->setScale(1.7f);
         s.addChild(tinted);
         auto parent = Node::create();
         parent->setPosition(300, 300);
         parent->setRotation(-20);
         parent->setScale(1.3f);
         parent->setOpacity(180);
         // The child's place goes through the parent's scale, rotation and position, so this
         // covers nested transforms.
         parent->addChild(pattern(600, 200));
         s.addChild(parent);
         auto upright = pattern(1100, 600);
         // 384 x 288 pixels around x = 1100 end at 1292, 12 past the right edge.
         upright->setScale(3);
         s.addChild(upright);
     }},
    {"flipped pictures",
     [](Scene& s, Engine&, auto&) {
         auto x = pattern(300, 384);
         x->setFlipX(true);
         x->setScale(2);
         s.addChild(x);
         auto y = pattern(700, 384);
         y->setScaleX(2);
         // Mirrors through the transform instead of the flip flag, which also reverses the
         // direction in which the corners run on the screen.
         y->setScaleY(-2);  // upside down
         s.addChild(y);
         auto both = pattern(1000, 384);
         both->setFlipX(true);
         both->setScaleY(-1);
         // Mirrored along both axes is a half turn, so with these 45 degrees the picture stands as
         // if turned by 225.
         both->setRotation(45);
         s.addChild(both);
     }},
    {"atlas frames stored turned",
     [](Scene& s, Engine& e, auto&) {
         // The 96 x 128 frame lies turned a quarter clockwise in the 128 x 96 picture.
         auto frame = SpriteFrame::create(e.textures().textureForKey("pattern.png"), Rect(0, 0, 96, 128),
                                          true, {0, 0}, Size(96, 128), "turned");
         auto sprite = Sprite::createWithSpriteFrame(frame);
         sprite->setPosition(400, 384);
         sprite->setScale(1.5f);
         s.addChild(sprite);
         auto flipped = Sprite::createWithSpriteFrame(frame);
         flipped->setPosition(850, 384);
         // The frame's width runs along the stored picture's height, so this mirrors the other
         // axis of the texture than it would for an unturned frame.
         flipped->setFlipX(true);
         s.addChild(flipped);
     }},
    {"labels",
     [](Scene& s, Engine&, auto&) {
         auto big = Label::create("Moon cakes 15", "ArialRoundedMTBold", 64);
         big->setPosition(640, 500);
         big->setColor({255, 220, 80});
         s.addChild(big);
         auto small = Label::create("the lantern festival", "ArialRoundedMTBold", 28);
         small->setPosition(640, 300);
         small->setOpacity(200);
         s.addChild(small);
     }},
    {"menu item showing its selected picture",
     [](Scene& s, Engine& e, auto&) {
         e.textures().addTexture("selected.png", Texture::create(patternImage(64, 64), "selected.png"));
         auto layer = Layer::create();
         auto item = MenuItemImage::create("pattern.png", "selected.png", [](Node*) {});
         item->setScale(2);
         layer->addChild(Menu::create(item));
         s.addChild(layer);
         // The touch is begun and not ended, so the item is still pressed while both backends
         // draw.
         e.touch().touchBegan(0, {640, 384});
     }},
    {"particles",
     [](Scene& s, Engine&, const std::function<void(Seconds)>& run) {
         auto emitter = ParticleSystem::createWithCapacity(200);
         auto& p = emitter->params();
         p.life = {1.0f, 0.3f};
         p.speed = {120, 30};
         p.angle = {90, 180};
         p.startSize = {24, 6};
         p.startColor = {{1, 1, 0.5f, 1}, {0, 0, 0, 0}};
         p.endColor = {{1, 0.3f, 0, 0.2f}, {0, 0, 0, 0}};
         emitter->setDuration(Seconds(ParticleSystem::kDurationInfinity));
         emitter->setPosition(640, 384);
         s.addChild(emitter);
         // Time has to pass before there are particles to draw; the infinite duration keeps the
         // emitter from running out meanwhile.
         run(Seconds(0.6));
     }},
    {"progress bars, radial and bar",
     [](Scene& s, Engine&, auto&) {
         // The outer four lie within half a percent of 1/8, 3/8, 5/8 and 7/8 of a turn, just
         // before the first two and just after the last two.
         const float percents[] = {12, 37, 50, 63, 88};
         float x = 150;
         for (const float percent : percents) {
             auto radial = ProgressTimer::create(Sprite::create("pattern.png"));
             radial->setType(ProgressTimer::Type::Radial);
             radial->setPercentage(percent);
             radial->setPosition(x, 550);
             s.addChild(radial);
             auto bar = ProgressTimer::create(Sprite::create("pattern.png"));
             bar->setType(ProgressTimer::Type::Bar);
             bar->setMidpoint({0, 0});
             // Only the width follows the percentage, starting from the left: at 37 percent about
             // 47 of the 128 pixels show.
             bar->setBarChangeRate({1, 0});
             bar->setPercentage(percent);
             bar->setPosition(x, 250);
             s.addChild(bar);
             // The centres run 150, 390, 630, 870, 1110, which leaves 112 pixels between
             // neighbours and ends at 1174, inside the window.
             x += 240;
         }
     }},
    {"scroll view clipping",
     [](Scene& s, Engine&, auto&) {
         auto view = ScrollView::create(Size(300, 200));
         auto picture = pattern(0, 0);
         // With the anchor in its corner the enlarged picture fills the 640 x 480 content from the
         // origin; centred, three quarters of it would lie outside.
         picture->setAnchorPoint({0, 0});
         picture->setScale(5);
         view->container()->addChild(picture);
         view->setContentSize(Size(640, 480));
         // The fractions put the clip's edges between pixels, so the backends also have to agree
         // on how they round them.
         view->setPosition(413.5f, 301.25f);
         s.addChild(view);
     }},
    {"waves mesh",
     [](Scene& s, Engine&, const std::function<void(Seconds)>& run) {
         auto sprite = Sprite::create("page.png");
         sprite->setPosition(640, 384);
         // 768 x 460.8 pixels leave 256 free at each side and 153.6 above and below for the mesh
         // to move into.
         sprite->setScale(0.6f);
         s.addChild(sprite);
         sprite->runAction(waves(Seconds(2), {16, 12}, 2, 14, true, true));
         // Well inside the two seconds of the action, so the mesh is still bent when it is drawn.
         run(Seconds(0.3));
     }},
    {"stretched pictures reaching past the window",
     [](Scene& s, Engine&, auto&) {
         auto tall = Sprite::create("page.png");  // wider by a quarter, its top quarter above the window
         tall->setPosition(640, 576);
         tall->setScaleX(1.25f);
         s.addChild(tall);
         // 320 x 240 pixels, from x = -100 to 220 and from y = 580 to 820.
         auto flipped = pattern(60, 700);  // past the top left corner, mirrored
         flipped->setScale(2.5f);
         flipped->setFlipX(true);
         s.addChild(flipped);
         // 217.6 x 211.2 pixels, from x = 1141.2 to 1358.8 and from y = -5.6 to 205.6.
         auto right = pattern(1250, 100);  // past the right edge and the bottom
         right->setScaleX(1.7f);
         right->setScaleY(2.2f);
         s.addChild(right);
     }},
    {"page turn half way",
     [](Scene& s, Engine& e, const std::function<void(Seconds)>& run) {
         auto first = Sprite::create("page.png");
         first->setPosition(640, 384);
         s.addChild(first);
         auto next = Scene::create();
         auto second = pattern(640, 384);
         second->setScale(2);
         second->setRotation(90);
         next->addChild(second);
         e.director().replaceScene(Transition::pageTurn(Seconds(1), next, false));
         // Stops before the one second is over; after that only the next scene would be left to
         // compare.
         run(Seconds(0.45));
     }},
    {"page turned back a third of the way",
     [](Scene& s, Engine& e, const std::function<void(Seconds)>& run) {
         auto first = Sprite::create("page.png");
         first->setPosition(640, 384);
         s.addChild(first);
         auto next = Scene::create();
         auto second = pattern(640, 384);
         second->setScale(2);
         next->addChild(second);
         // At 0.3 of the second the fold stands at 0.3 x 1280 = 384.
         e.director().replaceScene(Transition::pageTurn(Seconds(1), next, true));
         run(Seconds(0.3));  // the fold at x = 384, the folded part over all the rest
     }},
    {"slide in from below",
     [](Scene& s, Engine& e, const std::function<void(Seconds)>& run) {
         auto first = Sprite::create("page.png");
         first->setPosition(640, 384);
         s.addChild(first);
         auto next = Scene::create();
         next->addChild(pattern(300, 300));
         e.director().replaceScene(Transition::slideInB(Seconds(1.5), next));
         // A third of the 1.5 seconds, so both scenes are still in the picture.
         run(Seconds(0.5));
     }},
};

// GoogleTest accepts only letters, digits and underscores in these names and they must be unique,
// so the entries' free text goes through caseName.
INSTANTIATE_TEST_SUITE_P(Gles, Element, ::testing::ValuesIn(kElements),
                         [](const auto& param) { return caseName(param.param.name); });

}  // namespace

namespace {

// A window keeping the book's proportions draws into part of its output only: the design
// space, the scroll view's clip and the read-back picture all lie in that part on both.
TEST_F(Backends, AViewportHoldsTheWholePictureAndItsClipsOnBoth) {
    auto scene = Scene::create();
    auto page = Sprite::create("page.png");
    page->setPosition(640, 384);
    scene->addChild(page);
    auto view = ScrollView::create(Size(300, 200));
    auto picture = pattern(0, 0);
    picture->setAnchorPoint({0, 0});
    picture->setScale(3);
    view->container()->addChild(picture);
    view->setContentSize(Size(384, 288));
    view->setPosition(500, 300);
    scene->addChild(view);
    engine().director().runWithScene(scene);
    frames(1);
    // Half the output in both directions, so the proportions stay and the whole design space is
    // drawn at half size.
    const Rect area(200, 100, 640, 384);
    gles_->setViewport(area);
    sdl_->setViewport(area);
    const Image soft = drawWith(*sdl_);
    const Image gl = drawWith(*gles_);
    ASSERT_EQ(gl.width, 640);
    ASSERT_EQ(gl.height, 384);
    const Difference d = compare(soft, gl, kChannelTolerance);
    ASSERT_TRUE(d.sameSize) << soft.width << " x " << soft.height;
    EXPECT_LE(d.differing, kDifferingShare) << describe(d) << "; pictures in " << keepPictures(soft, gl);
    // Nothing is drawn again: this reads the last frame once more, now with the area around the
    // viewport.
    gles_->setViewport(std::nullopt);
    const Image whole = gles_->readPixels();
    ASSERT_EQ(whole.width, kWidth);
    // The pixel at (50, 50) lies outside the viewport, which begins at x = 200 and y = 100; four
    // bytes make a pixel.
    const uint8_t* outside = &whole.rgba[(size_t(50) * size_t(kWidth) + 50) * 4];
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0) << "beside the viewport the output stays clear";
}

}  // namespace
