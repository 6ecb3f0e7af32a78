// The manifest format: what parses, what is refused (every fault, by line), and how screens
// gather their assets.
#include <gtest/gtest.h>

#include <algorithm>

#include "assetpack/Generator.hpp"
#include "assetpack/Manifest.hpp"

using assetpack::Kind;
using assetpack::Manifest;

namespace {

// Feeds short manifest texts to the parser and checks the assets, sections and roles that come
// back, or the errors when a text is refused. The built-in manifest is compared with the
// repository's file and then sampled by name, so renaming a sampled asset means changing these
// tests as well. The parse helper hands out the error list whether or not parsing succeeded. The
// last tests leave the manifest aside and give the atlas packer frames made in code.
std::optional<Manifest> parse(const std::string& text, std::vector<std::string>* errorsOut = nullptr) {
    std::vector<std::string> errors;
    auto m = Manifest::parse(text, errors);
    if (errorsOut) *errorsOut = errors;
    return m;
}

// Keeps order and repeats, so comparing its result also checks the order of the assets and that
// none is listed twice.
std::vector<std::string> names(const std::vector<const assetpack::Asset*>& assets) {
    std::vector<std::string> out;
    for (const auto* a : assets) out.push_back(a->name);
    return out;
}

}  // namespace

TEST(Manifest, BuiltInIsTheRepositoryFile) {
    std::vector<std::string> errors;
    auto fromFile = Manifest::load(PB_MANIFEST_FILE, errors);
    ASSERT_TRUE(fromFile) << (errors.empty() ? "" : errors.front());
    const Manifest& builtIn = Manifest::builtIn();
    // Equal sizes are asserted first because the loop below indexes both lists with the same i.
    ASSERT_EQ(builtIn.assets().size(), fromFile->assets().size());
    // Two empty lists would also be equal; this lower bound rules that out.
    EXPECT_GT(builtIn.assets().size(), 200u);
    for (size_t i = 0; i < builtIn.assets().size(); ++i) {
        EXPECT_EQ(builtIn.assets()[i].name, fromFile->assets()[i].name);
    }
}

// Names the app reads exactly as written, odd spellings and folders included, and format
// patterns written out to their last number.
TEST(Manifest, HoldsTheNamesTheScreensUse) {
    const Manifest& m = Manifest::builtIn();
    struct Named {
        const char* name;
        Kind kind;
    };
    for (const Named& n : {Named{"plugs/ads/images/Ad_bg.png", Kind::Picture},
                           Named{"Parentsead.png", Kind::Picture}, Named{"y1homg.png", Kind::Picture},
                           Named{"mooncaseImage.plist", Kind::Atlas}, Named{"sugar.plist", Kind::Particle},
                           Named{"sticker.plist", Kind::Particle}, Named{"g1-domn.mp3", Kind::Effect},
                           Named{"bgmusic2.mp3", Kind::Music}, Named{"ArialRoundedMTBold.ttf", Kind::Font}}) {
        const auto* a = m.find(n.name);
        ASSERT_NE(a, nullptr) << n.name;
        EXPECT_EQ(a->kind, n.kind) << n.name;
    }
    for (const char* frame :
         {"main_10.png", "main_18.png", "main_18b.png", "Y2_Mousehappy0014.png", "Y2_Mousecry0013.png",
          "Y2_RabbitCry0003.png", "game1_pirou_xiangchi_9.png", "game1_spider_yanjing_11.png", "yCloud18.png",
          "select0004.png", "word10.png"}) {
        EXPECT_NE(m.atlasOfFrame(frame), nullptr) << frame;
    }
    // Frame 0014 is found above and 0015 is not, which pins the end of the written-out pattern.
    EXPECT_EQ(m.atlasOfFrame("Y2_Mousehappy0015.png"), nullptr);
    // Pictures a screen places by their own size or stretches to the window.
    EXPECT_EQ(m.find("y1p1bg1.jpg")->size.w, 2048);
    EXPECT_EQ(m.find("y1p1bg2.jpg")->size.w, 2048);
    EXPECT_EQ(m.find("y1greyLayer.png")->size, (assetpack::Size{1280, 768}));
}

