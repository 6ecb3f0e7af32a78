/*
 * Checks how a label finds its font, what it falls back to, how it measures its text and what it
 * draws. The tests create labels while the fixture's engine runs, then read back the chosen font
 * file, the texture, the content size and the log. The log matters as much as the picture here: a
 * replaced font still gives visible text, so only the font path and the log lines tell a fallback
 * from a hit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/widgets/Label.hpp"
#include "support/EngineFixture.hpp"
#include "support/ZipWriter.hpp"
#include "widgets/WidgetTestSupport.hpp"

namespace {

using eng::Label;

class LabelTest : public pbtest::EngineTest {
  protected:
    // Matches on the text "Label: font", so the message for a damaged font, which starts "Label:
    // cannot load the font", is not counted here. The test for damaged fonts does its own count.
    size_t fontLogLines() const {
        const auto lines = logLines();
        return size_t(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Label: font") != std::string::npos;
        }));
    }
};

TEST_F(LabelTest, FindsTheAssetFontWithOrWithoutTheExtension) {
    for (const char* name : {"ArialRoundedMTBold", "ArialRoundedMTBold.ttf"}) {
        SCOPED_TRACE(name);
        auto label = Label::create("[ 5s ]", name, 45);
        // Both spellings must end at the same asset path. A fallback would also give a texture, so
        // the path and the absence of font log lines are what prove the hit.
        EXPECT_EQ(label->fontFile(), engine().files().fullPathForFilename("ArialRoundedMTBold.ttf"));
        EXPECT_NE(label->texture(), nullptr);
    }
    EXPECT_EQ(fontLogLines(), 0u);
}

TEST_F(LabelTest, ReadsTheAssetFontFromAnArchive) {
    std::ifstream in(pbtest::assetDir() + "/ArialRoundedMTBold.ttf", std::ios::binary);
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(font.empty());
    const std::string apk = writable_.path() + "fonts.apk";
    pbtest::writeZip(apk, {{.name = "assets/ArialRoundedMTBold.ttf", .data = font}});
    ASSERT_TRUE(engine().files().setAssetArchive(apk, "assets"));
    auto label = Label::create("[ 5s ]", "ArialRoundedMTBold", 45);
    // A font inside an archive is named by the archive's path followed by the entry's name, with
    // the "assets" prefix included.
    EXPECT_EQ(label->fontFile(), apk + "/assets/ArialRoundedMTBold.ttf");
    EXPECT_NE(label->texture(), nullptr);
    EXPECT_EQ(fontLogLines(), 0u);
}

TEST_F(LabelTest, MissingFontFallsBackToDejaVuWithOneLogLine) {
    auto a = Label::create("abc", "NoSuchFont", 20);
    // The same missing name at another size: the log line is owed once for the name, not once for
    // each label or size.
    auto b = Label::create("abc", "NoSuchFont", 30);
    EXPECT_EQ(a->fontFile(), Label::fallbackFontFile("NoSuchFont"));
    EXPECT_NE(a->fontFile().find("DejaVu"), std::string::npos);
    EXPECT_GT(b->contentSize().width, a->contentSize().width);  // a bigger size renders bigger
    EXPECT_EQ(fontLogLines(), 1u);
    EXPECT_TRUE(logged("NoSuchFont"));
}

// A font asset that is there but damaged is replaced as a missing one is, so the text shows.
TEST_F(LabelTest, ADamagedFontFallsBackToDejaVuWithOneLogLine) {
    const std::string broken = writable_.path() + "BrokenBold.ttf";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the labels read it.
    std::ofstream(broken, std::ios::binary) << "glyphs, honestly";
    auto a = Label::create("[ 5s ]", broken, 45);
    auto b = Label::create("[ 4s ]", broken, 45);
    EXPECT_EQ(a->fontFile(), Label::fallbackFontFile(broken));
    ASSERT_NE(a->texture(), nullptr);
    EXPECT_GT(a->contentSize().width, 0);
    EXPECT_GT(b->contentSize().width, 0);
    const auto lines = logLines();
    // One line has to carry the reason, the damaged file and its bold replacement together, and
    // two labels with the same font must still add up to one.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("Label: cannot load the font") != std::string::npos &&
                                       l.find("BrokenBold.ttf") != std::string::npos &&
                                       l.find("DejaVuSans-Bold.ttf") != std::string::npos;
                            }),
              1);
}

TEST_F(LabelTest, ContentSizeFollowsTheRenderedText) {
    auto label = Label::create("[ 5s ]", "ArialRoundedMTBold", 45);
    const eng::Size five = label->contentSize();
    EXPECT_GT(five.width, 45.0f);
    EXPECT_GE(five.height, 45.0f * 0.9f);
    EXPECT_EQ(label->texture()->width(), int(five.width));

    label->setString("[ 5s ] [ 5s ]");
    // The new text holds the old one twice with a space between, so it is about double the width.
    // The factor 1.8 leaves room for glyph spacing and rounding.
    EXPECT_GT(label->contentSize().width, five.width * 1.8f);
    EXPECT_EQ(label->getString(), "[ 5s ] [ 5s ]");

    label->setString("a\nb");
    const float twoLines = label->contentSize().height;
    label->setString("a");
    EXPECT_GT(twoLines, label->contentSize().height * 1.8f);

    label->setString("");
    EXPECT_EQ(label->contentSize(), eng::Size());
    // Empty text gives no draw call at all, not a quad without area.
    EXPECT_TRUE(widgettest::drawNode(*label).calls.empty());
}

TEST_F(LabelTest, DrawsItsGlyphsTintedWithItsColourAndOpacity) {
    auto label = Label::create("[ 4s ]", "ArialRoundedMTBold", 45);
    label->setColor({0, 0, 0});
    label->setPosition(1000, 680);
    label->setOpacity(128);
    const auto r = widgettest::drawNode(*label);
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& call = r.calls[0];
    EXPECT_EQ(call.texture, label->texture().get());
    ASSERT_EQ(call.vertices.size(), 4u);
    EXPECT_EQ(call.vertices[0].color, (eng::Color4B{0, 0, 0, 128}));
    // Anchored at its centre: the quad is centred on the position.
    const eng::Size s = label->contentSize();
    // Vertices 0 and 2 are opposite corners: a label 100 wide would start at x = 950, and one 60
    // high would end at y = 710.
    EXPECT_NEAR(call.vertices[0].position.x, 1000 - s.width / 2, 0.01);
    EXPECT_NEAR(call.vertices[2].position.y, 680 + s.height / 2, 0.01);
    // The glyphs are white with coverage in alpha, so the colour alone decides the tint.
    const auto& px = label->texture()->image().rgba;
    bool inked = false;
    // Steps over four bytes a pixel and stops at the first well covered one. If no pixel is
    // covered, inked stays false and the test fails instead of passing with nothing compared.
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] > 200) {
            inked = true;
            EXPECT_EQ(px[i], 255);
            break;
        }
    EXPECT_TRUE(inked);
}

}  // namespace
