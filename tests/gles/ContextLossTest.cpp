// The host's GL ES context lost and re-created mid-run (an app back from the background): the
// renderer entry's next call makes a renderer in the new context, every picture and label is
// uploaded there again before the frame that shows it, and nothing of the old context is used
// or freed in the new one (whose fresh GL names repeat the old ones).
#include "AppConfig.hpp"
#include "EngineGlue.hpp"
#include "Pictures.hpp"
#include "ScreenRegistry.hpp"
#include "engine/core/GraphicsContext.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "engine/widgets/Label.hpp"
#include "support/EngineFixture.hpp"

using namespace pbtest;

namespace {

constexpr int kWidth = 1280, kHeight = 768;

class ContextLoss : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineConfig config;
        config.assetRoot = assetDir();
        config.writablePath = writable_.path();
        config.logToConsole = false;
        glue::configure(std::move(config));
    }
    void TearDown() override {
        glue::shutdown();  // while the context the renderer lives in is still current
        setAppConfig({});
    }
    // The running scene drawn by SDL's software renderer at this moment.
    eng::Image softwarePicture() {
        eng::Director& director = glue::engine()->director();
        eng::Renderer* gles = director.renderer();
        director.setRenderer(sdl_.get());
        director.drawScene();
        director.setRenderer(gles);
        return sdl_->readPixels();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) glue::drawFrame(eng::kFrame);
    }

    TempDir writable_;
    std::unique_ptr<eng::SdlRenderer> sdl_ = eng::SdlRenderer::createOffscreen(kWidth, kHeight);
};

TEST_F(ContextLoss, TheFirstFrameInANewContextShowsEveryPictureAgain) {
    auto first = makeContext(kWidth, kHeight);
    ASSERT_TRUE(first);
    glue::surfaceCreated(kWidth, kHeight);
    ASSERT_TRUE(glue::engine());
    eng::GlesRenderer* before = glue::glesRenderer();
    ASSERT_TRUE(before);
    EXPECT_EQ(glue::engine()->director().renderer(), before) << "the renderer entry draws with GL ES";
    glue::nativePlayMovieEnd();
    frames(2);
    eng::Director& director = glue::engine()->director();
    director.replaceScene(ScreenRegistry::createScene("YStoy_one"));
    frames(90);
    // A label too, whose glyphs are a texture of its own.
    auto label = eng::Label::create("Moon 15", "ArialRoundedMTBold", 72);
    label->setPosition(640, 600);
    director.runningScene()->addChild(label);
    frames(1);
    const Difference ahead = compare(softwarePicture(), before->readPixels(), kChannelTolerance);
    EXPECT_LE(ahead.differing, kDifferingShare) << describe(ahead);
    frames(1);  // the software picture took the uploads over: GL has them back now

    int foreground = 0;
    glue::engine()->notifications().addObserver(eng::kEventComeToForeground, [&] { ++foreground; });
    first.reset();  // the context dies with everything uploaded to it
    auto second = makeContext(kWidth, kHeight);
    ASSERT_TRUE(second);
    glue::surfaceCreated(kWidth, kHeight);
    eng::GlesRenderer* after = glue::glesRenderer();
    ASSERT_TRUE(after);
    EXPECT_EQ(director.renderer(), after);
    EXPECT_EQ(foreground, 1);
    EXPECT_EQ(after->uploadCount(), 0u);

    frames(1);
    const size_t uploads = after->uploadCount();
    EXPECT_GE(uploads, 3u) << "the page's pictures and the label's glyphs";
    const eng::Image gl = after->readPixels();
    frames(1);  // what the page holds for later (its hand) may go up ahead now
    const size_t settled = after->uploadCount();
    EXPECT_LE(settled, uploads + 1);
    frames(2);
    EXPECT_EQ(after->uploadCount(), settled) << "uploaded once, not every frame";
    const eng::Image soft = softwarePicture();
    const Difference d = compare(soft, gl, kChannelTolerance);
    EXPECT_LE(d.differing, kDifferingShare) << describe(d) << "; pictures in " << keepPictures(soft, gl);
}

TEST_F(ContextLoss, ASurfaceWithoutAContextDrawsNothingAndKeepsNoStaleRenderer) {
    {
        auto context = makeContext(kWidth, kHeight);
        ASSERT_TRUE(context);
        glue::surfaceCreated(kWidth, kHeight);
        ASSERT_TRUE(glue::glesRenderer());
        frames(2);
    }
    // A host that calls the entry with no context current (the JVM test host does) gets no
    // renderer, rather than one whose names belong to a dead context.
    glue::surfaceCreated(kWidth, kHeight);
    EXPECT_EQ(glue::glesRenderer(), nullptr);
    EXPECT_EQ(glue::engine()->director().renderer(), nullptr);
    frames(2);
    EXPECT_TRUE(glue::running());
}

}  // namespace
