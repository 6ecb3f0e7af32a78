// Pictures uploaded in strips of rows on SDL's software renderer: the copy shows what a whole
// upload shows however it is drawn (also when kept in bands of rows, one SDL texture each), it is
// drawn only once whole, the picture's rows go back to the system strip by strip, and a context
// lost half way starts the upload again from the file.
#include <chrono>
#include <thread>

#include "RenderFixture.hpp"
#include "base/EngineAccess.hpp"
#include "engine/Engine.hpp"
#include "engine/core/Transition.hpp"
#include "engine/render/Renderer.hpp"
#include "support/StripPicture.hpp"

using namespace eng;
using namespace pbtest;

namespace {

constexpr Color4B kWhite{255, 255, 255, 255}, kRed{220, 30, 30, 255};

// The share of pixels with some channel more than `tolerance` apart.
double differing(const Image& a, const Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance) {
                ++n;
                break;
            }
    return double(n) / double(a.rgba.size() / 4);
}

struct Placement {
    const char* name;
    Point corners[4];  // bottom left, bottom right, top right, top left
    Point uv[4];
    bool exact;  // an unscaled copy: every pixel the same
};

const Placement kPlacements[] = {
    {"upright", {{100, 200}, {1124, 200}, {1124, 501}, {100, 501}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, true},
    {"upside down",
     {{100, 200}, {1124, 200}, {1124, 501}, {100, 501}},
     {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
     true},
    {"stretched", {{0, 0}, {1280, 0}, {1280, 768}, {0, 768}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, false},
    {"turned", {{200, 100}, {1150, 420}, {1050, 700}, {100, 380}}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, false},
};

class StripUpload : public RenderTest {
  protected:
    // The picture drawn by `renderer` over red.
    static Image draw(SdlRenderer& renderer, const Texture& texture, const Placement& p) {
        renderer.beginFrame();
        fillRect(renderer, Rect(0, 0, 1280, 768), kRed);
        drawQuad(renderer, &texture, p.corners, p.uv, kWhite);
        renderer.endFrame();
        return renderer.readPixels();
    }
    // Uploads the texture strip by strip; answers the strips it took.
    static int uploadInStrips(SdlRenderer& renderer, const Texture& texture) {
        int strips = 1;
        while (!renderer.uploadStrip(texture) && strips < 100) ++strips;
        return strips;
    }
};

TEST_F(StripUpload, AStripWiseCopyShowsWhatAWholeOneShowsInOneTextureOrInBands) {
    auto whole = SdlRenderer::createOffscreen(1280, 768);
    ASSERT_TRUE(whole);
    for (const size_t bandRows : {size_t(0), size_t(70)}) {
        auto strips = SdlRenderer::createOffscreen(1280, 768);
        ASSERT_TRUE(strips);
        if (bandRows) strips->setBandBytes(bandRows * kStripPictureWidth * 4);  // 5 bands, across the strips
        for (const Placement& p : kPlacements) {
            SCOPED_TRACE(std::string(p.name) + (bandRows ? ", in bands" : ", one texture"));
            auto once = Texture::create(stripPicture(), "once");
            auto inStrips = Texture::create(stripPicture(), "strips");
            const Image expected = draw(*whole, *once, p);
            EXPECT_EQ(uploadInStrips(*strips, *inStrips), kStripPictureStrips);
            EXPECT_TRUE(strips->isUploaded(*inStrips));
            const Image got = draw(*strips, *inStrips, p);
            if (p.exact)
                EXPECT_EQ(differing(got, expected, 0), 0.0);
            else
                EXPECT_LE(differing(got, expected, 24), 0.002);
        }
        EXPECT_EQ(strips->uploadCount(), std::size(kPlacements));
        // The translucent pixel of the last strip is blended over the red (blue 200 over 30).
        auto blended = Texture::create(stripPicture(), "blended");
        uploadInStrips(*strips, *blended);
        const Color4B translucent =
            pixel(draw(*strips, *blended, kPlacements[0]), 100 + 700, 768 - 501 + 290);
        EXPECT_NEAR(translucent.b, 115, 3) << describe(translucent);
    }
}

TEST_F(StripUpload, ACopyUnderWayIsFinishedByItsFirstDrawOrByPrepare) {
    makeOutput(1280, 768);
    auto drawn = Texture::create(stripPicture(), "drawn");
    auto prepared = Texture::create(stripPicture(), "prepared");
    auto reference = SdlRenderer::createOffscreen(1280, 768);
    const Image expected = draw(*reference, *Texture::create(stripPicture(), "reference"), kPlacements[0]);

    EXPECT_FALSE(output_->uploadStrip(*drawn));
    EXPECT_FALSE(output_->uploadStrip(*prepared));
    EXPECT_FALSE(output_->isUploaded(*drawn));
    EXPECT_EQ(output_->uploadCount(), 0u) << "a copy counts once whole";
    EXPECT_EQ(differing(draw(*output_, *drawn, kPlacements[0]), expected, 0), 0.0);
    output_->prepare(*prepared);
    EXPECT_TRUE(output_->isUploaded(*prepared));
    EXPECT_EQ(output_->uploadCount(), 2u);
    EXPECT_TRUE(output_->uploadStrip(*prepared)) << "nothing left to upload";
}

// A screen built in a frame has its pictures uploaded after that frame's drawing, whatever the
// uploads ahead left half done, so its first frame only draws.
TEST_F(StripUpload, APictureHalfUploadedWhenItsScreenIsBuiltIsFinishedInThatFrame) {
    makeOutput(1280, 768);
    auto texture = Texture::create(stripPicture(), "y2animal");
    EXPECT_FALSE(output_->uploadStrip(*texture));
    Director& director = engine().director();
    director.setRenderer(output_.get());
    auto first = Scene::create();
    auto next = Scene::create();
    next->addChild(Sprite::createWithTexture(texture));
    director.replaceScene(first);
    frames(1);
    first->schedule(
        TimerKey{}, [&](Seconds) { director.replaceScene(next); }, Seconds{0}, 0);
    frames(1);
    EXPECT_EQ(director.runningScene(), first.get()) << "the next scene shows from the next frame";
    EXPECT_TRUE(output_->isUploaded(*texture));
    director.setRenderer(nullptr);
}

// Transition frames are the dearest and only draw: pictures decoded ahead wait for its end.
TEST_F(StripUpload, NothingIsUploadedAheadWhileATransitionRuns) {
    makeOutput(1280, 768);
    Director& director = engine().director();
    director.setRenderer(output_.get());
    director.runWithScene(Scene::create());
    frames(1);
    director.replaceScene(Transition::pageTurn(Seconds{1}, Scene::create(), false));
    frames(1);
    ASSERT_TRUE(director.isTransitionRunning());
    // A picture the new screen shows later, decoded by a loader thread meanwhile.
    const std::string file = writable_.path() + "y2hand.png";
    ASSERT_TRUE(SdlRenderer::writePng(stripPicture(), file));
    TextureCache& cache = engine().textures();
    auto held = cache.prefetch(file);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cache.prefetchesInProgress() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();  // the loader threads do not wait for frames
    ASSERT_EQ(cache.prefetchesInProgress(), 0u);
    run(Seconds{0.5});
    EXPECT_TRUE(director.isTransitionRunning());
    EXPECT_FALSE(cache.contains(file)) << "not made, not uploaded";
    run(Seconds{0.7});
    EXPECT_FALSE(director.isTransitionRunning());
    ASSERT_TRUE(cache.contains(file));
    EXPECT_TRUE(output_->isUploaded(*cache.textureForKey(file)));
    director.setRenderer(nullptr);
}

TEST_F(StripUpload, ThePicturesRowsGoBackStripByStripAndALostContextStartsAgainFromTheFile) {
    makeOutput(1280, 768);
    const std::string file = writable_.path() + "y2animal.png";
    ASSERT_TRUE(SdlRenderer::writePng(stripPicture(), file));
    auto texture = Texture::create(stripPicture(), "y2animal");
    texture->setSource(file, engineKey());
    const PixelBuffer& pixels = texture->pixelsDuringUpload(engineKey()).rgba;
    const auto resident = [&] { return residentBytes(pixels.data(), pixels.data() + pixels.size()); };
    const size_t strip = size_t(kStripPictureRows) * kStripPictureWidth * 4;  // whole pages
    const size_t all = resident();
    EXPECT_GE(all, pixels.size());

    EXPECT_FALSE(output_->uploadStrip(*texture));
    EXPECT_EQ(resident(), all - strip);
    EXPECT_FALSE(texture->hasPixels()) << "no longer whole";
    EXPECT_FALSE(output_->uploadStrip(*texture));
    EXPECT_EQ(resident(), all - 2 * strip);

    // The context is lost half way: the upload starts again, the pixels read from the file.
    engine().textures().reloadAllTextures();
    output_->setTextureGeneration(engine().textures().generation());
    EXPECT_FALSE(output_->isUploaded(*texture));
    auto reference = SdlRenderer::createOffscreen(1280, 768);
    const Image expected = draw(*reference, *Texture::create(stripPicture(), "reference"), kPlacements[0]);
    EXPECT_EQ(uploadInStrips(*output_, *texture), kStripPictureStrips);
    EXPECT_FALSE(texture->hasPixels()) << "let go once uploaded";
    output_->beginFrame();
    EXPECT_EQ(differing(draw(*output_, *texture, kPlacements[0]), expected, 0), 0.0);
    EXPECT_EQ(output_->uploadCount(), 1u);
}

}  // namespace
