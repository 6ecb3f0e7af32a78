#pragma once
// Comparing the GL ES backend's pictures with the SDL software renderer's, and a GL ES
// context to draw in.
#include <memory>
#include <string>

#include "engine/render/EglOffscreen.hpp"
#include "engine/render/GlesRenderer.hpp"
#include "engine/resources/Texture.hpp"

namespace pbtest {

// How far two pictures of the same size lie apart. Texture filtering and the rasterisers'
// edge rules differ between the backends (SDL's software triangles sample the nearest texel,
// GL blends four), which moves or softens an edge by a pixel; a pixel therefore counts as
// differing when some channel lies beyond the tolerance of every value the other picture has
// in the 3 x 3 pixels around it, both ways. A wrong picture, flip, colour or blend changes
// whole areas and is still counted.
struct Difference {
    int worstChannel = 0;        // the largest difference of one channel of one pixel (0-255)
    double beyondTolerance = 0;  // the share of pixels with some channel beyond the tolerance
    double differing = 0;        // the share of pixels differing as said above
    bool sameSize = false;
};
Difference compare(const eng::Image& a, const eng::Image& b, int tolerance);
std::string describe(const Difference& d);

// The tolerance every comparison of the two backends uses: antialiasing of edges and texture
// filtering differ a little, the pictures do not.
inline constexpr int kChannelTolerance = 16;
inline constexpr double kDifferingShare = 0.005;

// Writes both pictures of a failed comparison into the build tree, named after the running
// test; answers the folder.
std::string keepPictures(const eng::Image& sdl, const eng::Image& gles);

// A picture with detail everywhere: four coloured quadrants with a grid of lines four pixels
// wide (thinner ones, magnified, show nothing but the two filters) and a
// soft alpha border, so a wrong texture coordinate, flip or blend shows.
eng::Image patternImage(int w, int h);

// An offscreen GL ES context for the whole test, or a skip when the machine has none.
std::unique_ptr<eng::EglOffscreen> makeContext(int width, int height);

}  // namespace pbtest
