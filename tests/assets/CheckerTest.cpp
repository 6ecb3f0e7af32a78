// The checker on damaged copies of the generated pack: each fault is reported by name, and the
// assetcheck command exits non-zero on any of them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "assetpack/Checker.hpp"
#include "assetpack/Manifest.hpp"
#include "support/EngineFixture.hpp"

namespace fs = std::filesystem;
using assetpack::Manifest;
using Type = assetpack::Problem::Type;

namespace {

// The stream is a temporary, so the file is flushed and closed before this returns and the checker
// sees all of it. Opening it this way also empties an existing file first, so none of the old
// contents stay behind the new text.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void truncateFile(const fs::path& path, size_t keep) {
    // Works as a cut only while `keep` is below the file's size; a larger value would pad the file
    // with zeros instead.
    fs::resize_file(path, keep);
}

// Rewrites a property list with `edit` applied to its root dictionary.
void editPlist(const fs::path& path, const std::function<void(plist_t)>& edit) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plist_t root = nullptr;
    plist_from_memory(text.data(), static_cast<uint32_t>(text.size()), &root);
    // A fatal assertion leaves only this helper. Under DamagedPack::SetUp gtest then skips the
    // test body, but a test that calls the helper directly runs on with the list unchanged.
    ASSERT_TRUE(root);
    edit(root);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // The XML goes out by its explicit length, before the buffer is released. libplist allocated
    // both the buffer and the tree, so each goes back through its own free call.
    writeText(path, std::string(xml, length));
    plist_to_xml_free(xml);
    plist_free(root);
}

// Rewrites an atlas without one of its frames.
void dropFrame(const fs::path& plistPath, const char* frame) {
    // Only the entry in the "frames" dictionary goes; the atlas texture and the other frames stay
    // as they were, so the one fault left is a missing frame.
    editPlist(plistPath,
              [frame](plist_t root) { plist_dict_remove_item(plist_dict_get_item(root, "frames"), frame); });
}

// sugar.plist with its texture embedded as `base64` instead of named.
void embedSugarTexture(const fs::path& pack, const char* base64) {
    // The file name has to go as well, so that the embedded data is the only texture the
    // description offers. The dictionary takes over the new string node, and editPlist frees it
    // with the root.
    editPlist(pack / "sugar.plist", [base64](plist_t root) {
        plist_dict_remove_item(root, "textureFileName");
        plist_dict_set_item(root, "textureImageData", plist_new_string(base64));
    });
}

