// The host's surface through its life on a device: rotations on the same GL context make and
// free no GL object and upload nothing again; each context lost and re-created holds only what
// the new renderer made in it; a shutdown deletes every GL object in the renderer's own
// context and touches no other.
#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include "AppConfig.hpp"
#include "EngineGlue.hpp"
#include "Pictures.hpp"
#include "ScreenRegistry.hpp"
#include "support/EngineFixture.hpp"

using namespace pbtest;

namespace {

// The GL objects alive in the current context, by kind.
struct GlObjects {
    int textures = 0, programs = 0, buffers = 0;
    bool operator==(const GlObjects&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GlObjects& o) {
    return out << o.textures << " textures, " << o.programs << " programs, " << o.buffers << " buffers";
}

GlObjects countGlObjects() {
    GlObjects o;
    for (GLuint name = 1; name <= 8192; ++name) {
        o.textures += glIsTexture(name) ? 1 : 0;
        o.programs += glIsProgram(name) ? 1 : 0;
        o.buffers += glIsBuffer(name) ? 1 : 0;
    }
    return o;
}

class SurfaceLifecycle : public ::testing::Test {
  protected:
    void SetUp() override { configure(); }
    // What the next first surface starts the engine with.
    void configure() {
        eng::EngineConfig config;
        config.assetRoot = assetDir();
        config.writablePath = writable_.path();
        glue::configure(std::move(config));
    }
    void TearDown() override {
        glue::shutdown();
        setAppConfig({});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) glue::drawFrame(eng::kFrame);
    }
    // The app launched into story page 3, every picture of it uploaded.
    void startOnAPage() {
        glue::surfaceCreated(1280, 768);
        glue::surfaceChanged(1280, 768);  // as a host follows its surface's creation
        glue::nativePlayMovieEnd();
        frames(2);
        glue::engine()->director().replaceScene(ScreenRegistry::createScene("YStoy_three"));
        frames(60);
    }
    TempDir writable_;
};

TEST_F(SurfaceLifecycle, FiftyRotationsOnTheSameContextMakeNothingAndRefitTheDesignSpace) {
    auto context = makeContext(1280, 768);
    ASSERT_TRUE(context);
    startOnAPage();
    eng::GlesRenderer* renderer = glue::glesRenderer();
    ASSERT_TRUE(renderer);
    const GlObjects before = countGlObjects();
    const size_t uploads = renderer->uploadCount();
    const unsigned generation = glue::engine()->textures().generation();
    EXPECT_GT(before.textures, 3) << "the page's pictures are uploaded";

    const std::pair<int, int> sizes[] = {{768, 1280}, {1280, 768}, {1920, 1152}, {800, 480}, {2048, 1536}};
    for (int turn = 0; turn < 50; ++turn) {
        const auto [w, h] = sizes[turn % std::size(sizes)];
        ASSERT_TRUE(context->resize(w, h));
        glue::surfaceChanged(w, h);
        frames(2);
        eng::Director& director = glue::engine()->director();
        ASSERT_EQ(glue::glesRenderer(), renderer) << "turn " << turn << ": the renderer stays";
        EXPECT_EQ(renderer->outputSize(), eng::Size(float(w), float(h))) << "turn " << turn;
        // The middle of the surface is the middle of the design space, whatever its shape.
        EXPECT_EQ(director.convertFromSurface({w / 2.0f, h / 2.0f}), eng::Point(640, 384)) << "turn " << turn;
        EXPECT_EQ(director.convertFromSurface({0, 0}), eng::Point(0, 768)) << "turn " << turn;
    }
    EXPECT_EQ(countGlObjects(), before);
    EXPECT_EQ(renderer->uploadCount(), uploads) << "nothing is uploaded again";
    EXPECT_EQ(glue::engine()->textures().generation(), generation) << "nothing is decoded again";
    const eng::Image frame = renderer->readPixels();
    EXPECT_EQ(frame.width, 2048);
    EXPECT_EQ(frame.height, 1536);
}

TEST_F(SurfaceLifecycle, TenContextLossesLeaveInEachNewContextOnlyWhatItsRendererMade) {
    auto context = makeContext(1280, 768);
    ASSERT_TRUE(context);
    startOnAPage();
    const GlObjects first = countGlObjects();
    GlObjects afterFirstLoss;
    for (int loss = 0; loss < 10; ++loss) {
        context.reset();  // gone, with everything in it
        context = makeContext(1280, 768);
        ASSERT_TRUE(context);
        glue::surfaceCreated(1280, 768);
        glue::surfaceChanged(1280, 768);
        frames(2);
        ASSERT_TRUE(glue::glesRenderer());
        // The pictures the page shows, uploaded again; the menu's, drawn in the first
        // context before the page, are not needed in the new one.
        const GlObjects now = countGlObjects();
        if (loss == 0) afterFirstLoss = now;
        EXPECT_EQ(now, afterFirstLoss) << "after loss " << loss + 1;
    }
    EXPECT_GT(afterFirstLoss.textures, 3);
    EXPECT_LE(afterFirstLoss.textures, first.textures);
    EXPECT_EQ(afterFirstLoss.programs, first.programs);
    EXPECT_EQ(afterFirstLoss.buffers, first.buffers);
}

TEST_F(SurfaceLifecycle, ShutdownDeletesInItsOwnContextOnlyAndDropsTheRestElsewhere) {
    auto context = makeContext(1280, 768);
    ASSERT_TRUE(context);
    const GlObjects fresh = countGlObjects();  // the offscreen framebuffer's own
    startOnAPage();
    glue::shutdown();
    EXPECT_EQ(countGlObjects(), fresh) << "every texture, program and buffer deleted";

    // Shut down on a thread where another context is current: its objects, whose names repeat
    // the renderer's, stay as they are.
    configure();
    startOnAPage();
    const GlObjects used = countGlObjects();
    auto other = makeContext(64, 64);
    ASSERT_TRUE(other);
    std::vector<GLuint> names(size_t(used.textures));
    glGenTextures(GLsizei(names.size()), names.data());
    for (GLuint name : names) glBindTexture(GL_TEXTURE_2D, name);
    const GlObjects others = countGlObjects();
    glue::shutdown();
    EXPECT_EQ(countGlObjects(), others);
    glDeleteTextures(GLsizei(names.size()), names.data());

    // With no context current at all, nothing is called; the renderer's context keeps its
    // objects until it goes.
    configure();
    ASSERT_TRUE(context->makeCurrent());
    startOnAPage();
    const GlObjects loaded = countGlObjects();
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    glue::shutdown();
    ASSERT_TRUE(context->makeCurrent());
    EXPECT_EQ(countGlObjects(), loaded) << "dropped, not deleted";
}

}  // namespace
