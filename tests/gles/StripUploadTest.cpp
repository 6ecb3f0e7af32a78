// Pictures uploaded in strips of rows on the GL ES backend: the copy shows what a whole upload
// shows, it is drawn only once whole, and a context lost half way starts the upload again from
// the file in the new context, with nothing of the old one used there.
#include <GLES2/gl2.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Pictures.hpp"
#include "base/EngineAccess.hpp"
#include "engine/Engine.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "support/EngineFixture.hpp"
#include "support/StripPicture.hpp"

using namespace eng;
using namespace pbtest;

namespace {

constexpr int kWidth = 1280, kHeight = 768;

class GlesStripUpload : public EngineTest {
  protected:
    // The picture drawn upright at its size, or upside down and stretched over the output.
    static Image draw(GlesRenderer& renderer, const Texture& texture, bool stretched) {
        renderer.beginFrame();
        const Point upright[4] = {{100, 200}, {1124, 200}, {1124, 501}, {100, 501}};
        const Point whole[4] = {{0, 0}, {1280, 0}, {1280, 768}, {0, 768}};
        const Point uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        const Point flipped[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        drawQuad(renderer, &texture, stretched ? whole : upright, stretched ? flipped : uv,
                 Color4B{255, 255, 255, 255});
        renderer.endFrame();
        return renderer.readPixels();
    }
    static int uploadInStrips(GlesRenderer& renderer, const Texture& texture) {
        int strips = 1;
        while (!renderer.uploadStrip(texture) && strips < 100) ++strips;
        return strips;
    }
};

TEST_F(GlesStripUpload, AStripWiseCopyShowsWhatAWholeOneShows) {
    auto context = makeContext(kWidth, kHeight);
    ASSERT_TRUE(context);
    auto gles = GlesRenderer::create(kWidth, kHeight);
    ASSERT_TRUE(gles);
    for (const bool stretched : {false, true}) {
        auto once = Texture::create(stripPicture(), "once");
        auto inStrips = Texture::create(stripPicture(), "strips");
        const Image expected = draw(*gles, *once, stretched);
        EXPECT_FALSE(gles->uploadStrip(*inStrips));
        EXPECT_FALSE(gles->isUploaded(*inStrips));
        EXPECT_EQ(uploadInStrips(*gles, *inStrips), kStripPictureStrips - 1);
        EXPECT_TRUE(gles->isUploaded(*inStrips));
        EXPECT_EQ(draw(*gles, *inStrips, stretched).rgba, expected.rgba)
            << (stretched ? "stretched" : "upright");
    }
    // A copy under way is finished by its first draw, which blends the last strip's translucent
    // pixel (blue 200 over the black output).
    auto drawn = Texture::create(stripPicture(), "drawn");
    EXPECT_FALSE(gles->uploadStrip(*drawn));
    const Image out = draw(*gles, *drawn, false);
    const uint8_t* p = &out.rgba[(size_t(768 - 501 + 290) * kWidth + 800) * 4];
    EXPECT_NEAR(p[2], 100, 3);
    EXPECT_EQ(gles->uploadCount(), 5u) << "each copy counted once, when whole";
}

TEST_F(GlesStripUpload, AContextLostHalfWayStartsTheUploadAgainFromTheFile) {
    const std::string file = writable_.path() + "Y2animalAction.png";
    ASSERT_TRUE(SdlRenderer::writePng(stripPicture(), file));
    auto texture = Texture::create(stripPicture(), "Y2animalAction.png");
    texture->setSource(file, engineKey());

    auto first = makeContext(kWidth, kHeight);
    ASSERT_TRUE(first);
    auto before = GlesRenderer::create(kWidth, kHeight);
    ASSERT_TRUE(before);
    const Image expected = draw(*before, *Texture::create(stripPicture(), "reference"), false);
    EXPECT_FALSE(before->uploadStrip(*texture));
    EXPECT_FALSE(texture->hasPixels()) << "its first rows given back";
    before->abandonContext();  // the context dies with the half-filled copy
    first.reset();

    auto second = makeContext(kWidth, kHeight);
    ASSERT_TRUE(second);
    auto after = GlesRenderer::create(kWidth, kHeight);
    ASSERT_TRUE(after);
    engine().textures().reloadAllTextures();
    after->setTextureGeneration(engine().textures().generation());
    EXPECT_FALSE(after->isUploaded(*texture));
    GLint names = 0;
    for (GLuint name = 1; name <= 64; ++name) names += glIsTexture(name) ? 1 : 0;
    EXPECT_EQ(uploadInStrips(*after, *texture), kStripPictureStrips) << "from the first row again";
    EXPECT_EQ(draw(*after, *texture, false).rgba, expected.rgba);
    GLint now = 0;
    for (GLuint name = 1; name <= 64; ++name) now += glIsTexture(name) ? 1 : 0;
    EXPECT_EQ(now, names + 1) << "one name for the new copy";
    EXPECT_EQ(after->uploadCount(), 1u);
    texture = nullptr;  // its handle, of the new context, is freed while that is current
}

// Making a texture's storage costs a software GL about what filling it does, so a frame's uploads
// ahead start a picture of more than a strip only as their first step; SDL's bands cost little to
// make, and there one frame takes both.
TEST_F(GlesStripUpload, AFrameStartsABigPictureOnlyAsItsFirstUploadOnGlEs) {
    auto context = makeContext(kWidth, kHeight);
    ASSERT_TRUE(context);
    auto gles = GlesRenderer::create(kWidth, kHeight);
    ASSERT_TRUE(gles);
    auto sdl = SdlRenderer::createOffscreen(kWidth, kHeight);
    ASSERT_TRUE(sdl);
    TextureCache& cache = engine().textures();
    for (Renderer* renderer : {static_cast<Renderer*>(gles.get()), static_cast<Renderer*>(sdl.get())}) {
        const bool gl = renderer == gles.get();
        std::vector<TextureCache::Prefetch> held;
        for (const char* name : {"Y2_Bg1.png", "Y2_Bg2.png"}) {
            const std::string file = writable_.path() + (gl ? "gl-" : "sdl-") + name;
            ASSERT_TRUE(SdlRenderer::writePng(stripPicture(), file));
            held.push_back(cache.prefetch(file));
        }
        // The loader threads decode them (they do not wait for frames).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cache.prefetchesInProgress() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_EQ(cache.prefetchesInProgress(), 0u);
        std::vector<size_t> frames;
        for (int frame = 0; frame < 2; ++frame)
            frames.push_back(cache.uploadDecoded(*renderer, Seconds{10}, engineKey()));
        EXPECT_EQ(frames, gl ? (std::vector<size_t>{1, 1}) : (std::vector<size_t>{2, 0}))
            << (gl ? "GL ES" : "SDL");
    }
}

}  // namespace
