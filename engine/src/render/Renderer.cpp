/*
 * Prepares clip rectangles, picture pixels and simple shapes for the rendering backends. The clip
 * stack stores each nested clip already cut to the one around it, so its top entry alone is the
 * area in force. A picture's rows reach a backend's callback in strips, with the caller holding
 * the progress between calls. The quad, rectangle and grid helpers all end in the renderer's
 * drawTriangles.
 */
#include "engine/render/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/EngineAccess.hpp"
#include "engine/resources/Texture.hpp"
#include "render/StripUpload.hpp"

namespace eng {

namespace {
// Two triangles sharing the diagonal from corner 0 to corner 2, so corners must be given in order
// round the quad.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
}

// Design y runs up and pixel y down, hence the subtraction from outputHeight. Edges round outward
// to keep partly covered pixels: at scale 1.5 and height 100, y 1 to 3 becomes 95.5 to 98.5, so
// rows 95 to 98.
void ClipStack::push(const Rect& designRect, float sx, float sy, float outputHeight) {
    const int x0 = int(std::floor(designRect.minX() * sx));
    const int x1 = int(std::ceil(designRect.maxX() * sx));
    const int y0 = int(std::floor(outputHeight - designRect.maxY() * sy));
    const int y1 = int(std::ceil(outputHeight - designRect.minY() * sy));
    PixelRect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Without this, outward rounding would turn a zero-width rectangle at pixel x 0.5 into a whole
    // column.
    if (designRect.size.width <= 0 || designRect.size.height <= 0) r.w = r.h = 0;
    if (!clips_.empty()) {
        const PixelRect& outer = clips_.back();
        const int ix0 = std::max(r.x, outer.x), iy0 = std::max(r.y, outer.y);
        const int ix1 = std::min(r.x + r.w, outer.x + outer.w), iy1 = std::min(r.y + r.h, outer.y + outer.h);
        r = PixelRect{ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
    }
    // An empty result is pushed too, so that pop stays balanced and clips nested inside it stay
    // empty.
    clips_.push_back(r);
}

bool ClipStack::pop() {
    if (clips_.empty()) return false;
    clips_.pop_back();
    return true;
}

bool copyRows(const Texture& texture, StripProgress& progress, bool whole,
              const std::function<bool(int firstRow, int rowCount, const uint8_t* pixels)>& put) {
    const Image& image = texture.pixelsDuringUpload(engineKey());
    if (image.width != texture.width() || image.height != texture.height() || image.empty()) return false;
    const size_t rowBytes = size_t(image.width) * 4;
    // A picture 1000 pixels wide has 4000 bytes a row, so 131 rows a strip.
    const int stripRows = int(std::max<size_t>(1, kUploadStripBytes / rowBytes));
    auto& target = const_cast<Texture&>(texture);  // its pixels' memory, not its contents
    do {
        const int first = progress.rows, count = std::min(stripRows, image.height - first);
        if (count <= 0) break;
        const uint8_t* pixels = image.rgba.data() + size_t(first) * rowBytes;
        if (!put(first, count, pixels)) return false;
        const uint8_t* end = pixels + size_t(count) * rowBytes;
        // Has to read the alphas before uploadedRows gives these rows back. Once a pixel is below
        // 255, later strips skip the scan.
        for (const uint8_t* a = pixels + 3; a < end && progress.opaque; a += 4) progress.opaque = *a == 255;
        progress.rows = first + count;
        if (progress.rows < image.height) target.uploadedRows(progress.rows, engineKey());
    } while (whole);
    if (progress.rows >= image.height) target.uploaded(engineKey());
    return true;
}

void drawQuad(Renderer& r, const Texture* texture, const Point corners[4], const Point uv[4], Color4B color) {
    const Vertex vertices[4] = {
        {corners[0], uv[0], color},
        {corners[1], uv[1], color},
        {corners[2], uv[2], color},
        {corners[3], uv[3], color},
    };
    r.drawTriangles(texture, vertices, kQuadIndices);
}

void fillQuad(Renderer& r, const Point corners[4], const Color4B colors[4]) {
    const Vertex vertices[4] = {
        {corners[0], {0, 1}, colors[0]},
        {corners[1], {1, 1}, colors[1]},
        {corners[2], {1, 0}, colors[2]},
        {corners[3], {0, 0}, colors[3]},
    };
    r.drawTriangles(nullptr, vertices, kQuadIndices);
}

void fillRect(Renderer& r, const Rect& rect, Color4B color) {
    if (rect.size.width <= 0 || rect.size.height <= 0 || color.a == 0) return;
    const Point corners[4] = {{rect.minX(), rect.minY()},
                              {rect.maxX(), rect.minY()},
                              {rect.maxX(), rect.maxY()},
                              {rect.minX(), rect.maxY()}};
    const Color4B colors[4] = {color, color, color, color};
    fillQuad(r, corners, colors);
}

// Vertices run row by row from the bottom, columns + 1 to a row; any other count draws nothing.
// With 2 columns and 1 row, the first cell is 0, 1, 4 and 0, 4, 3.
void drawGridMesh(Renderer& r, const Texture* texture, std::span<const Vertex> vertices, int columns,
                  int rows) {
    if (columns <= 0 || rows <= 0) return;
    const size_t expected = size_t(columns + 1) * size_t(rows + 1);
    if (vertices.size() != expected) return;
    // One buffer per thread of drawing (the main thread): grids are redrawn every frame.
    static thread_local std::vector<int> indices;
    indices.clear();
    indices.reserve(size_t(columns) * size_t(rows) * 6);
    const int stride = columns + 1;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const int bl = y * stride + x, br = bl + 1, tl = bl + stride, tr = tl + 1;
            indices.insert(indices.end(), {bl, br, tr, bl, tr, tl});
        }
    }
    r.drawTriangles(texture, vertices, indices);
}

}  // namespace eng
