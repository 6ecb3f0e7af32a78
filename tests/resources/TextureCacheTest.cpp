// Pictures decoded without a display, the texture cache (one texture per file, freeing
// unused textures when a screen goes, reloading after a lost graphics context) and the file
// utilities.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/EngineAccess.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "engine/resources/PngWriter.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/resources/TextureCache.hpp"
#include "engine/scene/Layer.hpp"
#include "engine/scene/Sprite.hpp"
#include "resources/ResourceFixture.hpp"
#include "support/StripPicture.hpp"

namespace {

using eng::Ptr;

class TextureCacheTest : public pbtest::ResourceTest {
  protected:
    // The cache belongs to the engine of the running fixture, so files written through the fixture
    // and pictures loaded here meet at the same asset root.
    eng::TextureCache& cache() { return engine().textures(); }
};

TEST_F(TextureCacheTest, PicturesDecodeToTheirPixelsWithoutADisplay) {
    // Width and height differ, so swapped sides would show, and the comparison of all bytes below
    // also catches a changed row or channel order.
    const eng::Image original = pbtest::gradient(5, 3, 200);
    const eng::Image decoded = eng::decodeImage(eng::encodePng(original));
    EXPECT_EQ(decoded.width, 5);
    EXPECT_EQ(decoded.height, 3);
    EXPECT_EQ(decoded.rgba, original.rgba) << "rows top to bottom, RGBA";
    // Bytes of no known format and no bytes at all both give an empty image rather than an
    // exception.
    EXPECT_TRUE(eng::decodeImage({'n', 'o', 'p', 'e'}).empty());
    EXPECT_TRUE(eng::decodeImage({}).empty());
    // A 2 x 2 RGBA picture needs 2 * 2 * 4 = 16 bytes. Three are given, so no texture is made.
    EXPECT_FALSE(eng::Texture::create(eng::Image{2, 2, {1, 2, 3}}, "short"))
        << "pixels that do not fill the size";
}

// Headers announcing a picture far beyond any texture, as a hostile download might.
std::vector<uint8_t> pngHeader(uint32_t width, uint32_t height) {
    // Starting from a real PNG keeps the signature and chunk layout right. The size follows 8
    // signature bytes, 4 length bytes and 4 type bytes: width at 16, height at 20.
    std::vector<uint8_t> b = eng::encodePng(pbtest::gradient(2, 2));
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian, so the top byte goes first: 100000 is 0x000186A0 and is
        // stored as 00 01 86 A0. The chunk's checksum is left as it was and no longer matches.
        b[size_t(16 + i)] = uint8_t(width >> (24 - 8 * i));
        b[size_t(20 + i)] = uint8_t(height >> (24 - 8 * i));
    }
    return b;
}
// The APP0 length 0x0010 counts its own two bytes, so a reader that has passed the 4 bytes of SOI
// and APP0 marker skips 16 more and lands at offset 20, exactly where the frame header is
// appended.
std::vector<uint8_t> jpegHeader(uint16_t width, uint16_t height) {
    // SOI, an APP0 segment to walk past, then the frame header SOF0.
    std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                              0,    1,    1,    0,    0,    1,    0,   1,   0,   0};
    // After the marker come the length 17, the sample precision 8, then height before width, both
    // big-endian, and the number of components.
    const std::vector<uint8_t> sof = {
        0xFF,           0xC0, 0x00, 0x11, 0x08, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
        uint8_t(width), 0x03};
    b.insert(b.end(), sof.begin(), sof.end());
    // The frame header claims 17 bytes but just 8 of them are written above. The zeros supply the
    // 9 component bytes, so the segment is not cut short.
    b.resize(b.size() + 64, 0);
    return b;
}
// The signature and the 7-byte screen descriptor make 13 bytes. The size is little-endian, width
// at offset 6 and height at 8, and the zero flags byte announces no colour table.
std::vector<uint8_t> gifHeader(uint16_t width, uint16_t height) {
    return {'G',
            'I',
            'F',
            '8',
            '9',
            'a',
            uint8_t(width),
            uint8_t(width >> 8),
            uint8_t(height),
            uint8_t(height >> 8),
            0,
            0,
            0};
}
std::vector<uint8_t> bmpHeader(int32_t width, int32_t height) {
    // 14 bytes of file header and 40 of info header. The info header opens with its own size,
    // hence the 40 at offset 14.
    std::vector<uint8_t> b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[14] = 40;
    for (int i = 0; i < 4; ++i) {
        // BMP sizes are signed and little-endian. Converting to unsigned first gives a negative
        // height its two's complement bytes: -20000 is 0xFFFFB1E0, stored as E0 B1 FF FF.
        b[size_t(18 + i)] = uint8_t(uint32_t(width) >> (8 * i));
        b[size_t(22 + i)] = uint8_t(uint32_t(height) >> (8 * i));
    }
    return b;
}

