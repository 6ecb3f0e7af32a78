#pragma once
// Resource tests run against an asset folder of their own: small pictures and atlases the
// tests write, so each test shows the exact bytes it loads.
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/render/Renderer.hpp"
#include "support/EngineFixture.hpp"

namespace pbtest {

// A picture whose every pixel tells its own position: r = x, g = y, b = `tint`, opaque.
eng::Image gradient(int width, int height, uint8_t tint = 0);

// One frame of an atlas as the property list spells it (format 2).
struct PlistFrame {
    PlistFrame(std::string n, std::string f, std::string o = "{0,0}", bool r = false, std::string s = "")
        : name(std::move(n)),
          frame(std::move(f)),
          offset(std::move(o)),
          rotated(r),
          sourceSize(std::move(s)) {}
    std::string name;
    std::string frame;  // "{{x,y},{w,h}}"
    std::string offset = "{0,0}";
    bool rotated = false;
    std::string sourceSize;  // "{w,h}"
};
std::string atlasXml(const std::vector<PlistFrame>& frames, const std::string& textureFileName);
// The same property list in the binary form libplist writes.
std::vector<uint8_t> toBinaryPlist(const std::string& xml);

class ResourceTest : public EngineTest {
  protected:
    ResourceTest();
    // Writes a file into the asset folder and answers its full path.
    std::string write(const std::string& name, const std::string& bytes);
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes);
    std::string writePng(const std::string& name, const eng::Image& image);
    // The atlas "<base>.plist" over "<base>.png" (a gradient of the given size).
    void writeAtlas(const std::string& base, const std::vector<PlistFrame>& frames, int width = 64,
                    int height = 64);
    // Log lines containing `needle`.
    int countLogged(const std::string& needle) const;

    TempDir assets_;
};

// Collects what the renderer is handed.
class RecordingRenderer : public eng::Renderer {
  public:
    struct Batch {
        const eng::Texture* texture;
        std::vector<eng::Vertex> vertices;
        std::vector<int> indices;
    };
    void drawTriangles(const eng::Texture* texture, std::span<const eng::Vertex> vertices,
                       std::span<const int> indices) override {
        batches.push_back({texture, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}});
    }
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
    std::vector<Batch> batches;
};

}  // namespace pbtest
