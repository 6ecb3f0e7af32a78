#include <gtest/gtest.h>

#include "base/EngineAccess.hpp"
#include "engine/core/GraphicsContext.hpp"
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

}  // namespace
