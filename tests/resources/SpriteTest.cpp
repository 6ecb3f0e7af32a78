// Sprites from pictures, atlas frames and textures; what a missing resource leaves; where a
// trimmed or rotated frame's picture lands.
#include <gtest/gtest.h>

#include "engine/actions/Action.hpp"
#include "engine/resources/Animation.hpp"
#include "engine/scene/Sprite.hpp"
#include "resources/ResourceFixture.hpp"

namespace {

using namespace std::chrono_literals;
using eng::Point;
using eng::Ptr;
using eng::Rect;
using eng::Size;
using eng::Sprite;

class SpriteTest : public pbtest::ResourceTest {
  protected:
    // The base constructor has already set the asset root, so the atlas can be written and loaded
    // here. Every test then starts with these three frames, cut from a 64 x 64 sheet.
    SpriteTest() {
        writeAtlas("stoy", {{"y1homg.png", "{{0,0},{20,10}}", "{0,0}", false, "{20,10}"},
                            {"trimmed.png", "{{20,0},{8,6}}", "{-3,2}", false, "{30,24}"},
                            {"turned.png", "{{10,20},{4,8}}", "{0,0}", true, "{4,8}"}});
        engine().frames().addSpriteFramesWithFile("stoy.plist");
    }
};

TEST_F(SpriteTest, FromAPictureFileItTakesThePicturesSizeAndTurnsAboutItsCentre) {
    writePng("y1bg.png", pbtest::gradient(40, 30));
    auto sprite = Sprite::create("y1bg.png");
    ASSERT_FALSE(sprite->isEmpty());
    EXPECT_EQ(sprite->contentSize(), (Size{40, 30}));
    EXPECT_EQ(sprite->anchorPoint(), (Point{0.5f, 0.5f}));
    EXPECT_EQ(sprite->imageName(), "y1bg.png");
    // The sprite's texture has to be the very object the texture cache gives for that name, not a
    // second copy.
    EXPECT_EQ(sprite->texture(), engine().textures().textureForKey("y1bg.png"));
    sprite->setPosition(100, 100);
    // The anchor is the centre, so the box starts at 100 - 40 / 2 = 80 and 100 - 30 / 2 = 85.
    EXPECT_EQ(sprite->boundingBox(), (Rect{80, 85, 40, 30}));
}

TEST_F(SpriteTest, FromAnAtlasFrameItTakesTheUntrimmedSizeAndADisplayFrameChangesIt) {
    auto sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    // The size is the frame's source size, not the 8 x 6 that remains in the sheet, so trimming a
    // picture does not change layout.
    EXPECT_EQ(sprite->contentSize(), (Size{30, 24}));
    EXPECT_EQ(sprite->imageName(), "trimmed.png");

    auto& frames = engine().frames();
    sprite->setDisplayFrame(frames.spriteFrameByName("y1homg.png"));
    EXPECT_EQ(sprite->contentSize(), (Size{20, 10}));
    EXPECT_TRUE(sprite->isFrameDisplayed(frames.findFrame("y1homg.png").get()));
    sprite->setDisplayFrame(nullptr);
    EXPECT_EQ(sprite->imageName(), "y1homg.png") << "null is ignored";

    auto fromFrame = Sprite::createWithSpriteFrame(frames.findFrame("turned.png"));
    EXPECT_EQ(fromFrame->contentSize(), (Size{4, 8})) << "a rotated frame keeps its upright size";
}

TEST_F(SpriteTest, FromATextureItShowsTheWholeTextureOrARectOfIt) {
    auto texture = eng::Texture::create(pbtest::gradient(16, 8), "glyphs");
    auto whole = Sprite::createWithTexture(texture);
    EXPECT_EQ(whole->contentSize(), (Size{16, 8}));
    // A sprite made from a texture has no file or frame name and reports the texture's key.
    EXPECT_EQ(whole->imageName(), "glyphs");
    auto part = eng::make<Sprite>();
    ASSERT_TRUE(part->initWithTexture(texture, Rect{4, 0, 6, 5}));
    EXPECT_EQ(part->contentSize(), (Size{6, 5}));
    // A null texture still gives a sprite, one that has no texture, so the call can be followed
    // without a null check.
    EXPECT_FALSE(Sprite::createWithTexture(nullptr)->texture());
}

struct Missing {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture. It is called inside the test,
    // once the engine and the asset folder exist.
    Ptr<Sprite> (*build)();
    const char* logLine;
};
void PrintTo(const Missing& c, std::ostream* os) {
    *os << c.what;
}

class MissingResource : public SpriteTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(MissingResource, GivesAnEmptySpriteThatStillWorksAndOneLogLine) {
    Ptr<Sprite> sprite = GetParam().build();
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->isEmpty());
    EXPECT_EQ(sprite->contentSize(), (Size{0, 0}));
    // The failure is reported once, while the sprite is built, and the caller gets a usable object
    // in place of null.
    EXPECT_EQ(countLogged(GetParam().logLine), 1);