TEST_F(TextureCacheTest, APictureAnnouncingAHugeSizeIsRefusedBeforeDecoding) {
    // The first two break the limit on one side each: 4 x 8193 is a mere 32772 pixels, so it is
    // the side that counts here and not the area. The negative BMP height means rows stored top to
    // bottom.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"wide.png", pngHeader(100000, 4)},     {"tall.png", pngHeader(4, 8193)},
        {"huge.jpg", jpegHeader(40000, 40000)}, {"huge.gif", gifHeader(65535, 65535)},
        {"huge.bmp", bmpHeader(20000, -20000)},
    };
    for (const auto& [name, bytes] : cases) {
        write(name, bytes);
        EXPECT_FALSE(cache().addImage(name)) << name;
        // The null texture alone would prove little, since these headers have no picture data
        // behind them and would fail in a decoder too. The logged reason shows that the size check
        // stopped them.
        EXPECT_EQ(countLogged(std::string("\"") + name + "\": picture too large"), 1) << name;
    }
    // The largest side allowed still loads.
    writePng("edge.png", pbtest::gradient(eng::kMaxImageSide, 1));
    EXPECT_TRUE(cache().addImage("edge.png"));
}

// A pixel limit for pictures from outside: the header's size decides before any decoding
// (the patched header below would not decode at all), a picture within the limit decodes.
TEST_F(TextureCacheTest, APixelLimitRefusesFromTheHeaderAndLetsSmallerPicturesThrough) {
    std::string error;
    // 3000 x 3000 is 9 million pixels against a limit of 4 million. The JPEG below is closer, 2100
    // x 2000 = 4.2 million.
    EXPECT_TRUE(eng::decodeImage(pngHeader(3000, 3000), &error, 4'000'000).empty());
    EXPECT_EQ(error, "picture too large");
    EXPECT_TRUE(eng::decodeImage(jpegHeader(2100, 2000), &error, 4'000'000).empty());
    EXPECT_EQ(error, "picture too large");
    const std::vector<uint8_t> png = eng::encodePng(pbtest::gradient(20, 10));
    // 20 x 10 is exactly 200 pixels: the limit is inclusive, so 200 lets the picture through and
    // 199 refuses it.
    EXPECT_EQ(eng::decodeImage(png, &error, 200).width, 20);
    EXPECT_TRUE(eng::decodeImage(png, &error, 199).empty());
    EXPECT_EQ(error, "picture too large");
}

