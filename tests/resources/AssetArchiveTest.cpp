// Assets read in place from a zip archive laid out as an APK ("assets/..."): stored and deflated
// entries, names that try to leave the folder, and archives damaged in each way an entry's
// headers can lie. A damaged entry is one log line and a missing asset; nothing crashes and
// nothing is allocated by what a header merely claims.
#include <algorithm>
#include <fstream>

#include "engine/resources/PngWriter.hpp"
#include "engine/resources/Texture.hpp"
#include "resources/ResourceFixture.hpp"
#include "support/ZipWriter.hpp"

namespace {

using pbtest::bytesOf;
using pbtest::ZipEntry;

// Each test builds zip entries in memory, writes them as a file in the writable folder, points the
// engine's file layer at it with setAssetArchive, and then compares what lookups and reads answer
// with what went in. The log is the second thing checked: linesAbout counts matching lines, so a
// message that is missing or repeated fails as surely as a wrong byte. The archive has to be
// written before setAssetArchive is called, and lines are counted only after the reads that should
// cause them. DamagedEntry reuses these helpers for one flawed entry at a time, while the last
// test builds an engine of its own from a configuration.
class AssetArchiveTest : public pbtest::ResourceTest {
  protected:
    // Writes the archive into the writable folder and answers its path.
    std::string archive(const std::vector<ZipEntry>& entries, const std::string& name = "pack.apk") {
        // The default name gives the same path on each call, so a test that needs two archives
        // side by side must name them.
        const std::string path = writable_.path() + name;
        pbtest::writeZip(path, entries);
        return path;
    }
    size_t linesAbout(const std::string& needle) const {
        const auto lines = logLines();
        // Counts lines, not occurrences: a line holding the needle twice still counts once.
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
    eng::FileUtils& files() { return engine().files(); }
};

// Bytes that deflate somewhat but not to nothing.
std::vector<uint8_t> sample(size_t n) {
    std::vector<uint8_t> out(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        // The unsigned product wraps, which is well defined, so the bytes are the same on every
        // run and sample(4000) equals the first 4000 bytes of sample(5000).
        x = x * 1103515245u + 12345u;
        // One byte in seven is the generator's top byte and the rest follow i % 64: index 7 is
        // noise, index 8 is 8, index 65 is 1. The noise keeps the compression ratio modest, so
        // these entries do not run into the ratio bound that has a case of its own below.
        out[i] = uint8_t(i % 7 == 0 ? x >> 24 : i % 64);
    }
    return out;
}

TEST_F(AssetArchiveTest, ServesStoredAndDeflatedEntriesUnderItsFolderOnly) {
    const std::vector<uint8_t> deep = sample(100000);
    const std::string path =
        archive({{.name = "AndroidManifest.xml", .data = bytesOf("<manifest/>")},
                 {.name = "assets/", .data = {}, .deflate = false},
                 {.name = "assets/plain.txt", .data = bytesOf("stored text"), .deflate = false},
                 {.name = "assets/pages/deep.bin", .data = deep},
                 {.name = "assets/empty.txt", .data = {}, .deflate = false},
                 {.name = "assets/../secret.txt", .data = bytesOf("outside")},
                 {.name = "assets//etc/passwd", .data = bytesOf("absolute")}});
    // The folder is given with a trailing slash here and without one in the other tests; the root
    // comes out as path + "/assets" both ways.
    ASSERT_TRUE(files().setAssetArchive(path, "assets/"));
    EXPECT_EQ(files().assetRoot(), path + "/assets");

    EXPECT_EQ(files().getStringFromFile("plain.txt"), "stored text");
    const std::string full = files().fullPathForFilename("pages/deep.bin");
    EXPECT_EQ(full, path + "/assets/pages/deep.bin");
    EXPECT_EQ(files().assetName(full), "pages/deep.bin");
    // The full path and three relative spellings must reach one entry. "pages/x/../deep.bin" works
    // although the archive has no "pages/x", so the name is resolved as text before it is looked
    // up.
    for (const std::string& name : {full, std::string("pages/deep.bin"), std::string("pages/./deep.bin"),
                                    std::string("pages/x/../deep.bin")}) {
        auto bytes = files().readBytes(name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_TRUE(*bytes == deep) << name;
    }
    auto empty = files().readBytes("empty.txt");
    ASSERT_TRUE(empty) << "an empty file is a file";
    EXPECT_TRUE(empty->empty());

    // Folders, the rest of the package and names leaving the folder are no assets.
    for (const char* name : {"pages", "AndroidManifest.xml", "../AndroidManifest.xml", "../secret.txt",
                             "etc/passwd", "missing.png"}) {
        EXPECT_FALSE(files().isFileExist(name)) << name;
        EXPECT_FALSE(files().readBytes(name)) << name;
    }
    // The two are "assets/../secret.txt" and "assets//etc/passwd". AndroidManifest.xml does not
    // count, as it never claimed to be under the folder. The count is taken before the archive is
    // set a second time below, and the failed lookups above must not have added to it.
    EXPECT_EQ(linesAbout("has 2 entries named outside its folder; they are not read"), 1u);

    // Paths outside the archive are plain files: the writable folder stays a real folder.
    std::ofstream(writable_.path() + "cache.json") << "{}";
    EXPECT_EQ(files().getStringFromFile(writable_.path() + "cache.json"), "{}");
    EXPECT_EQ(files().assetName(writable_.path() + "cache.json"), "");

    // The whole archive, with no inner folder.
    ASSERT_TRUE(files().setAssetArchive(path, ""));
    // With no inner folder the root is the archive's own path, and asset names now carry the
    // "assets/" that was stripped before.
    EXPECT_EQ(files().assetRoot(), path);
    EXPECT_EQ(files().getStringFromFile("AndroidManifest.xml"), "<manifest/>");
    EXPECT_EQ(files().getStringFromFile("assets/plain.txt"), "stored text");
}

// One flaw and the words its log line must contain. `what` also becomes the test's name through
// caseName, so two cases must not reduce to the same name.
struct Damage {
    const char* what;
    ZipEntry entry;  // named "assets/bad.bin"
    const char* says;
};

// Sets the name the test looks up, so the cases below state only their data and the header fields
// that lie about it.
ZipEntry bad(ZipEntry e) {
    e.name = "assets/bad.bin";
    return e;
}

class DamagedEntry : public AssetArchiveTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedEntry, IsOneLogLineAndAMissingAsset) {
    const Damage& d = GetParam();
    // The damaged entry stands between two good ones, so a reader that loses its place after the
    // failure would show in the files on either side.
    const std::string path =
        archive({{.name = "assets/good.txt", .data = bytesOf("still here")},
                 d.entry,
                 {.name = "assets/after.txt", .data = bytesOf("after"), .deflate = false}});
    ASSERT_TRUE(files().setAssetArchive(path, "assets"));
    // Existence is answered from the archive's directory alone; the flaw comes to light only when
    // the data is read.
    EXPECT_TRUE(files().isFileExist("bad.bin")) << "listed in the directory";
    EXPECT_FALSE(files().readBytes("bad.bin"));
    EXPECT_FALSE(files().readBytes("bad.bin")) << "and so on every read";
    const auto lines = logLines();
    // Two reads have failed by now, yet one line is expected: the failure is reported the first
    // time only.
    ASSERT_EQ(linesAbout("\"bad.bin\" in the archive \"" + path + "\" cannot be read ("), 1u)
        << (lines.empty() ? "no log line" : lines.back());
    EXPECT_EQ(linesAbout(d.says), 1u) << lines.back();
    EXPECT_EQ(files().getStringFromFile("good.txt"), "still here") << "the other entries are unharmed";
    EXPECT_EQ(files().getStringFromFile("after.txt"), "after");
}

const std::vector<uint8_t> kText = bytesOf("a picture, a plist, a sound: any asset's bytes");
const uint32_t kWrongCrc = 0x12345678;

// Fields such as .size, .compressedSize and .crc replace what the header says, not the data. kText
// is 46 bytes, so a compressed size of 20 contradicts its stored size, and a claim of 400 reaches
// past the entry. The 4 MiB of zeros are honestly described but deflate to a few KB, far beyond
// 200 to 1. The size of 3000000000 fits an unsigned 32-bit field but not a signed one, so the log
// must print it unsigned. The "encrypted" entry holds plain bytes; only its flag, bit 0, says
// otherwise.
INSTANTIATE_TEST_SUITE_P(
    AssetArchive, DamagedEntry,
    ::testing::Values(
        Damage{"bad CRC, stored", bad({.data = kText, .deflate = false, .crc = kWrongCrc}), "CRC error"},
        Damage{"bad CRC, deflated", bad({.data = sample(5000), .crc = kWrongCrc}), "CRC error"},
        Damage{"longer than it says, deflated", bad({.data = sample(5000), .size = 4000}), "longer than"},
        Damage{"shorter than it says, deflated", bad({.data = sample(4000), .size = 5000}),
               "it ends after 4000 of the 5000 bytes it declares"},
        Damage{"stored, with two sizes", bad({.data = kText, .deflate = false, .compressedSize = 20}),
               "stored, but it declares"},
        Damage{"cut short: its data runs into the directory",
               bad({.data = kText, .deflate = false, .size = 400, .compressedSize = 400}),
               "Premature end of file"},
        Damage{"compression ratio past the bound", bad({.data = std::vector<uint8_t>(4 << 20, 0)}),
               "past the bound of 200 to 1"},
        Damage{"larger than an asset may be", bad({.data = kText, .size = 3000000000u}),
               "it declares 3000000000 bytes, more than the 67108864 an asset may have"},
        Damage{"an unknown compression method", bad({.data = kText, .deflate = false, .method = 14}),
               "compression method 14; only stored and deflated entries are read"},
        Damage{"encrypted", bad({.data = kText, .deflate = false, .flags = 0x0801}), "encrypted"}),
    [](const auto& test) { return pbtest::caseName(test.param.what); });

TEST_F(AssetArchiveTest, AnArchiveThatDoesNotOpenLeavesEveryAssetMissingWithOneLine) {
    const std::vector<uint8_t> sound =
        pbtest::zipArchive({{.name = "assets/main_bj.png", .data = sample(3000)}});
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> bytes;  // none: no file at all
        const char* says;
    };
    // A zip keeps its directory and end record at the back, so half a file has lost both, while
    // dropping four bytes spoils just the end record.
    const std::vector<uint8_t> cut(sound.begin(), sound.begin() + long(sound.size() / 2));
    const std::vector<uint8_t> noEnd(sound.begin(), sound.end() - 4);
    for (const Case& c :
         {Case{"truncated to half", cut, "Not a zip archive"},
          Case{"its end record cut", noEnd, "Not a zip archive"},
          Case{"not a zip", bytesOf("GIF89a, not a zip at all"), "Not a zip archive"},
          Case{"no such file", std::nullopt, "No such file"},
          Case{"nothing under assets/", pbtest::zipArchive({{.name = "lib/x.so", .data = kText}}),
               "nothing under \"assets/\""}}) {
        SCOPED_TRACE(c.what);
        // Each case has a path of its own, so "no such file" cannot find an archive left by an
        // earlier round.
        const std::string path = writable_.path() + pbtest::caseName(c.what) + ".apk";
        if (c.bytes) pbtest::writeBytes(path, *c.bytes);
        // All rounds share one engine and one log, so the checks compare with the count at the
        // start of the round.
        const size_t before = logLines().size();
        EXPECT_FALSE(files().setAssetArchive(path, "assets"));
        ASSERT_EQ(logLines().size(), before + 1);
        EXPECT_NE(logLines().back().find("assets: cannot open the archive \"" + path + "\" ("),
                  std::string::npos)
            << logLines().back();
        EXPECT_NE(logLines().back().find(c.says), std::string::npos) << logLines().back();
        // The root changes even though opening failed; the archive set in the round before does
        // not stay in use.
        EXPECT_EQ(files().assetRoot(), path + "/assets") << "full paths still name the archive";
        EXPECT_FALSE(files().isFileExist("main_bj.png"));
        EXPECT_FALSE(files().readBytes("main_bj.png"));
        EXPECT_EQ(logLines().size(), before + 1) << "a missing asset says nothing more here";
    }
}

// The engine set up from its configuration; pictures through the cache, on the main thread and
// on the loader threads, and a damaged one as a missing picture.
TEST_F(AssetArchiveTest, TheEngineLoadsPicturesFromTheArchiveItIsGiven) {
    // The broken picture is a valid PNG with a wrong CRC in its zip header, so it is the archive
    // layer that must turn it down, not the PNG decoder.
    std::vector<ZipEntry> entries = {
        {.name = "assets/pic.png", .data = eng::encodePng(pbtest::gradient(12, 7))},
        {.name = "assets/ahead.png", .data = eng::encodePng(pbtest::gradient(5, 3)), .deflate = false},
        {.name = "assets/broken.png", .data = eng::encodePng(pbtest::gradient(4, 4)), .crc = kWrongCrc}};
    constexpr int kMany = 24;
    auto many = [](int i) { return "many/" + std::to_string(i) + ".png"; };
    // Widths run from 8 to 31, a different one for each picture, so a texture delivered under
    // another's name is noticed.
    for (int i = 0; i < kMany; ++i)
        entries.push_back({.name = "assets/" + many(i), .data = eng::encodePng(pbtest::gradient(8 + i, 8))});
    const std::string path = archive(entries);
    eng::EngineConfig config;
    config.useAssetArchive(path, "assets");
    // This local hides the fixture's engine() for the rest of the test. files() would still ask
    // the fixture's engine, which was not given this archive, so the calls below go through
    // engine.files().
    eng::Engine engine(std::move(config));
    EXPECT_EQ(engine.files().assetRoot(), path + "/assets");

    eng::Ptr<eng::Texture> pic = engine.textures().addImage("pic.png");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 12);
    EXPECT_EQ(pic->height(), 7);
    auto held = engine.textures().prefetch("ahead.png");
    // Nothing waits for the prefetch, so addImage may come before or after the loader thread is
    // done; the picture must be there in either case.
    eng::Ptr<eng::Texture> ahead = engine.textures().addImage("ahead.png");
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->width(), 5);

    std::string error;
    EXPECT_FALSE(engine.textures().addImage("broken.png", error));
    // The cache reports a damaged entry just as it would an absent one; the CRC is not mentioned
    // in its error.
    EXPECT_EQ(error, "file not found");

    // The loader threads read the archive while the main thread does.
    std::vector<eng::TextureCache::Prefetch> prefetches;
    for (int i = 0; i < kMany; ++i) prefetches.push_back(engine.textures().prefetch(many(i)));
    // These reads follow the prefetch requests without a wait, so they can overlap with the loader
    // threads' reads of the same archive. How much they overlap is left to timing.
    for (int i = 0; i < kMany; ++i) EXPECT_TRUE(engine.files().readBytes("pic.png"));
    for (int i = 0; i < kMany; ++i) {
        eng::Ptr<eng::Texture> texture = engine.textures().addImage(many(i));
        ASSERT_TRUE(texture) << many(i);
        EXPECT_EQ(texture->width(), 8 + i);
    }
}

}  // namespace
