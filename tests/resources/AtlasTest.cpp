// Atlases: parsing the property-list sprite sheet, loading and unloading by name, frames
// found again, failures reported by name.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <ostream>

#include "engine/resources/SpriteFrameCache.hpp"
#include "resources/ResourceFixture.hpp"

namespace {

using eng::Point;
using eng::Rect;
using eng::Size;
using pbtest::PlistFrame;

// Writes small sprite sheets into a temporary asset folder, loads them through the engine's frame
// cache and checks the frames that come out, or the log line when a load fails. A test first
// writes a picture and its plist, then calls addSpriteFramesWithFile, then asks for frames by
// name. The failure tests share one parameterised body fed from a table of broken plists, whose
// XML is assembled by atlasWith from the common opening in kHead. The cache is reached through the
// fixture's engine, and expectations on frame and atlas counts assume that it starts empty.
class Atlas : public pbtest::ResourceTest {
  protected:
    eng::SpriteFrameCache& cache() { return engine().frames(); }
};

TEST_F(Atlas, FramesCarryRectOffsetRotationAndOriginalSize) {
    // The frames differ in what they leave out: plain.png gives no source size, so the fixture
    // omits that key, while the other two spell out offset, rotation and size. The picture gets
    // the default 64 by 64 pixels, which contains the three rects.
    writeAtlas("stoy1Images", {{"plain.png", "{{0,0},{20,10}}"},
                               {"trimmed.png", "{{20,0},{8,6}}", "{-3,2}", false, "{30,24}"},
                               {"turned.png", "{{0,10},{12,30}}", "{0,0}", true, "{12,30}"}});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("stoy1Images.plist"));
    EXPECT_TRUE(cache().isLoaded("stoy1Images.plist"));
    EXPECT_TRUE(cache().isLoaded(assets_.path() + "stoy1Images.plist"))
        << "the full path names the same atlas";
    EXPECT_EQ(cache().frameCount(), 3u);

    auto plain = cache().spriteFrameByName("plain.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->rect(), (Rect{0, 0, 20, 10}));
    EXPECT_EQ(plain->originalSize(), (Size{20, 10})) << "no source size: the rect's size";
    EXPECT_FALSE(plain->isRotated());
    EXPECT_EQ(plain->texture()->key(), assets_.path() + "stoy1Images.png");

    auto trimmed = cache().spriteFrameByName("trimmed.png");
    EXPECT_EQ(trimmed->offset(), (Point{-3, 2}));
    EXPECT_EQ(trimmed->originalSize(), (Size{30, 24}));

    auto turned = cache().spriteFrameByName("turned.png");
    EXPECT_TRUE(turned->isRotated());
    // The rect keeps the upright 12 by 30 size even though the frame is rotated. In the picture it
    // covers 30 by 12 pixels, so x runs from 0 to 30 and y from 10 to 22.
    EXPECT_EQ(turned->rect(), (Rect{0, 10, 12, 30}));
    EXPECT_EQ(turned->texture(), plain->texture()) << "one texture for the whole atlas";
}

TEST_F(Atlas, ABinaryPropertyListReadsLikeTheXmlOne) {
    // The picture is written by hand because writeAtlas would store its plist as XML. Its name
    // must match the one passed to atlasXml below, or the load would look for another texture.
    writePng("bin.png", pbtest::gradient(64, 64));
    write("bin.plist", pbtest::toBinaryPlist(pbtest::atlasXml(
                           {{"a.png", "{{1,2},{3,4}}", "{0.5,-1}", true, "{6,7}"}}, "bin.png")));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("bin.plist"));
    auto a = cache().spriteFrameByName("a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->rect(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(a->offset(), (Point{0.5f, -1}));
    EXPECT_TRUE(a->isRotated());
    EXPECT_EQ(a->originalSize(), (Size{6, 7}));
}

TEST_F(Atlas, LoadingTwiceIsHarmlessAndUnloadingRemovesOnlyThatAtlasesFrames) {
    writeAtlas("menu", {{"start.png", "{{0,0},{10,10}}"}, {"shared.png", "{{10,0},{5,5}}"}});
    // Both atlases define shared.png, at 5x5 in menu and 6x6 in page, so the size alone tells
    // which atlas answered a lookup.
    writeAtlas("page", {{"cloud.png", "{{0,0},{8,8}}"}, {"shared.png", "{{20,20},{6,6}}"}});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("menu.plist"));
    // Held across the second load, so the comparison below checks for the same frame object and
    // not merely an equal one. It also outlives both atlases for the last check.
    auto start = cache().spriteFrameByName("start.png");
    ASSERT_TRUE(cache().addSpriteFramesWithFile("menu.plist"));
    EXPECT_EQ(cache().spriteFrameByName("start.png"), start) << "the second load changes nothing";
    EXPECT_EQ(cache().atlasCount(), 1u);

