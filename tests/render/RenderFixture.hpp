#pragma once
// Drawing tests: the engine fixture plus an offscreen renderer and small picture helpers.
#include <memory>
#include <string>

#include "engine/render/SdlRenderer.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"
#include "support/EngineFixture.hpp"

namespace pbtest {

// Pictures made in memory and put in the texture cache under their name.
eng::Image solidImage(int w, int h, eng::Color4B color);
eng::Image halvesImage(int w, int h, eng::Color4B left, eng::Color4B right);  // left / right halves
void addPicture(const std::string& name, const eng::Image& image);

// The colour of an image at pixel (x, y), origin top left.
eng::Color4B pixel(const eng::Image& image, int x, int y);
// Whether two colours differ by at most `tolerance` in each channel.
bool near(eng::Color4B a, eng::Color4B b, int tolerance = 8);
std::string describe(eng::Color4B c);

class RenderTest : public EngineTest {
  protected:
    // An offscreen output of `width` x `height` pixels (the design space stretched over it).
    void makeOutput(int width, int height);
    // Draws `root` alone (not through the director) and reads the output back.
    eng::Image drawNode(eng::Node& root);
    // Draws the director's running scene (or transition) and reads the output back.
    eng::Image drawRunning();
    // The output pixel under a design-space point.
    eng::Color4B at(const eng::Image& image, float x, float y) const;

    std::unique_ptr<eng::SdlRenderer> output_;
};

}  // namespace pbtest
