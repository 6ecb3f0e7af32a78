/*
 * Measures how far two rendered pictures lie apart and supplies the input picture and GL context
 * for such measurements. compare fills a Difference pixel by pixel, asking outsideNeighbourhood
 * only about pixels beyond the tolerance; describe turns that result into text, and keepPictures
 * saves both pictures for a look. patternImage computes its pixels from the size alone, so each
 * run draws the same picture.
 */
#include "Pictures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/resources/PngWriter.hpp"

namespace pbtest {

namespace {

// Whether some channel of `a` at (x, y) lies outside the range `b` spans around (x, y).
bool outsideNeighbourhood(const eng::Image& a, const eng::Image& b, int x, int y, int tolerance) {
    const uint8_t* p = &a.rgba[(size_t(y) * size_t(a.width) + size_t(x)) * 4];
    for (size_t c = 0; c < 4; ++c) {
        // The range starts inside out, so the first neighbour sets both ends; at a border the
        // loops shrink to the pixels that exist.
        int lo = 255, hi = 0;
        for (int ny = std::max(0, y - 1); ny <= std::min(b.height - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(b.width - 1, x + 1); ++nx) {
                const int v = b.rgba[(size_t(ny) * size_t(b.width) + size_t(nx)) * 4 + c];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        if (p[c] < lo - tolerance || p[c] > hi + tolerance) return true;
    }
    return false;
}

}  // namespace

Difference compare(const eng::Image& a, const eng::Image& b, int tolerance) {
    Difference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size() && !a.empty();
    // The shares stay 0 here, which reads like a perfect match, so callers have to check sameSize
    // first.
    if (!d.sameSize) return d;
    size_t beyond = 0, differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
            int worst = 0;
            for (size_t c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
            d.worstChannel = std::max(d.worstChannel, worst);
            if (worst <= tolerance) continue;
            ++beyond;
            // Both directions are needed: where only b has a white one-pixel line on black, a's
            // black lies within b's range, while b's white lies outside a's.
            if (outsideNeighbourhood(a, b, x, y, tolerance) || outsideNeighbourhood(b, a, x, y, tolerance))
                ++differing;
        }
    }
    const double pixels = double(a.rgba.size() / 4);
    d.beyondTolerance = double(beyond) / pixels;
    d.differing = double(differing) / pixels;
    return d;
}

std::string describe(const Difference& d) {
    if (!d.sameSize) return "pictures of different sizes (or none)";
    char text[160];
    std::snprintf(
        text, sizeof text,
        "worst channel %d, %.3f %% of pixels beyond the tolerance, %.3f %% beyond it around them too",
        d.worstChannel, d.beyondTolerance * 100, d.differing * 100);
    return text;
}

std::string keepPictures(const eng::Image& sdl, const eng::Image& gles) {
    // Null outside a running test, so this may be called only from within one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised test names hold slashes, which would otherwise point into folders that were
    // not made.
    for (char& c : name)
        if (c == '/') c = '-';
    const std::string dir = std::string(PB_BINARY_DIR) + "/gles-differences/";
    std::filesystem::create_directories(dir);
    eng::saveImagePng(sdl, dir + name + "-sdl.png");
    eng::saveImagePng(gles, dir + name + "-gles.png");
    return dir + name + "-*.png";
}

eng::Image patternImage(int w, int h) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const bool right = x >= w / 2, bottom = y >= h / 2;
            const eng::Color4B quadrant = !right && !bottom  ? eng::Color4B{220, 40, 40, 255}
                                          : right && !bottom ? eng::Color4B{40, 200, 60, 255}
                                          : !right           ? eng::Color4B{40, 60, 220, 255}
                                                             : eng::Color4B{230, 210, 40, 255};
            const bool line = x % 32 < 4 || y % 32 < 4;
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            p[0] = line ? 255 : quadrant.r;
            p[1] = line ? 255 : quadrant.g;
            p[2] = line ? 255 : quadrant.b;
            // Alpha climbs from the rim inwards as 64, 112, 160, 208 and then 255, where the cap
            // keeps 256 from wrapping to 0.
            p[3] = uint8_t(std::min(255, 64 + edge * 48));
        }
    }
    return image;
}

std::unique_ptr<eng::EglOffscreen> makeContext(int width, int height) {
    std::string why;
    auto context = eng::EglOffscreen::create(width, height, why);
    // A failure here does not end the test and the null context is still returned, so callers
    // assert on it before drawing.
    EXPECT_TRUE(context) << "no offscreen GL ES context: " << why;
    return context;
}

}  // namespace pbtest