TEST_F(TextureCacheTest, AJpegIsReadPastItsSegmentsToItsFrameHeader) {
    // A real JPEG, as SDL_image writes it, decodes: the size check reads its header right.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface);
    // The colour does not matter, as the test looks at the size alone.
    SDL_FillRect(surface, nullptr, 0xFF8040FF);
    const std::string path = assets_.path() + "photo.jpg";
    ASSERT_EQ(IMG_SaveJPG(surface, path.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    auto texture = cache().addImage("photo.jpg");
    ASSERT_TRUE(texture);
    // JPEG stores the height first, so unequal sides would reveal a swap.
    EXPECT_EQ(texture->size(), (eng::Size{12, 7}));
}

TEST_F(TextureCacheTest, APictureIsOneTextureByNameOrByPath) {
    writePng("y1homg.png", pbtest::gradient(8, 4));
    Ptr<eng::Texture> byName = cache().addImage("y1homg.png");
    ASSERT_TRUE(byName);
    // A bare name and its full path must lead to the same cache entry. Comparing the pointers
    // shows that no second texture was made.
    EXPECT_EQ(cache().addImage(assets_.path() + "y1homg.png"), byName);
    EXPECT_EQ(cache().textureForKey("y1homg.png"), byName);
    EXPECT_EQ(cache().count(), 1u);
    EXPECT_EQ(byName->size(), (eng::Size{8, 4}));
}

TEST_F(TextureCacheTest, AMissingPictureIsLoggedByNameAndLoadsOnceItIsWritten) {
    EXPECT_FALSE(cache().addImage("ad_pic.png"));
    EXPECT_EQ(countLogged("cannot load picture \"ad_pic.png\": file not found"), 1);
    // A failed load leaves no entry behind, not even an empty one.
    EXPECT_EQ(cache().count(), 0u);
    // The ad picture arrives later in the writable folder, named by its full path.
    const std::string late = writable_.path() + "ad_pic.png";
    // The failure by this path comes first on purpose: the load after the file is written succeeds
    // only if the cache does not remember failures.
    EXPECT_FALSE(cache().addImage(late));
    ASSERT_TRUE(eng::saveImagePng(pbtest::gradient(4, 4), late));
    EXPECT_TRUE(cache().addImage(late));
}

// A page that frees the textures no node uses any more in its destructor.
class Page : public eng::Layer {
  public:
    // A destructor's body runs before those of its base classes, so the page's sprites still hold
    // their textures at this call. The purge therefore has to be a request carried out later, or
    // the page's own picture would count as used and stay.
    ~Page() override { eng::Engine::current().textures().removeUnusedTextures(); }
};

TEST_F(TextureCacheTest, TexturesFreedInAScreensDestructorGoOnceItsChildrenAreReleased) {
    writePng("page1.png", pbtest::gradient(4, 4));
    writePng("page2.png", pbtest::gradient(4, 4));
    writePng("kept.png", pbtest::gradient(4, 4));
    writeAtlas("page1Images", {{"cloud.png", "{{0,0},{8,8}}"}});
    auto kept = cache().addImage("kept.png");  // held by the test, as a screen might hold a texture

    auto scene1 = eng::Scene::create();
    auto page1 = eng::make<Page>();
    page1->addChild(eng::Sprite::create("page1.png"));
    engine().frames().addSpriteFramesWithFile("page1Images.plist");
    page1->addChild(eng::Sprite::createWithSpriteFrameName("cloud.png"));
    scene1->addChild(page1);
    // Dropping the test's own reference leaves the scene as the page's owner. With it kept,
    // replacing the scene would not destroy the page and its destructor would not run. The same
    // goes for the scene and for page 2 below.
    page1 = nullptr;
    engine().director().runWithScene(scene1);
    scene1 = nullptr;
    frames(1);
    // kept.png, page1.png and the atlas picture page1Images.png. page2.png is on disk but has not
    // been loaded yet.
    ASSERT_EQ(cache().count(), 3u);

    auto scene2 = eng::Scene::create();
    auto page2 = eng::make<Page>();
    page2->addChild(eng::Sprite::create("page2.png"));
    scene2->addChild(page2);
    page2 = nullptr;
    // Page 2's sprite already exists, so its texture is in use when page 1's destructor asks for
    // the purge.
    engine().director().replaceScene(scene2);
    scene2 = nullptr;
    frames(1);
    // Page 1's own picture is gone with it; the atlas texture stays while the atlas is loaded.
    EXPECT_FALSE(cache().contains("page1.png"));
    EXPECT_TRUE(cache().contains("page1Images.png"));
    EXPECT_TRUE(cache().contains("page2.png"));
    EXPECT_TRUE(cache().contains("kept.png"));

    // The cloud sprite went with page 1, so the loaded atlas was the last to hold its texture.
    // Unloading it makes the texture unused but does not remove it from the cache by itself.
    engine().frames().removeSpriteFramesFromFile("page1Images.plist");
    cache().removeUnusedTextures();
    EXPECT_TRUE(cache().contains("page1Images.png")) << "the purge waits for the end of the frame";
    frames(1);
    EXPECT_FALSE(cache().contains("page1Images.png"));
    EXPECT_TRUE(cache().contains("page2.png"));
}

// Runs until the loader threads have finished every prefetch handed to them (they do not wait
// for frames), so what a test checks afterwards cannot have been decoded on the main thread.
void awaitLoaders(const eng::TextureCache& cache) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cache.prefetchesInProgress() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(cache.prefetchesInProgress(), 0u) << "the loader threads did not finish";
}

TEST_F(TextureCacheTest, APrefetchedPictureIsDecodedByALoaderThreadAndHeldAgainstPurges) {
    writePng("story_hand.png", pbtest::gradient(6, 2, 77));
    auto held = cache().prefetch("story_hand.png");
    EXPECT_EQ(cache().prefetch(assets_.path() + "story_hand.png"), held) << "one decode by name or path";
    awaitLoaders(cache());
    // Gone from the disk: only the loader thread's pixels can give the texture now.
    std::filesystem::remove(assets_.path() + "story_hand.png");
    Ptr<eng::Texture> texture = cache().addImage("story_hand.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->image().rgba, pbtest::gradient(6, 2, 77).rgba);
    EXPECT_EQ(cache().addImage("story_hand.png"), texture);

    // No node uses it: a purge keeps it while the handle lives, and frees it after.
    texture = nullptr;
    cache().removeUnusedTextures();
    frames(1);
    EXPECT_TRUE(cache().contains("story_hand.png"));
    held = nullptr;
    cache().removeUnusedTextures();
    frames(1);
    EXPECT_FALSE(cache().contains("story_hand.png"));
}

// After a frame's drawing the director has the renderer upload what the loader threads finished
// for a screen still to come, within a budget: the pictures are then the cache's textures, held by
// the renderer alone (their pixels let go), and the screen's load takes them as they are.
TEST_F(TextureCacheTest, DecodedPrefetchesAreUploadedAheadWithinTheBudgetAndKeepNoPixels) {
    writePng("y2bg.png", pbtest::gradient(8, 4, 40));
    writePng("y2face.png", pbtest::gradient(4, 4, 50));
    auto bg = cache().prefetch("y2bg.png");
    auto face = cache().prefetch("y2face.png");
    awaitLoaders(cache());
    auto renderer = eng::SdlRenderer::createOffscreen(8, 8);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(cache().uploadDecoded(*renderer, eng::Seconds{0}, eng::engineKey()), 0u)
        << "no budget, no upload";
    EXPECT_FALSE(cache().contains("y2bg.png"));
    EXPECT_EQ(cache().uploadDecoded(*renderer, eng::Seconds{1}, eng::engineKey()), 2u);
    EXPECT_EQ(renderer->uploadCount(), 2u);
    EXPECT_EQ(cache().uploadDecoded(*renderer, eng::Seconds{1}, eng::engineKey()), 0u) << "each once";

    // Gone from the disk: the load takes the uploaded texture and reads nothing.
    std::filesystem::remove(assets_.path() + "y2bg.png");
    Ptr<eng::Texture> texture = cache().addImage("y2bg.png");
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->hasPixels());
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(texture->source(), assets_.path() + "y2bg.png");

    // Held against purges while the handle lives, as any prefetch.
    texture = nullptr;
    cache().removeUnusedTextures();
    frames(1);
    EXPECT_TRUE(cache().contains("y2face.png"));
    face = nullptr;
    cache().removeUnusedTextures();
    frames(1);
    EXPECT_FALSE(cache().contains("y2face.png"));
}

// A big picture goes up in strips of rows over several frames (a frame whose budget is spent
// after one strip takes one), one picture at a time: the one half uploaded goes on first.
TEST_F(TextureCacheTest, TheBudgetSpreadsABigPictureOverFramesOnePictureAtATime) {
    writePng("Y2animalAction.png", pbtest::stripPicture());
    writePng("Y2_Bg1.png", pbtest::stripPicture());
    auto animals = cache().prefetch("Y2animalAction.png");
    auto background = cache().prefetch("Y2_Bg1.png");
    awaitLoaders(cache());
    auto renderer = eng::SdlRenderer::createOffscreen(8, 8);
    ASSERT_TRUE(renderer);
    std::vector<size_t> finished;
    std::vector<size_t> pictures;  // in the cache after each frame
    for (int frame = 0; frame < 2 * pbtest::kStripPictureStrips; ++frame) {
        finished.push_back(cache().uploadDecoded(*renderer, eng::Seconds{1e-9}, eng::engineKey()));
        pictures.push_back(size_t(cache().contains("Y2animalAction.png")) +
                           size_t(cache().contains("Y2_Bg1.png")));
    }
    EXPECT_EQ(finished, (std::vector<size_t>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(pictures, (std::vector<size_t>{1, 1, 1, 2, 2, 2})) << "the second starts once the first is up";
    EXPECT_EQ(renderer->uploadCount(), 2u);
    for (const char* name : {"Y2animalAction.png", "Y2_Bg1.png"}) {
        EXPECT_TRUE(renderer->isUploaded(*cache().textureForKey(name))) << name;
        EXPECT_FALSE(cache().textureForKey(name)->hasPixels()) << name;
    }
    EXPECT_EQ(cache().uploadDecoded(*renderer, eng::Seconds{1}, eng::engineKey()), 0u) << "each once";
}

TEST_F(TextureCacheTest, APrefetchThatFailsReportsAsAnAddImageWouldAndIsNotRemembered) {
    write("broken.png", std::string("not a picture"));
    auto broken = cache().prefetch("broken.png");
    auto missing = cache().prefetch("late.png");
    EXPECT_FALSE(cache().addImage("broken.png"));
    EXPECT_EQ(countLogged("cannot load picture \"broken.png\": not a readable picture"), 1);
    EXPECT_FALSE(cache().addImage("late.png"));
    EXPECT_EQ(countLogged("cannot load picture \"late.png\": file not found"), 1);
    writePng("late.png", pbtest::gradient(3, 3));
    EXPECT_TRUE(cache().addImage("late.png")) << "written later, it loads";
    // A picture already in the cache is only held.
    auto again = cache().prefetch("late.png");
    EXPECT_EQ(cache().prefetchesInProgress(), 0u);
}

TEST_F(TextureCacheTest, APrefetchedAtlasIsParsedAndDecodedAheadAndLoadsFromThat) {
    writeAtlas("stoy2Images", {{"moon.png", "{{0,0},{8,8}}"}, {"star.png", "{{8,0},{4,4}}"}}, 16, 8);
    auto held = cache().prefetchAtlas("stoy2Images.plist");
    awaitLoaders(cache());
    std::filesystem::remove(assets_.path() + "stoy2Images.plist");
    std::filesystem::remove(assets_.path() + "stoy2Images.png");
    ASSERT_TRUE(engine().frames().addSpriteFramesWithFile("stoy2Images.plist"));
    auto star = engine().frames().findFrame("star.png");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->rect(), (eng::Rect{8, 0, 4, 4}));
    EXPECT_EQ(star->texture(), cache().textureForKey("stoy2Images.png"));

    // A plist that is not an atlas fails the load as it would without the prefetch.
    write("bad.plist", std::string("<plist><string>no</string></plist>"));
    auto bad = cache().prefetchAtlas("bad.plist");
    EXPECT_FALSE(engine().frames().addSpriteFramesWithFile("bad.plist"));
    EXPECT_EQ(countLogged("cannot load atlas \"bad.plist\": corrupt"), 1);
}

TEST_F(TextureCacheTest, ReloadingReadsEveryFileAgainAndMarksEveryTextureForUpload) {
    writePng("y1bg.png", pbtest::gradient(4, 4, 10));
    writePng("gone.png", pbtest::gradient(2, 2, 20));
    auto bg = cache().addImage("y1bg.png");
    auto gone = cache().addImage("gone.png");
    // The key names no file, so there is nothing to read this texture from again.
    auto label = eng::Texture::create(pbtest::gradient(3, 1, 30), "label:hello");
    cache().addTexture("label:hello", label);
    const unsigned before = cache().generation();
    // Stamping the textures with the current generation makes their handles count as valid, so the
    // checks after the reload see a real change.
    for (auto* t : {bg.get(), gone.get(), label.get()})
        t->setRendererGeneration(before, eng::engineKey());  // as if uploaded there

    writePng("y1bg.png", pbtest::gradient(6, 2, 99));  // the file changed meanwhile
    std::filesystem::remove(assets_.path() + "gone.png");
    cache().reloadAllTextures();

    // Handles stamped with the old generation stop matching, which makes them stale without
    // visiting the textures one by one.
    EXPECT_NE(cache().generation(), before);
    EXPECT_EQ(bg->width(), 6);
    // Byte 2 is the blue of the first pixel, which is the value passed as gradient's third
    // argument: 99 now, 10 before the reload.
    EXPECT_EQ(bg->image().rgba[2], 99);
    EXPECT_EQ(bg->rendererGeneration(), 0u) << "new pixels: uploaded again";
    EXPECT_EQ(gone->width(), 2) << "an unreadable file keeps its pixels";
    EXPECT_EQ(countLogged("cannot reload picture \"" + assets_.path() + "gone.png\""), 1);
    EXPECT_EQ(label->image().rgba[2], 30) << "a texture made in memory is left as it is";
    EXPECT_NE(label->rendererGeneration(), cache().generation()) << "but its handle is stale";
}

// --- files ----------------------------------------------------------------------------

TEST_F(TextureCacheTest, FilesResolveAgainstTheAssetRootAndWritesAreAtomic) {
    eng::FileUtils& files = engine().files();
    // No such file is written here: a relative name is joined to the asset root whether or not it
    // exists, and an absolute one is returned unchanged.
    EXPECT_EQ(files.fullPathForFilename("p1.mp3"), assets_.path() + "p1.mp3");
    EXPECT_EQ(files.fullPathForFilename("/abs/p1.mp3"), "/abs/p1.mp3");
    EXPECT_EQ(files.writablePath(), writable_.path());
    // A relative writable folder is kept absolute, so what is written there reads back.
    files.setWritablePath("data");
    // The folder is fixed against the current directory at the time of the call and gets a closing
    // slash, so file names can be appended directly.
    EXPECT_EQ(files.writablePath(), (std::filesystem::current_path() / "data").string() + "/");
    files.setWritablePath(writable_.path());
    // So is a relative asset root (`--assets build/assets`): pictures load through it.
    writePng("relative.png", pbtest::gradient(4, 4));
    const std::filesystem::path before = std::filesystem::current_path();
    // The fixture's path ends in a slash, so parent_path() strips just that slash and yields the
    // folder itself.
    const std::filesystem::path root = std::filesystem::path(assets_.path()).parent_path();
    // The bare folder name makes sense only from its parent directory. Going back before the load
    // shows that the root was made absolute when it was set and not when it is used.
    std::filesystem::current_path(root.parent_path());
    files.setAssetRoot(root.filename().string());
    std::filesystem::current_path(before);
    EXPECT_EQ(files.assetRoot(), root.string());
    EXPECT_TRUE(cache().addImage("relative.png"));
    files.setAssetRoot(assets_.path());

    write("text.json", std::string("{\"a\":1}"));
    EXPECT_TRUE(files.isFileExist("text.json"));
    EXPECT_EQ(files.getStringFromFile("text.json"), "{\"a\":1}");
    EXPECT_FALSE(files.isFileExist("absent.json"));
    // A missing file reads as an empty string, the same as an empty file. Callers who need to tell
    // them apart ask isFileExist.
    EXPECT_EQ(files.getStringFromFile("absent.json"), "");
    std::filesystem::create_directory(assets_.path() + "folder");
    EXPECT_FALSE(files.isFileExist("folder")) << "a folder is no file";
    EXPECT_FALSE(files.readBytes("folder"));

    const std::string target = writable_.path() + "cache.json";
    // The length is passed explicitly and leaves out the terminating null.
    ASSERT_TRUE(eng::FileUtils::writeFileAtomically(target, "old", 3));
    ASSERT_TRUE(eng::FileUtils::writeFileAtomically(target, "newer", 5));
    EXPECT_EQ(files.getStringFromFile(target), "newer");
    // Missing parent folders are not created: the write reports failure.
    EXPECT_FALSE(eng::FileUtils::writeFileAtomically(writable_.path() + "no/such/dir/x", "x", 1));
    int entries = 0;
    // Counts what two successful writes and a failed one left in the folder: cache.json alone.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(writable_.path())) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

}  // namespace
