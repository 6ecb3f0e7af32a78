#pragma once
// What nodes draw through. Coordinates are in the design space (origin bottom left); the
// backend maps them to its surface (exact fit: x and y scaled independently).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/Geometry.hpp"

namespace eng {

class Texture;

struct Vertex {
    Point position;  // design space
    Point uv;        // texture coordinates 0-1, origin top left of the texture
    Color4B color;   // multiplied with the texel; alpha carries opacity
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void beginFrame() {}
    virtual void endFrame() {}
    // Triangles (three indices each); texture null draws plain colour.
    virtual void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices) = 0;
    // Makes the backend's copy of a texture now, whole (its upload, or what is left of one under
    // way), so the frame that first draws it does not pay for it. Backends without copies of
    // their own do nothing.
    virtual void prepare(const Texture& texture) {}
    // Uploads the next strip of a texture's rows (the first strip makes the backend's copy) and
    // answers whether the copy is now whole: a big picture goes up over several calls, the
    // rows of each strip given back by the texture as it goes. A copy is drawn only once whole
    // (its first draw, or prepare(), finishes it). True at once when there is nothing to upload.
    virtual bool uploadStrip(const Texture& texture) {
        prepare(texture);
        return true;
    }
    // Whether there is nothing to upload for the texture now: its copy is whole and current, or
    // its upload failed in this texture generation. Backends without copies: always.
    virtual bool isUploaded(const Texture& texture) const { return true; }
    // Whether making a copy (the first strip) may cost about what the whole picture costs (a GL
    // driver clearing the new texture's memory): such a copy is best started in a frame that
    // has uploaded nothing else yet.
    virtual bool makingACopyCostsItsSize() const { return false; }
    // Restricts drawing to a design-space rectangle (nested clips intersect).
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;
};

// An output rectangle in pixels, origin top left; w or h 0 shows nothing.
struct PixelRect {
    int x, y, w, h;
};

// The clip rectangles a backend draws under, in output pixels: a design-space rectangle's
// edges are rounded outwards, then met with the clip around it.
class ClipStack {
  public:
    // On an output of `outputHeight` pixels, the design space scaled by sx, sy.
    void push(const Rect& designRect, float sx, float sy, float outputHeight);
    // False when there was none to pop.
    bool pop();
    void clear() { clips_.clear(); }
    bool empty() const { return clips_.empty(); }
    // The innermost clip; only when not empty().
    const PixelRect& top() const { return clips_.back(); }
    // Whether the innermost clip leaves nothing to draw.
    bool hidesAll() const { return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0); }

  private:
    std::vector<PixelRect> clips_;
};

// Appends the two triangles of a textured quad. `corners` are bottom left, bottom right,
// top right, top left in design space; `uv` the matching texture coordinates.
void drawQuad(Renderer& r, const Texture* texture, const Point corners[4], const Point uv[4], Color4B color);

// A plain quad with one colour per corner (bottom left, bottom right, top right, top left);
// the colours blend across it, which is how shadows and gradients are drawn.
void fillQuad(Renderer& r, const Point corners[4], const Color4B colors[4]);
// An axis-aligned design-space rectangle in one colour.
void fillRect(Renderer& r, const Rect& rect, Color4B color);

// A deformed grid: (columns + 1) x (rows + 1) vertices, row by row from the bottom left, each
// cell drawn as two triangles. How grid effects (waves) hand a node's picture to the renderer.
// Nothing is drawn when the vertex count does not match the grid.
void drawGridMesh(Renderer& r, const Texture* texture, std::span<const Vertex> vertices, int columns,
                  int rows);

}  // namespace eng
