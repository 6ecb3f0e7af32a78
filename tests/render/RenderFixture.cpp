/*
 * Draws node trees into an offscreen output and hands back images whose colours tests can compare.
 * Pictures are built in memory and put in the current engine's texture cache. The drawing calls
 * share output_, made at 1280 x 768 on first use unless makeOutput() ran before; at() needs the
 * output its image came from.
 */
#include "RenderFixture.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Engine.hpp"

namespace pbtest {

eng::Image solidImage(int w, int h, eng::Color4B color) {
    return halvesImage(w, h, color, color);
}

eng::Image halvesImage(int w, int h, eng::Color4B left, eng::Color4B right) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division gives an odd middle column to the right: for w = 5, columns 0-1 are
            // left, 2-4 right.
            const eng::Color4B c = x < w / 2 ? left : right;
            uint8_t* p = &image.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return image;
}

void addPicture(const std::string& name, const eng::Image& image) {
    eng::Engine::current().textures().addTexture(name, eng::Texture::create(image, name));
}

eng::Color4B pixel(const eng::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return {0, 0, 0, 0};
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool near(eng::Color4B a, eng::Color4B b, int tolerance) {
    // Alpha is not compared, so the {0, 0, 0, 0} pixel() answers outside the image matches opaque
    // black.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string describe(eng::Color4B c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return buf;
}

void RenderTest::makeOutput(int width, int height) {
    output_ = eng::SdlRenderer::createOffscreen(width, height);
    ASSERT_TRUE(output_);
}

eng::Image RenderTest::drawNode(eng::Node& root) {
    if (!output_) makeOutput(1280, 768);
    output_->beginFrame();
    root.visit(*output_, eng::DrawState{});
    output_->endFrame();
    return output_->readPixels();
}

eng::Image RenderTest::drawRunning() {
    if (!output_) makeOutput(1280, 768);
    engine().director().setRenderer(output_.get());
    engine().director().drawScene();
    // Detached again because output_ owns the renderer and makeOutput() may replace it.
    engine().director().setRenderer(nullptr);
    return output_->readPixels();
}

eng::Color4B RenderTest::at(const eng::Image& image, float x, float y) const {
    const eng::Point p = output_->toPixels({x, y});
    // Floor keeps -0.5 outside as -1; the cast alone would give pixel 0.
    return pixel(image, int(std::floor(p.x)), int(std::floor(p.y)));
}

}  // namespace pbtest