    ASSERT_TRUE(cache().addSpriteFramesWithFile("page.plist"));
    EXPECT_EQ(cache().spriteFrameByName("shared.png")->rect().size, (Size{6, 6})) << "the newest atlas shows";

    cache().removeSpriteFramesFromFile("page.plist");
    EXPECT_FALSE(cache().isLoaded("page.plist"));
    EXPECT_FALSE(cache().findFrame("cloud.png"));
    EXPECT_EQ(cache().spriteFrameByName("shared.png")->rect().size, (Size{5, 5}))
        << "the older atlas's frame is back";
    EXPECT_TRUE(cache().findFrame("start.png"));

    cache().removeSpriteFramesFromFile("page.plist");  // not loaded: ignored
    // Once page is gone, menu owns the remaining frames, so unloading it must bring both counts to
    // zero. A shared.png entry left over from the earlier swap would show up here.
    cache().removeSpriteFramesFromFile("menu.plist");
    EXPECT_EQ(cache().frameCount(), 0u);
    EXPECT_EQ(cache().atlasCount(), 0u);
    EXPECT_TRUE(start->texture()) << "a frame handed out keeps its texture";
}

struct BadAtlas {
    const char* what;
    const char* plist;  // the content of "bad.plist"; null: no file at all
    const char* reason;
};
// GoogleTest finds this overload by argument type and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const BadAtlas& c, std::ostream* os) {
    *os << c.what;
}

class AtlasFailure : public Atlas, public ::testing::WithParamInterface<BadAtlas> {};

TEST_P(AtlasFailure, IsOneLogLineNamingTheFileAndAddsNoFrame) {
    const BadAtlas& c = GetParam();
    // A good 16 by 16 picture exists in each case, so a load that reaches the texture fails only
    // for the defect in the plist. Its size also sets the bounds that the two outside cases
    // overstep.
    writePng("bad.png", pbtest::gradient(16, 16));
    // Null and empty are different cases: null writes nothing and expects "file not found", while
    // "" creates a file of zero bytes and expects "empty file".
    if (c.plist) write("bad.plist", std::string(c.plist));
    EXPECT_FALSE(cache().addSpriteFramesWithFile("bad.plist"));
    EXPECT_FALSE(cache().isLoaded("bad.plist"));
    EXPECT_EQ(cache().frameCount(), 0u);
    // Exactly one line may carry this text, so a failure reported twice breaks the test as surely
    // as one not reported.
    EXPECT_EQ(countLogged("cannot load atlas \"bad.plist\""), 1);
    EXPECT_TRUE(logged(c.reason)) << "the log says why";
}

// Leaves the plist, the top dictionary and the frames dictionary open. Whoever appends to it must
// close all three, in reverse order.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";

// Wraps one frame's keys as a.png, closes the frame and the frames dictionary, then adds the
// metadata. The defaulted texture is the picture the failure test writes; naming another one
// produces the missing texture case.
std::string atlasWith(const std::string& frameBody, const std::string& texture = "bad.png") {
    return std::string(kHead) + "<key>a.png</key><dict>" + frameBody +
           "</dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>" +
           texture + "</string></dict></dict></plist>";
}

const std::string kNoTexture = atlasWith("<key>frame</key><string>{{0,0},{4,4}}</string>", "gone.png");
// The rect reaches 10 + 8 = 18 on both axes, past the 16 pixel side.
const std::string kOutside = atlasWith("<key>frame</key><string>{{10,10},{8,8}}</string>");
// Upright, x would end at 10 + 4 = 14 and fit. Rotated, the height of 8 lies along x and ends at
// 18, so the check must swap the sides before comparing.
const std::string kRotatedOutside =
    atlasWith("<key>frame</key><string>{{10,0},{4,8}}</string><key>rotated</key><true/>");  // fits upright
const std::string kBadRect = atlasWith("<key>frame</key><string>{{0,0},{4}}</string>");
const std::string kNegative = atlasWith("<key>frame</key><string>{{0,0},{-4,4}}</string>");
const std::string kNoRect = atlasWith("<key>offset</key><string>{0,0}</string>");