// Writes a valid 10x10 picture, so a check that only decodes it has nothing to report and only its
// size can be wrong.
void smallPng(const fs::path& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10, 10, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// One row is one fault: `apply` gets the root of a private copy of the pack and damages it, and
// the other fields describe the single problem the checker must then report.
struct Damage {
    const char* label;
    std::function<void(const fs::path&)> apply;
    Type type;
    // The asset the problem is filed under, which need not be the file that was damaged: removing
    // stoy2Images.png is reported against stoy2Images.plist.
    const char* asset;
    const char* frame;    // MissingFrame only
    const char* message;  // a part of the readable line
};

class DamagedPack : public ::testing::TestWithParam<Damage> {
  protected:
    void SetUp() override {
        // The copy must come before the damage, and each case makes its own, so faults never add
        // up across cases and the generated pack itself stays intact.
        fs::copy(pbtest::assetDir(), pack(), fs::copy_options::recursive);
        GetParam().apply(pack());
    }
    fs::path pack() const { return fs::path(dir_.path()) / "pack"; }
    pbtest::TempDir dir_;
};

// Labels become gtest test names, so each must be unique and made of letters, digits or
// underscores.
const std::vector<Damage> kDamages = {
    {"MissingPicture", [](const fs::path& p) { fs::remove(p / "y1homg.png"); }, Type::Missing, "y1homg.png",
     "", "missing: y1homg.png (TzStoyBaseScene"},
    {"MissingPictureInAFolder", [](const fs::path& p) { fs::remove_all(p / "plugs"); }, Type::Missing,
     "plugs/ads/images/Ad_bg.png", "", "missing: plugs/ads/images/Ad_bg.png (TzCommendSprite)"},
    {"AtlasMissingAFrame", [](const fs::path& p) { dropFrame(p / "stoyoneImages.plist", "y1p1sun.png"); },
     Type::MissingFrame, "stoyoneImages.plist", "y1p1sun.png",
     "missing frame: y1p1sun.png in stoyoneImages.plist"},
    {"TruncatedPng", [](const fs::path& p) { truncateFile(p / "main_bj.png", 100); }, Type::Undecodable,
     "main_bj.png", "", "undecodable: main_bj.png"},
    {"TextInAJpeg", [](const fs::path& p) { writeText(p / "y1p2bg.jpg", "not a picture"); },
     Type::Undecodable, "y1p2bg.jpg", "", "undecodable: y1p2bg.jpg"},
    // What the engine's decoder refuses, the checker refuses: a JPEG missing only its end marker,
    // another format under a picture's name.
    {"JpegWithoutItsEnd",
     [](const fs::path& p) { fs::resize_file(p / "y1p2bg.jpg", fs::file_size(p / "y1p2bg.jpg") - 2); },
     Type::Undecodable, "y1p2bg.jpg", "", "undecodable: y1p2bg.jpg: not a readable picture: corrupt JPEG"},
    {"GifUnderAPngName",
     [](const fs::path& p) {
         // The length is given because the bytes contain zeros: 6 for the signature and 7 after it
         // make 13. Without it the string would end at the first zero, after 7 bytes.
         writeText(p / "main_white.png", std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00", 13));
     },
     Type::Undecodable, "main_white.png", "",
     "main_white.png: not a readable picture: neither PNG nor JPEG (GIF)"},
    {"AtlasTextureMissing", [](const fs::path& p) { fs::remove(p / "stoy2Images.png"); }, Type::Missing,
     "stoy2Images.plist", "", "its texture stoy2Images.png is missing"},
    {"AtlasTextureCorrupt", [](const fs::path& p) { truncateFile(p / "mirror.png", 60); }, Type::Undecodable,
     "mirror.plist", "", "texture mirror.png"},
    {"AtlasNotAPropertyList", [](const fs::path& p) { writeText(p / "main2game.plist", "{ frames"); },
     Type::Undecodable, "main2game.plist", "", "undecodable: main2game.plist"},
    {"ParticleTextureMissing", [](const fs::path& p) { fs::remove(p / "sugar_particle.png"); }, Type::Missing,
     "sugar.plist", "", "its texture sugar_particle.png is missing"},
    // Particle descriptions the emitter refuses.
    {"ParticleCountInfinite",
     [](const fs::path& p) {
         // HUGE_VAL is infinity as a double. The key is present, yet the expected line lists it
         // among the missing or unreadable ones, unlike the negative count below, whose value is
         // quoted.
         editPlist(p / "sugar.plist",
                   [](plist_t root) { plist_dict_set_item(root, "maxParticles", plist_new_real(HUGE_VAL)); });
     },
     Type::Undecodable, "sugar.plist", "",
     "undecodable: sugar.plist: missing or unreadable keys: maxParticles"},
    {"ParticleCountNegative",
     [](const fs::path& p) {
         editPlist(p / "sugar.plist",
                   [](plist_t root) { plist_dict_set_item(root, "maxParticles", plist_new_real(-5)); });
     },
     Type::Undecodable, "sugar.plist", "", "undecodable: sugar.plist: maxParticles is -5"},
    {"ParticleEmbeddedTextureCorrupt", [](const fs::path& p) { embedSugarTexture(p, "H4sIAAAA!!notbase64"); },
     Type::Undecodable, "sugar.plist", "", "the embedded texture (textureImageData) is corrupt"},
    // A PNG header announcing 100000 x 4 pixels, base64-encoded.
    {"ParticleEmbeddedTextureOversized",
     [](const fs::path& p) { embedSugarTexture(p, "iVBORw0KGgoAAAANSUhEUgABhqAAAAAECAYAAAA="); },
     Type::Undecodable, "sugar.plist", "", "the embedded texture (textureImageData) is corrupt"},
    {"PictureUnderASoundName",
     [](const fs::path& p) {
         // p1.mp3 is already in the copied pack, and copy_file would throw on an existing target
         // without this option.
         fs::copy_file(p / "stop.png", p / "p1.mp3", fs::copy_options::overwrite_existing);
     },
     Type::Undecodable, "p1.mp3", "", "undecodable: p1.mp3: not a sound file (YStoy_one)"},
    {"MissingMusic", [](const fs::path& p) { fs::remove(p / "g1bgmusic.mp3"); }, Type::Missing,
     "g1bgmusic.mp3", "", "missing: g1bgmusic.mp3 (TzMooncake)"},
    {"FontNotAFont", [](const fs::path& p) { writeText(p / "ArialRoundedMTBold.ttf", "glyphs"); },
     Type::Undecodable, "ArialRoundedMTBold.ttf", "", "undecodable: ArialRoundedMTBold.ttf"},
};

// Runs the real command through the shell, so `args` may hold several arguments in one string. Its
// error output is merged into the returned text, which lets a failed expectation print everything
// the command said.
std::string runChecker(const std::string& args, int& status) {
    std::string out;
    FILE* pipe = popen((std::string(PB_ASSETCHECK) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) {
        // -1 cannot be a real exit code, so a command that never started matches none of the
        // expected 0, 1 or 2.
        status = -1;
        return out;
    }
    std::array<char, 512> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    // Called only after the output is read to its end. pclose waits for the command, which could
    // otherwise block on a full pipe.
    int raw = pclose(pipe);
    // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512 and is
    // unpacked to 2 here. A command killed by a signal gives -1.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

}  // namespace

TEST_P(DamagedPack, IsReportedByName) {
    const Damage& d = GetParam();
    auto report = assetpack::checkPack(Manifest::builtIn(), pack().string());
    // Exactly one problem: a lost atlas texture, for example, must not also be reported as a
    // series of missing frames. The assertion is fatal because front() below needs an element.
    ASSERT_EQ(report.problems.size(), 1u)
        << (report.problems.empty() ? "" : report.problems[0].message(Manifest::builtIn()));
    const auto& p = report.problems.front();
    EXPECT_EQ(p.type, d.type);
    EXPECT_EQ(p.asset, d.asset);
    EXPECT_EQ(p.frame, d.frame);
    std::string line = p.message(Manifest::builtIn());
    EXPECT_NE(line.find(d.message), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedPack, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) { return param.param.label; });

// Pins the three exit codes: 0 for a pack without problems, 1 for a pack with faults, 2 when the
// call itself is wrong.
TEST(AssetCheck, PassesTheGeneratedPackAndRefusesBadCalls) {
    int status = -1;
    std::string out = runChecker("--exact-sizes " + pbtest::assetDir(), status);
    EXPECT_EQ(status, 0) << out;
    // The leading space matters: without it "10 problems" would match too.
    EXPECT_NE(out.find(" 0 problems"), std::string::npos) << out;

    out = runChecker("", status);
    EXPECT_EQ(status, 2) << out;
    out = runChecker("--manifest /nonexistent/manifest.txt " + pbtest::assetDir(), status);
    EXPECT_EQ(status, 2) << out;
    // An existing but empty directory is a valid call on a bad pack, hence 1 and not 2.
    pbtest::TempDir empty;
    out = runChecker(empty.path(), status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("missing: y1homg.png"), std::string::npos);
}

TEST(AssetCheck, ListsEveryFaultOfADamagedPackAndFails) {
    pbtest::TempDir dir;
    fs::path pack = fs::path(dir.path()) / "pack";
    fs::copy(pbtest::assetDir(), pack, fs::copy_options::recursive);
    // Three faults of different kinds, so the run must carry on past the first one and still list
    // the others and their total.
    fs::remove(pack / "stop.png");
    dropFrame(pack / "mirror.plist", "select0003.png");
    truncateFile(pack / "y1p3bg.jpg", 200);
    int status = 0;
    std::string out = runChecker(pack.string(), status);
    EXPECT_EQ(status, 1) << out;
    for (const char* line :
         {"missing: stop.png (TzBaseScene)", "missing frame: select0003.png in mirror.plist (TzCardScene)",
          "undecodable: y1p3bg.jpg", "3 problems"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << " not in:\n" << out;
    }
}

// A real art pack may size its pictures freely; only the strict check wants the manifest's sizes.
TEST(AssetCheck, SizesMatterOnlyWhenAskedFor) {
    pbtest::TempDir dir;
    fs::path pack = fs::path(dir.path()) / "pack";
    fs::copy(pbtest::assetDir(), pack, fs::copy_options::recursive);
    // Replaces a picture the manifest lists as 84x84 with a 10x10 one that still decodes.
    smallPng(pack / "y1homg.png");
    EXPECT_TRUE(assetpack::checkPack(Manifest::builtIn(), pack.string()).ok());
    // The same pack is checked again with the size option on, so the option alone accounts for the
    // new problem.
    auto strict = assetpack::checkPack(Manifest::builtIn(), pack.string(), {true});
    ASSERT_EQ(strict.problems.size(), 1u);
    EXPECT_EQ(strict.problems[0].type, Type::WrongSize);
    EXPECT_NE(strict.problems[0].message(Manifest::builtIn()).find("10x10, expected 84x84"),
              std::string::npos);
}
