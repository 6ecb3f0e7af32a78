// What widgets draw through: clip rectangles (the scroll view), plain fills and deformed grids
// (the waves effect), and what a texture upload survives.
#include "RenderFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/render/Renderer.hpp"

using namespace eng;
using namespace pbtest;

namespace {

constexpr Color4B kRed{220, 30, 30, 255}, kBlack{0, 0, 0, 255};
const Rect kWhole(0, 0, 1280, 768);

class Primitives : public RenderTest {
  protected:
    Image frame(const std::function<void(Renderer&)>& draw) {
        if (!output_) makeOutput(640, 384);  // half the design size: clips are scaled too
        output_->beginFrame();
        draw(*output_);
        output_->endFrame();
        return output_->readPixels();
    }
};

TEST_F(Primitives, ClipsNestByIntersectionAndPopBack) {
    const Image out = frame([](Renderer& r) {
        r.pushClip(Rect(100, 100, 400, 300));
        r.pushClip(Rect(300, 200, 400, 400));  // meets the outer one in (300, 200)-(500, 400)
        fillRect(r, kWhole, kRed);
        r.popClip();
        r.popClip();
        fillRect(r, Rect(1000, 600, 100, 100), kRed);  // no clip any more
    });
    EXPECT_TRUE(near(at(out, 400, 300), kRed));
    EXPECT_TRUE(near(at(out, 200, 300), kBlack)) << "outside the inner clip";
    EXPECT_TRUE(near(at(out, 600, 300), kBlack)) << "outside the outer clip";
    EXPECT_TRUE(near(at(out, 400, 450), kBlack)) << "outside the outer clip";
    EXPECT_TRUE(near(at(out, 1050, 650), kRed));
}

TEST_F(Primitives, AnEmptyClipDrawsNothingAndAnUnmatchedPopIsHarmless) {
    const Image out = frame([](Renderer& r) {
        r.pushClip(Rect(100, 100, 0, 300));
        fillRect(r, kWhole, kRed);
        r.popClip();
        r.popClip();
        r.pushClip(Rect(0, 0, 10, 10));  // left open: the next frame starts unclipped
    });
    EXPECT_TRUE(near(at(out, 100, 200), kBlack));
    EXPECT_TRUE(near(at(out, 640, 384), kBlack));
    const Image next = frame([](Renderer& r) { fillRect(r, kWhole, kRed); });
    EXPECT_TRUE(near(at(next, 640, 384), kRed));
}

TEST_F(Primitives, AViewportTakesTheWholeDesignSpace) {
    // An output wider than the design's shape: the book's area is 640 x 384 in its middle.
    makeOutput(800, 384);
    output_->setViewport(Rect(80, 0, 640, 384));
    const Image out = frame([](Renderer& r) {
        r.pushClip(Rect(0, 0, 640, 768));  // the left half of the design space
        fillRect(r, kWhole, kRed);
        r.popClip();
    });
    EXPECT_EQ(output_->outputSize().width, 640);
    ASSERT_EQ(out.width, 640) << "the viewport is what is read back";
    EXPECT_TRUE(near(pixel(out, 2, 2), kRed));
    EXPECT_TRUE(near(pixel(out, 318, 380), kRed));
    EXPECT_TRUE(near(pixel(out, 322, 200), kBlack)) << "the clip is in the viewport's design space";
    // Without a viewport the design space covers the output again.
    output_->setViewport(std::nullopt);
    const Image again = frame([](Renderer& r) { fillRect(r, kWhole, kRed); });
    ASSERT_EQ(again.width, 800);
    EXPECT_TRUE(near(pixel(again, 10, 200), kRed));
}

TEST_F(Primitives, GridMeshDrawsTheDeformedCells) {
    addPicture("red.png", solidImage(8, 8, kRed));
    const Ptr<Texture> texture = engine().textures().addImage("red.png");
    ASSERT_TRUE(texture);
    // A 2 x 2 grid over (200, 200)-(400, 400) whose middle column is pushed 100 to the right.
    std::vector<Vertex> v;
    for (int row = 0; row <= 2; ++row)
        for (int col = 0; col <= 2; ++col)
            v.push_back({{200.0f + col * 100 + (col == 1 ? 100 : 0), 200.0f + row * 100},
                         {col / 2.0f, 1 - row / 2.0f},
                         {255, 255, 255, 255}});
    const Image out = frame([&](Renderer& r) { drawGridMesh(r, texture.get(), v, 2, 2); });
    EXPECT_TRUE(near(at(out, 350, 300), kRed)) << "the first column reaches to 400 now";
    EXPECT_TRUE(near(at(out, 398, 300), kRed));
    EXPECT_TRUE(near(at(out, 190, 300), kBlack));
    // A vertex count that does not fit the grid draws nothing.
    const Image none = frame([&](Renderer& r) { drawGridMesh(r, texture.get(), v, 3, 2); });
    EXPECT_TRUE(near(at(none, 350, 300), kBlack));
}

TEST_F(Primitives, TexturesUploadOnceAndAgainAfterTheContextIsRecreated) {
    addPicture("red.png", solidImage(8, 8, kRed));
    auto root = Scene::create();
    auto sprite = Sprite::create("red.png");
    sprite->setPosition(640, 384);
    root->addChild(sprite);
    drawNode(*root);
    drawNode(*root);
    EXPECT_EQ(output_->uploadCount(), 1u);
    engine().textures().reloadAllTextures();  // what a fresh graphics surface does
    const Image out = drawNode(*root);
    EXPECT_EQ(output_->uploadCount(), 2u);
    EXPECT_TRUE(near(at(out, 640, 384), kRed));
}

TEST_F(Primitives, ScreenshotsAreWrittenAsPngAndReadBack) {
    makeOutput(64, 32);
    frame([](Renderer& r) { fillRect(r, Rect(0, 0, 640, 768), kRed); });
    const std::string file = writable_.path() + "shot.png";
    ASSERT_TRUE(output_->saveScreenshot(file));
    const Image back = loadImageFile(file);
    ASSERT_EQ(back.width, 64);
    ASSERT_EQ(back.height, 32);
    EXPECT_TRUE(near(pixel(back, 10, 10), kRed));
    EXPECT_TRUE(near(pixel(back, 50, 10), kBlack));
    EXPECT_FALSE(output_->saveScreenshot(writable_.path() + "no/such/folder/shot.png"));
}

}  // namespace