// The cases keep bare pointers into the strings above, which must therefore live as long as the
// tests run; at namespace scope they do. The lambda turns each case's name into part of the test
// name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Atlas, AtlasFailure,
    ::testing::Values(
        BadAtlas{"MissingFile", nullptr, "file not found"}, BadAtlas{"EmptyFile", "", "empty file"},
        BadAtlas{"NotAPropertyList", "this is no plist at all", "not a property list"},
        BadAtlas{"TruncatedXml", "<?xml version=\"1.0\"?><plist><dict><key>frames</key><dict>",
                 "not a property list"},
        BadAtlas{"NoFramesDictionary",
                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict/>"
                 "</dict></plist>",
                 "no \"frames\" dictionary"},
        BadAtlas{"MissingTexture", kNoTexture.c_str(), "texture \"gone.png\""},
        BadAtlas{"FrameOutsideTheTexture", kOutside.c_str(), "lies outside the texture"},
        BadAtlas{"RotatedFrameOutsideTheTexture", kRotatedOutside.c_str(), "lies outside"},
        BadAtlas{"RectWithThreeNumbers", kBadRect.c_str(), "frame \"a.png\" has a bad frame rect"},
        BadAtlas{"NegativeSize", kNegative.c_str(), "bad frame rect"},
        BadAtlas{"FrameWithoutRect", kNoRect.c_str(), "frame \"a.png\" has no rect"}),
    [](const ::testing::TestParamInfo<BadAtlas>& p) { return std::string(p.param.what); });

TEST_F(Atlas, WithoutATextureNameTheTextureIsThePlistsNameWithPng) {
    writePng("nameless.png", pbtest::gradient(8, 8));
    // No metadata dictionary follows the frames, so the texture name can only come from the
    // plist's own: nameless.plist leads to nameless.png. The 8x8 frame fills the 8x8 picture,
    // which shows that touching the edge is still inside.
    write("nameless.plist", std::string(kHead) +
                                "<key>x.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string></dict>"
                                "</dict></dict></plist>");
    ASSERT_TRUE(cache().addSpriteFramesWithFile("nameless.plist"));
    EXPECT_EQ(cache().spriteFrameByName("x.png")->texture()->key(), assets_.path() + "nameless.png");
}

TEST_F(Atlas, OlderFormatsAreReadToo) {
    writePng("old.png", pbtest::gradient(64, 64));
    // One file mixes two spellings: f0.png gives separate numbers for each coordinate, f3.png uses
    // strings under other key names and adds an alias. The reader has to pick the spelling per
    // frame, since both stand under the same format number.
    write("old.plist",
          std::string(kHead) +
              "<key>f0.png</key><dict><key>x</key><integer>1</integer><key>y</key><integer>2</integer>"
              "<key>width</key><integer>10</integer><key>height</key><integer>12</integer>"
              "<key>offsetX</key><real>1.5</real><key>offsetY</key><real>-2</real>"
              "<key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer></"
              "dict>"
              "<key>f3.png</key><dict><key>textureRect</key><string>{{20,20},{5,6}}</string>"
              "<key>spriteOffset</key><string>{1,1}</string><key>spriteSourceSize</key><string>{9,9}</string>"
              "<key>textureRotated</key><true/><key>aliases</key><array><string>alias.png</string></array></"
              "dict>"
              "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
              "<key>textureFileName</key><string>old.png</string></dict></dict></plist>");
    ASSERT_TRUE(cache().addSpriteFramesWithFile("old.plist"));
    auto f0 = cache().spriteFrameByName("f0.png");
    EXPECT_EQ(f0->rect(), (Rect{1, 2, 10, 12}));
    EXPECT_EQ(f0->offset(), (Point{1.5f, -2}));
    // The plist says -16 for the original height; the sign is dropped when it is read.
    EXPECT_EQ(f0->originalSize(), (Size{14, 16}));
    auto f3 = cache().spriteFrameByName("f3.png");
    EXPECT_EQ(f3->rect(), (Rect{20, 20, 5, 6}));
    EXPECT_TRUE(f3->isRotated());
    EXPECT_EQ(f3->originalSize(), (Size{9, 9}));
    // An alias is found like a frame name and leads to the same rect as the frame that lists it.
    ASSERT_TRUE(cache().findFrame("alias.png"));
    EXPECT_EQ(cache().findFrame("alias.png")->rect(), f3->rect());
}

TEST_F(Atlas, AMissingFrameIsOneLogLineNamingIt) {
    writeAtlas("a", {{"here.png", "{{0,0},{4,4}}"}});
    cache().addSpriteFramesWithFile("a.plist");
    // A failed lookup answers null and logs the name, unlike findFrame below, which suits callers
    // that merely probe.
    EXPECT_FALSE(cache().spriteFrameByName("y1p3m0001.png"));
    EXPECT_EQ(countLogged("no frame \"y1p3m0001.png\""), 1);
    EXPECT_FALSE(cache().findFrame("elsewhere.png"));
    EXPECT_EQ(countLogged("elsewhere.png"), 0) << "findFrame is silent";
}

}  // namespace
