// Labels rendered with FreeType against what the previous renderer (SDL_ttf) made of the same
// texts, recorded in labels/: the same sizes and, pixel for pixel, nearly the same coverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/widgets/Label.hpp"
#include "support/EngineFixture.hpp"

namespace {

const std::string kLabels = std::string(PB_SOURCE_DIR) + "/tests/widgets/labels/";

// What a label may differ by: a pixel of size, and coverage on average by 1 level of 255
// (measured on these labels: the same sizes and the same bytes).
constexpr float kSizeTolerance = 1;
constexpr double kMeanCoverageTolerance = 1.0;

class LabelRendering : public pbtest::EngineTest {};

TEST_F(LabelRendering, SizesAndPixelsMatchThePreviousRenderer) {
    std::ifstream in(kLabels + "reference.txt");
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string font, file, text;
        int points = 0, width = 0, height = 0;
        words >> font >> points >> width >> height >> file;
        std::getline(words, text);
        text = text.substr(1);
        std::replace(text.begin(), text.end(), '|', '\n');
        ++cases;

        auto label = eng::Label::create(text, "/usr/share/fonts/truetype/dejavu/" + font, float(points));
        ASSERT_TRUE(label->texture()) << text;
        const eng::Image& image = label->texture()->image();
        EXPECT_NEAR(label->contentSize().width, float(width), kSizeTolerance) << text;
        EXPECT_NEAR(label->contentSize().height, float(height), kSizeTolerance) << text;
        ASSERT_EQ(image.width, int(label->contentSize().width));

        std::ifstream alphaFile(kLabels + file, std::ios::binary);
        const std::vector<uint8_t> before{std::istreambuf_iterator<char>(alphaFile), {}};
        ASSERT_EQ(before.size(), size_t(width) * size_t(height)) << file;
        // Compared over the area both have, anything outside it counting as a full miss.
        double difference = 0;
        for (int y = 0; y < std::max(height, image.height); ++y)
            for (int x = 0; x < std::max(width, image.width); ++x) {
                const int old = x < width && y < height ? before[size_t(y * width + x)] : 0;
                const int now = x < image.width && y < image.height
                                    ? image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3]
                                    : 0;
                difference += std::abs(old - now);
            }
        EXPECT_LE(difference / (double(width) * height), kMeanCoverageTolerance) << text;
        // White glyphs, tinted when drawn; transparent pixels white too, as before.
        bool white = true;
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            white = white && image.rgba[i] == 255 && image.rgba[i + 1] == 255 && image.rgba[i + 2] == 255;
        EXPECT_TRUE(white) << text;
    }
    EXPECT_EQ(cases, 8);
}

// A final newline ends the last line and starts no other; newlines before it do.
TEST_F(LabelRendering, AFinalNewlineAddsNoEmptyLine) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const eng::Size one = eng::Label::create("abc", font, 20)->contentSize();
    EXPECT_EQ(eng::Label::create("abc\n", font, 20)->contentSize(), one);
    const eng::Size two = eng::Label::create("abc\n\n", font, 20)->contentSize();
    EXPECT_EQ(two.width, one.width);
    EXPECT_EQ(two.height, 48) << "two lines of 24";
    EXPECT_EQ(eng::Label::create("\nabc", font, 20)->contentSize(), two);
}

}  // namespace
