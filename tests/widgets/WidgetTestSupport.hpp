#pragma once
// What the widget tests share: a renderer that records what it is handed, and small
// pictures and files made in the test's own folder.
#include <string>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/resources/PngWriter.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/scene/Node.hpp"

namespace widgettest {

struct DrawCall {
    const eng::Texture* texture = nullptr;
    std::vector<eng::Vertex> vertices;
    std::vector<int> indices;
    size_t clipDepth = 0;  // clips pushed around this call
    eng::Rect clip;        // the innermost clip, when clipDepth > 0
};

class RecordingRenderer : public eng::Renderer {
  public:
    void drawTriangles(const eng::Texture* texture, std::span<const eng::Vertex> vertices,
                       std::span<const int> indices) override {
        DrawCall c;
        c.texture = texture;
        c.vertices.assign(vertices.begin(), vertices.end());
        c.indices.assign(indices.begin(), indices.end());
        c.clipDepth = clips_.size();
        if (!clips_.empty()) c.clip = clips_.back();
        calls.push_back(std::move(c));
    }
    void pushClip(const eng::Rect& rect) override {
        clips_.push_back(rect);
        pushed.push_back(rect);
    }
    void popClip() override {
        if (!clips_.empty()) clips_.pop_back();
    }
    size_t openClips() const { return clips_.size(); }

    std::vector<DrawCall> calls;
    std::vector<eng::Rect> pushed;

  private:
    std::vector<eng::Rect> clips_;
};

// Draws a node as the root of a frame (the identity is the design space).
inline RecordingRenderer drawNode(eng::Node& node) {
    RecordingRenderer r;
    node.visit(r, eng::DrawState{});
    return r;
}

// A w x h picture of one colour written as PNG to `path`.
inline bool writePicture(const std::string& path, int w, int h, eng::Color4B c = {200, 100, 50, 255}) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r;
        image.rgba[i + 1] = c.g;
        image.rgba[i + 2] = c.b;
        image.rgba[i + 3] = c.a;
    }
    return eng::saveImagePng(image, path);
}

}  // namespace widgettest