TEST(Manifest, SectionsGatherWhatTheyUse) {
    // Page takes in Frame through "uses", and both list click.mp3, so one text covers borrowing,
    // repeats and atlas frames.
    auto m = parse(
        "screen Frame\n"
        "picture home.png 10x10\n"
        "effect click.mp3\n"
        "screen Page\n"
        "uses Frame\n"
        "picture bg.jpg 1280x768\n"
        "effect click.mp3 # listed again: still once\n"
        "atlas page.plist\n"
        "  frame a.png 20x10 fill=64\n"
        "  frame b.png 20x10\n"
        "music song.mp3\n");
    ASSERT_TRUE(m);
    // Page's own assets come first, in the order listed, then those of Frame that are still
    // missing. So click.mp3 keeps its place after bg.jpg, and home.png comes last although "uses
    // Frame" stands above the pictures.
    EXPECT_EQ(names(m->assetsFor("Page")),
              (std::vector<std::string>{"bg.jpg", "click.mp3", "page.plist", "song.mp3", "home.png"}));
    EXPECT_EQ(names(m->assetsFor("Frame")), (std::vector<std::string>{"home.png", "click.mp3"}));
    EXPECT_TRUE(m->assetsFor("Nobody").empty());
    const auto* atlas = m->find("page.plist");
    ASSERT_EQ(atlas->frames.size(), 2u);
    EXPECT_EQ(atlas->frames[0].fill, 64);
    // A repeated listing does not make a second asset; the one entry records both sections.
    EXPECT_EQ(m->find("click.mp3")->sections, (std::vector<std::string>{"Frame", "Page"}));
    // Compares pointers: the frame lookup must return the very asset that find() returned.
    EXPECT_EQ(m->atlasOfFrame("b.png"), atlas);
}

struct BadManifest {
    const char* label;
    const char* text;
    const char* error;  // a part of the first error line
};

class ManifestErrors : public ::testing::TestWithParam<BadManifest> {};

TEST_P(ManifestErrors, AreReportedByLine) {
    std::vector<std::string> errors;
    EXPECT_FALSE(parse(GetParam().text, &errors));
    // front() below needs at least one error, so an empty list has to end the test here.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find(GetParam().error), std::string::npos) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ManifestErrors,
    ::testing::Values(
        BadManifest{"AssetBeforeScreen", "picture a.png 1x1\n", "line 1: 'picture' before the first screen"},
        BadManifest{"UnknownKeyword", "screen S\nsprite a.png\n", "line 2: unknown keyword 'sprite'"},
        BadManifest{"PictureWithoutSize", "screen S\npicture a.png\n", "line 2: expected: picture FILE WxH"},
        BadManifest{"ZeroSize", "screen S\npicture a.png 0x10\n", "line 2"},
        BadManifest{"FillOutOfRange", "screen S\npicture a.png 4x4 fill=300\n", "line 2"},
        BadManifest{"PathLeavesTheRoot", "screen S\npicture ../a.png 4x4\n", "a relative path"},
        BadManifest{"AbsolutePath", "screen S\neffect /tmp/a.mp3\n", "a relative path"},
        BadManifest{"FrameOutsideAtlas", "screen S\nframe a.png 4x4\n", "line 2: frame outside an atlas"},
        BadManifest{"FrameInTwoAtlases",
                    "screen S\natlas a.plist\nframe f.png 4x4\natlas b.plist\nframe f.png 4x4\n",
                    "line 5: frame f.png is already in a.plist"},
        BadManifest{"TwoSizes", "screen S\npicture a.png 4x4\nscreen T\npicture a.png 5x5\n", "two sizes"},
        BadManifest{"TwoKinds", "screen S\neffect a.mp3\nmusic a.mp3\n", "both as effect and as music"},
        BadManifest{"ScreenTwice", "screen S\nscreen S\n", "appears twice"},
        BadManifest{"UnknownUse", "screen S\nuses T\n", "S uses unknown section T"},
        BadManifest{"EmptyAtlas", "screen S\natlas a.plist\n", "atlas a.plist lists no frame"},
        BadManifest{"TextureCollides", "screen S\natlas a.plist\nframe f.png 4x4\npicture a.png 4x4\n",
                    "collides"}),
    [](const ::testing::TestParamInfo<BadManifest>& param) { return param.param.label; });

TEST(Manifest, ReportsEveryFaultNotJustTheFirst) {
    std::vector<std::string> errors;
    // The three faults are a picture without a size, an effect without a file and a frame with no
    // atlas open. Parsing has to go on after each of them to find the next.
    EXPECT_FALSE(parse("screen S\npicture a.png\neffect\nframe x.png 1x1\n", &errors));
    EXPECT_EQ(errors.size(), 3u);
}