    // The screen keeps working with it: placed, animated, drawn (nothing), removed.
    auto scene = eng::Scene::create();
    scene->addChild(sprite, 3, 77);
    engine().director().runWithScene(scene);
    sprite->runAction(eng::moveBy(0.1s, {10, 0}));
    pbtest::RecordingRenderer renderer;
    // The director is given a pointer to a local renderer, so it has to be detached again before
    // the test ends.
    engine().director().setRenderer(&renderer);
    run(0.2s);
    engine().director().setRenderer(nullptr);
    // The move lasts 0.1 s and the run 0.2 s: the action has to stop at exactly 10 and not carry
    // on.
    EXPECT_FLOAT_EQ(sprite->positionX(), 10);
    EXPECT_TRUE(renderer.batches.empty());
    EXPECT_EQ(scene->getChildByTag(77), sprite.get());
}

INSTANTIATE_TEST_SUITE_P(
    Sprite, MissingResource,
    ::testing::Values(Missing{"MissingPicture", [] { return Sprite::create("y1nothing.png"); },
                              "cannot load picture \"y1nothing.png\": file not found"},
                      Missing{"MissingFrame",
                              [] { return Sprite::createWithSpriteFrameName("y1p9m0001.png"); },
                              "no frame \"y1p9m0001.png\""},
                      Missing{"PictureThatIsNoPicture",
                              [] {
                                  // Without captures the fixture's write is out of reach, so the
                                  // folder is taken from the current engine. The file has to be
                                  // closed before the sprite is created, or its bytes might not be
                                  // on disk yet.
                                  std::string path =
                                      eng::Engine::current().files().assetRoot() + "broken.png";
                                  FILE* f = std::fopen(path.c_str(), "wb");
                                  std::fputs("not a png", f);
                                  std::fclose(f);
                                  return Sprite::create("broken.png");
                              },
                              "cannot load picture \"broken.png\": not a readable picture"}),
    [](const ::testing::TestParamInfo<Missing>& p) { return std::string(p.param.what); });

TEST_F(SpriteTest, ATrimmedFramesPictureSitsInItsOriginalBoxMovedByTheOffset) {
    auto sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    sprite->setAnchorPoint({0, 0});
    // Corners and texture coordinates run counterclockwise from the bottom left: 0 bottom left, 1
    // bottom right, 2 top right, 3 top left. With the anchor at zero, positions count from the
    // corner of the original box.
    const Sprite::Quad q = sprite->quad(eng::DrawState{});
    ASSERT_TRUE(q.valid);
    // Box 30 x 24, picture 8 x 6: centred at (11, 9), moved by (-3, +2) with y up.
    EXPECT_EQ(q.corners[0], (Point{8, 11}));
    EXPECT_EQ(q.corners[2], (Point{16, 17}));

    sprite->setFlipX(true);  // mirrored about the box's centre
    const Sprite::Quad f = sprite->quad(eng::DrawState{});
    // Mirroring about x = 15 turns the span 8 to 16 into 30 - 16 = 14 and 30 - 8 = 22. Heights
    // stay the same, and corner 0 is still the bottom left one.
    EXPECT_EQ(f.corners[0], (Point{14, 11}));
    EXPECT_EQ(f.corners[2], (Point{22, 17}));
    EXPECT_EQ(f.uv[0], q.uv[1]) << "the picture is mirrored too";
}

TEST_F(SpriteTest, ARotatedFrameIsReadTurnedBackUpright) {
    // Stored turned 90 degrees clockwise at (10, 20): 8 texels across, 4 down.
    auto sprite = Sprite::createWithSpriteFrameName("turned.png");
    const Sprite::Quad q = sprite->quad(eng::DrawState{});
    // Scales the coordinates back to texels of the 64 x 64 sheet. The 4 x 8 frame occupies x 10 to
    // 18 and y 20 to 24 there, and the quad undoes the turn by assigning coordinates to other
    // corners, not by changing its shape.
    const auto texel = [](Point uv) { return Point{uv.x * 64, uv.y * 64}; };
    EXPECT_EQ(texel(q.uv[0]), (Point{10, 20})) << "bottom left of the picture: top left of the region";
    EXPECT_EQ(texel(q.uv[1]), (Point{10, 24})) << "bottom right: bottom left";
    EXPECT_EQ(texel(q.uv[2]), (Point{18, 24})) << "top right: bottom right";
    EXPECT_EQ(texel(q.uv[3]), (Point{18, 20})) << "top left: top right";
}

