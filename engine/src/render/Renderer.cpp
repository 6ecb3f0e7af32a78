#include "engine/render/Renderer.hpp"

namespace eng {

void drawQuad(Renderer& r, const Texture* texture, const Point corners[4], const Point uv[4], Color4B color) {
    const Vertex vertices[4] = {
        {corners[0], uv[0], color},
        {corners[1], uv[1], color},
        {corners[2], uv[2], color},
        {corners[3], uv[3], color},
    };
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    r.drawTriangles(texture, vertices, kIndices);
}

}  // namespace eng
