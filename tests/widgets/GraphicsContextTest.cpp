#include <gtest/gtest.h>

#include <filesystem>

#include "base/EngineAccess.hpp"
#include "engine/core/GraphicsContext.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "engine/widgets/Label.hpp"
#include "support/EngineFixture.hpp"
#include "widgets/WidgetTestSupport.hpp"

namespace {

class GraphicsContextTest : public pbtest::EngineTest {};

TEST_F(GraphicsContextTest, ReloadsEveryTextureThenPostsComeToForeground) {
    auto& textures = engine().textures();
    // A picture from the writable folder (as the ad picture is), an asset file, an atlas
    // and a label.
    const std::string ad = writable_.path() + "RecommendImg.jpg";
    ASSERT_TRUE(widgettest::writePicture(ad, 4, 4, {255, 0, 0, 255}));
    auto adTexture = textures.addImage(ad);
    ASSERT_NE(adTexture, nullptr);
    auto asset = textures.addImage("y1homg.png");
    ASSERT_NE(asset, nullptr);
    ASSERT_TRUE(engine().frames().addSpriteFramesWithFile("stoy2Images.plist"));
    auto label = eng::Label::create("[ 5s ]", "ArialRoundedMTBold", 45);
    ASSERT_NE(label->texture(), nullptr);

    // What a renderer had uploaded into the context that is now gone.
    const unsigned before = textures.generation();
    for (eng::Texture* t : {adTexture.get(), asset.get(), label->texture().get()})
        t->setRendererGeneration(before, eng::engineKey());  // as if uploaded there

    // The writable file changed since it was loaded: the reload reads it again.
    ASSERT_TRUE(widgettest::writePicture(ad, 4, 4, {0, 0, 255, 255}));

    int posted = 0;
    unsigned seenGeneration = 0;
    engine().notifications().addObserver(eng::kEventComeToForeground, [&] {
        ++posted;
        seenGeneration = textures.generation();
    });
    eng::GraphicsContext::recreated(engine());

    EXPECT_EQ(posted, 1);
    EXPECT_NE(seenGeneration, before);           // the textures were back before the notification
    EXPECT_EQ(adTexture->image().rgba[2], 255);  // blue now
    EXPECT_EQ(adTexture->image().rgba[0], 0);
    // Every texture counts as not uploaded in the new context.
    for (eng::Texture* t : {adTexture.get(), asset.get(), label->texture().get()})
        EXPECT_NE(t->rendererGeneration(), textures.generation());
    EXPECT_EQ(label->texture()->width(), int(label->contentSize().width));
}

// One copy of each picture: once a renderer has its copy, a texture read from a file lets its
// pixels go. A lost context reads them from the file again, each as it is uploaded into the new
// context, with nothing kept aside meanwhile.
TEST_F(GraphicsContextTest, UploadedPicturesKeepNoCopyAndALostContextReadsThemFromTheirFiles) {
    auto& textures = engine().textures();
    const std::string path = writable_.path() + "RecommendImg.jpg";
    ASSERT_TRUE(widgettest::writePicture(path, 4, 4, {255, 0, 0, 255}));
    auto picture = textures.addImage(path);
    ASSERT_NE(picture, nullptr);
    auto label = eng::Label::create("[ 5s ]", "ArialRoundedMTBold", 45);
    ASSERT_NE(label->texture(), nullptr);

    // Draws the picture over the whole 4 x 4 output and answers the colour of its centre.
    auto drawn = [&](eng::SdlRenderer& renderer) {
        renderer.setDesignSize({4, 4});
        renderer.beginFrame();
        const eng::Point corners[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        const eng::Point uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        eng::drawQuad(renderer, picture.get(), corners, uv, {255, 255, 255, 255});
        renderer.prepare(*label->texture());
        renderer.endFrame();
        const eng::Image out = renderer.readPixels();
        const size_t centre = (size_t(2) * 4 + 2) * 4;
        return eng::Color4B{out.rgba[centre], out.rgba[centre + 1], out.rgba[centre + 2],
                            out.rgba[centre + 3]};
    };
    auto first = eng::SdlRenderer::createOffscreen(4, 4);
    ASSERT_TRUE(first);
    EXPECT_EQ(drawn(*first), (eng::Color4B{255, 0, 0, 255}));
    EXPECT_FALSE(picture->hasPixels()) << "the renderer's copy is the only one";
    EXPECT_EQ(picture->width(), 4);
    EXPECT_TRUE(label->texture()->hasPixels()) << "a picture made in memory has no file to read again";

    // The context is lost and a new one made; the file changed meanwhile.
    first.reset();
    ASSERT_TRUE(widgettest::writePicture(path, 4, 4, {0, 0, 255, 255}));
    eng::GraphicsContext::recreated(engine());
    EXPECT_FALSE(picture->hasPixels()) << "read when uploaded, not kept aside";
    auto second = eng::SdlRenderer::createOffscreen(4, 4);
    ASSERT_TRUE(second);
    EXPECT_EQ(drawn(*second), (eng::Color4B{0, 0, 255, 255})) << "uploaded from the file";
    EXPECT_FALSE(picture->hasPixels());

    // A file gone by then draws nothing, with one log line, and leaves the rest drawing.
    auto third = eng::SdlRenderer::createOffscreen(4, 4);
    ASSERT_TRUE(third);
    std::filesystem::remove(path);
    eng::GraphicsContext::recreated(engine());
    third->setClearColor({0, 255, 0, 255});
    EXPECT_EQ(drawn(*third), (eng::Color4B{0, 255, 0, 255}));
    EXPECT_EQ(drawn(*third), (eng::Color4B{0, 255, 0, 255})) << "not read again every frame";
    int lines = 0;
    for (const auto& line : logLines())
        lines += line.find("cannot read picture \"" + path + "\" again: file not found") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

}  // namespace