TEST_F(SpriteTest, OpacityAndColourReachTheQuad) {
    auto parent = eng::Node::create();
    auto sprite = Sprite::createWithSpriteFrameName("y1homg.png");
    parent->addChild(sprite);
    sprite->setOpacity(128);
    sprite->setColor({255, 0, 10});
    pbtest::RecordingRenderer renderer;
    eng::DrawState state;
    // Stands for the opacity inherited from above. The sprite is visited directly, so its parent
    // plays no part in the result.
    state.opacity = 0.5f;
    sprite->visit(renderer, state);
    ASSERT_EQ(renderer.batches.size(), 1u);
    const eng::Color4B c = renderer.batches[0].vertices[0].color;
    // The two opacities multiply: 128 * 0.5 = 64. The colour channels are not scaled by opacity.
    EXPECT_EQ(c, (eng::Color4B{255, 0, 10, 64}));
    sprite->setOpacity(0);
    // Cleared so that the last check sees the second visit alone.
    renderer.batches.clear();
    sprite->visit(renderer, eng::DrawState{});
    EXPECT_TRUE(renderer.batches.empty()) << "a fully transparent sprite is not drawn";
}

// --- animations ---------------------------------------------------------------------

struct Pattern {
    const char* what;
    const char* pattern;
    std::vector<int> numbers;
    // An empty list means the pattern must be refused.
    std::vector<std::string> names;
};
void PrintTo(const Pattern& c, std::ostream* os) {
    *os << c.what;
}

// Building names needs no engine or files, so this suite does without the resource fixture.
class FrameNames : public ::testing::TestWithParam<Pattern> {};

TEST_P(FrameNames, FollowThePatternOrAreRefused) {
    const Pattern& c = GetParam();
    EXPECT_EQ(eng::Animation::frameNames(c.pattern, c.numbers), c.names);
}

// A pattern is accepted only with exactly one integer conversion, optionally zero-padded. None,
// two, %s and %ld are refused, since the numbers supplied would not fit them. Numbers keep their
// order and repeats, so 1, 2, 1 gives three names, and %% becomes a single percent sign.
INSTANTIATE_TEST_SUITE_P(
    Animation, FrameNames,
    ::testing::Values(
        Pattern{"Plain", "main_%d.png", {7, 8, 9}, {"main_7.png", "main_8.png", "main_9.png"}},
        Pattern{
            "ZeroPadded", "y1p3m%04d.png", {1, 2, 1}, {"y1p3m0001.png", "y1p3m0002.png", "y1p3m0001.png"}},
        Pattern{"PercentSignKept", "%d%%.png", {5}, {"5%.png"}},
        Pattern{"NoConversion", "plain.png", {1}, {}}, Pattern{"TwoConversions", "a%d_%d.png", {1}, {}},
        Pattern{"StringConversion", "a%s.png", {1}, {}}, Pattern{"LongConversion", "a%ld.png", {1}, {}}),
    [](const ::testing::TestParamInfo<Pattern>& p) { return std::string(p.param.what); });

TEST_F(SpriteTest, AnimationsCountUpOrDownAndSkipMissingFramesWithALogLine) {
    // The two numbers are the first and the last, both included. A first above the last counts
    // down, and equal ones give a single name.
    EXPECT_EQ(eng::Animation::frameNames("f%d.png", 3, 1),
              (std::vector<std::string>{"f3.png", "f2.png", "f1.png"}));
    EXPECT_EQ(eng::Animation::frameNames("f%d.png", 2, 2), (std::vector<std::string>{"f2.png"}));

    auto animation =
        eng::Animation::createWithFrameNames({"y1homg.png", "absent.png", "turned.png"}, eng::Seconds{0.1});
    // The absent name leaves no gap: turned.png moves up to index 1, and the duration covers the
    // two frames left, 2 * 0.1 = 0.2 s, not the three asked for.
    ASSERT_EQ(animation->frames().size(), 2u);
    EXPECT_EQ(animation->frames()[1]->name(), "turned.png");
    EXPECT_DOUBLE_EQ(animation->duration().count(), 0.2);
    EXPECT_EQ(countLogged("no frame \"absent.png\""), 1);
}

}  // namespace