TEST(Manifest, RolesNameThePicturesThatFollowUntilTheNextRoleOrScreen) {
    std::vector<std::string> errors;
    // The first role line has extra spaces and a trailing comment, neither of which may end up in
    // the role. Roles are set outside an atlas, inside one, cleared by a bare line and dropped by
    // a new screen.
    auto m = parse(
        "screen A\n"
        "role  story button  # what the reader taps\n"
        "picture a.png 10x10\n"
        "atlas s.plist\n"
        "  frame f1.png 5x5\n"
        "  role next arrow\n"
        "  frame f2.png 5x5\n"
        "role\n"
        "picture b.png 10x10\n"
        "screen B\n"
        "picture c.png 10x10\n"
        "role Nelo's hand\n"
        "picture a.png 10x10\n"  // listed again: the first role given stands
        "picture d.png 10x10\n",
        &errors);
    // The message is built only on failure, when the parser has at least one error to show.
    ASSERT_TRUE(m) << errors.front();
    EXPECT_EQ(m->find("a.png")->role, "story button");
    const auto& frames = m->find("s.plist")->frames;
    ASSERT_EQ(frames.size(), 2u);
    // f1.png inherits the role set before the atlas began, while f2.png takes the one given
    // between the frames.
    EXPECT_EQ(frames[0].role, "story button");
    EXPECT_EQ(frames[1].role, "next arrow");
    EXPECT_EQ(m->find("b.png")->role, "") << "a bare role line ends the role";
    EXPECT_EQ(m->find("c.png")->role, "") << "a screen line ends the role";
    EXPECT_EQ(m->find("d.png")->role, "Nelo's hand");
    // The repository's manifest names the pictures of today's screens.
    const Manifest& builtIn = Manifest::builtIn();
    EXPECT_EQ(builtIn.find("select2.png")->role, "back and next arrow");
    EXPECT_EQ(builtIn.find("y1homg.png")->role, "home button");
    const auto& menuFrames = builtIn.find("mainMenugameImages.plist")->frames;
    const auto more = std::find_if(menuFrames.begin(), menuFrames.end(),
                                   [](const assetpack::Frame& f) { return f.name == "main_1.png"; });
    // The iterator must be checked before it is followed, since a renamed frame would leave it at
    // the end.
    ASSERT_NE(more, menuFrames.end());
    EXPECT_EQ(more->role, "more button");
    // The word-cake game's end board: its retry button sits beside words and is no word itself.
    const auto& cakeFrames = builtIn.find("mooncaseImage.plist")->frames;
    const auto retry = std::find_if(cakeFrames.begin(), cakeFrames.end(),
                                    [](const assetpack::Frame& f) { return f.name == "g30003.png"; });
    ASSERT_NE(retry, cakeFrames.end());
    EXPECT_EQ(retry->role, "retry button");
}

TEST(AtlasPacker, PlacesFramesApartInsideThePowerOfTwoTexture) {
    std::vector<assetpack::Frame> frames;
    // Forty frames of mixed sizes, the same on every run. Multiplication and remainder bind before
    // the addition, so widths lie from 30 to 119 and heights from 20 to 89; frame 13 is 30 + 91 %
    // 90 = 31 wide and 20 + 169 % 70 = 49 high.
    for (int i = 0; i < 40; ++i)
        frames.push_back({"f" + std::to_string(i) + ".png", {30 + i * 7 % 90, 20 + i * 13 % 70}});
    assetpack::PackedAtlas packed;
    std::string error;
    ASSERT_TRUE(assetpack::packAtlas(frames, packed, error)) << error;
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is
    // 296. Zero would pass as well, but the fit check below rules it out.
    EXPECT_EQ(packed.width & (packed.width - 1), 0);
    ASSERT_EQ(packed.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& p = packed.frames[i];
        // The packed list must keep the input's order, whatever order the packer places frames in.
        EXPECT_EQ(p.name, frames[i].name);
        EXPECT_EQ(p.w, frames[i].size.w);
        EXPECT_LE(p.x + p.w, packed.width);
        EXPECT_LE(p.y + p.h, packed.height);
        // Looking only at earlier frames tests each pair once, 40 * 39 / 2 = 780 pairs in all.
        for (size_t j = 0; j < i; ++j) {
            const auto& q = packed.frames[j];
            // Two frames are apart if, on at least one axis, one starts 2 or more pixels past the
            // other's end. After a frame at x 0 that is 30 wide, the next in the same row may
            // start at 32 but not at 31.
            bool apart =
                p.x >= q.x + q.w + 2 || q.x >= p.x + p.w + 2 || p.y >= q.y + q.h + 2 || q.y >= p.y + p.h + 2;
            EXPECT_TRUE(apart) << p.name << " touches " << q.name;
        }
    }
}

TEST(AtlasPacker, RefusesFramesThatCannotFit) {
    assetpack::PackedAtlas packed;
    std::string error;
    // One frame 5000 wide must be refused by itself, with a reason in the error text.
    EXPECT_FALSE(assetpack::packAtlas({{"wide.png", {5000, 10}}}, packed, error));
    EXPECT_FALSE(error.empty());
    // Here the amount is the problem: twenty frames of 2000x2000 need 80 million pixels between
    // them.
    std::vector<assetpack::Frame> many(20, assetpack::Frame{"", {2000, 2000}});
    // Distinct names make sure that a refusal cannot be put down to duplicates.
    for (size_t i = 0; i < many.size(); ++i) many[i].name = std::to_string(i);
    EXPECT_FALSE(assetpack::packAtlas(many, packed, error));
}
