// Property lists from bytes that may be hostile: nesting, size and shared binary objects are
// bounded before a tree is built, for atlases and particle descriptions alike.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

#include "engine/resources/SpriteFrameCache.hpp"
#include "resources/PlistReader.hpp"
#include "resources/ResourceFixture.hpp"

namespace {

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A dictionary holding arrays nested `depth` levels below the top.
std::string nestedXml(int depth) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<!-- <array> in a comment is no level -->\n<plist "
        "version=\"1.0\"><dict><key>k</key>";
    for (int i = 0; i < depth; ++i) text += "<array>";
    text += "<string>x</string>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    return text + "</dict></plist>";
}

void putBigEndian(std::vector<uint8_t>& out, uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

// A binary list of `levels` one-member arrays (object i holds object i + 1), each member
// referenced `fanOut` times: with a fan-out above one the tree it stands for doubles (or more)
// at every level although the file grows by a few bytes a level.
std::vector<uint8_t> nestedBinary(int levels, int fanOut = 1) {
    std::vector<uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    const int refSize = 4;
    for (int i = 0; i < levels; ++i) {
        offsets.push_back(out.size());
        out.push_back(uint8_t(0xA0 | 0x0F));
        out.push_back(0x10);  // the count as a one-byte integer object
        out.push_back(uint8_t(fanOut));
        for (int r = 0; r < fanOut; ++r) putBigEndian(out, uint64_t(i + 1), refSize);
    }
    offsets.push_back(out.size());
    out.push_back(0xA0);  // the innermost array is empty
    const uint64_t table = out.size();
    for (uint64_t offset : offsets) putBigEndian(out, offset, 4);
    for (int i = 0; i < 6; ++i) out.push_back(0);
    out.push_back(4);  // offset size
    out.push_back(uint8_t(refSize));
    putBigEndian(out, offsets.size(), 8);
    putBigEndian(out, 0, 8);  // the top object
    putBigEndian(out, table, 8);
    return out;
}

TEST(PlistReader, NestingIsBoundedBeforeATreeIsBuiltInBothForms) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* refused;  // null: parsed
    };
    const Case cases[] = {
        {"xml, 5 levels", bytesOf(nestedXml(5)), nullptr},
        {"xml, at the bound", bytesOf(nestedXml(29)), nullptr},
        {"xml, one past the bound", bytesOf(nestedXml(30)), "nested deeper than 32 levels"},
        {"xml, 200000 levels", bytesOf(nestedXml(200000)), "nested deeper than 32 levels"},
        {"binary written by the library", pbtest::toBinaryPlist(nestedXml(5)), nullptr},
        {"binary, at the bound", nestedBinary(31), nullptr},
        {"binary, one past the bound", nestedBinary(32), "nested deeper than 32 levels"},
        {"binary, 200000 levels", nestedBinary(200000), "nested deeper than 32 levels"},
        {"binary, 30 levels sharing their members 16 times", nestedBinary(30, 16),
         "more than 1000000 values"},
        {"binary, a trailer pointing outside the file",
         [] {
             auto b = nestedBinary(3);
             b[b.size() - 1] = 0xFF;
             return b;
         }(),
         "damaged binary property list"},
        {"binary, cut short", std::vector<uint8_t>{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xA0},
         "truncated binary property list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        eng::plistv::Ptr tree = eng::plistv::parse(c.bytes, error);
        if (c.refused) {
            EXPECT_EQ(tree, nullptr);
            EXPECT_EQ(error, c.refused);
        } else {
            EXPECT_NE(tree, nullptr) << error;
        }
    }
}

TEST(PlistReader, SizeIsBoundedAndNonsenseIsNoList) {
    std::string error;
    eng::plistv::Limits small;
    small.maxBytes = 64;
    EXPECT_EQ(eng::plistv::parse(bytesOf(nestedXml(3)), error, small), nullptr);
    EXPECT_EQ(error, "larger than 64 bytes");
    EXPECT_EQ(eng::plistv::parse({}, error), nullptr);
    EXPECT_EQ(error, "empty file");
    EXPECT_EQ(eng::plistv::parse(bytesOf("<html><body>no list</body></html>"), error), nullptr);
    EXPECT_EQ(error, "not a property list");
}

// The atlas reader, which the asset checker shares, refuses a deep atlas with the cause.
TEST(PlistReader, ADeepAtlasIsRefusedWithItsCause) {
    eng::AtlasInfo atlas;
    std::string error;
    EXPECT_FALSE(eng::parseAtlas(bytesOf(nestedXml(200000)), atlas, error));
    EXPECT_EQ(error, "nested deeper than 32 levels");
    EXPECT_FALSE(eng::parseAtlas(nestedBinary(200000), atlas, error));
    EXPECT_EQ(error, "nested deeper than 32 levels");
}

}  // namespace
