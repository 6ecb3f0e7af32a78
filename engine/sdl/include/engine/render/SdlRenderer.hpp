#pragma once
// The SDL2 backend of the renderer. The same code draws into a window (an accelerated SDL
// renderer, software when there is none) and into an offscreen surface (SDL's software
// renderer on a surface of its own: no display needed). The design space (origin bottom
// left, 1280 x 768 by default) is stretched over the whole output, x and y scaled on their
// own (exact fit: no border, no cropping).
//
// Textures are uploaded from eng::Texture's RGBA pixels on first use, and again when the
// texture cache's generation changes (the graphics context was re-created), when the
// texture's pixels were replaced, or when another renderer uploaded it last. Uploads ahead of
// use go in strips of rows (uploadStrip), a copy is drawn only once whole.
//
// A textured quad that stands upright on the output with its picture along the same axes (a
// sprite that is not turned; flips and any scale allowed) is drawn as an SDL copy; everything
// else as SDL geometry. Opaque pictures drawn at full opacity are drawn without blending.
// Main thread only, like everything that draws.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/resources/Texture.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace eng {

struct UploadedTexture;

class SdlRenderer : public Renderer {
  public:
    // A software renderer on its own surface of `width` x `height` pixels. Null, with a
    // log line, when the size has no area or SDL cannot make it.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height);
    // A renderer for a window: accelerated when available, software otherwise. The window
    // is borrowed and must outlive the renderer. Null, with a log line, on failure.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The design space stretched over the output (1280 x 768 unless changed).
    void setDesignSize(Size design);
    Size designSize() const { return design_; }
    // The output in pixels; a window's follows its drawable size at each beginFrame(). With a
    // viewport, the viewport's size.
    Size outputSize() const;
    // Draws into that part of the output only (pixels, origin top left; a window keeping the
    // design's proportions), the design space stretched over it; beginFrame() still clears the
    // whole output. Null: the whole output. Taken at the next beginFrame().
    void setViewport(std::optional<Rect> pixels) { viewport_ = pixels; }
    const std::optional<Rect>& viewport() const { return viewport_; }
    bool isOffscreen() const { return surface_ != nullptr; }
    void prepare(const Texture& texture) override { textureFor(texture); }
    bool uploadStrip(const Texture& texture) override;
    bool isUploaded(const Texture& texture) const override;
    // SDL's name of the backend in use ("software", "opengl", ...).
    std::string backendName() const;

    // What beginFrame() clears the output to (opaque black by default).
    void setClearColor(Color4B color) { clear_ = color; }

    // Clears the output, drops leftover clips and takes the current engine's texture generation.
    void beginFrame() override;
    // Draws the overlay, if any, then shows the frame (a window presents it).
    void endFrame() override;
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;

    // Drawn at the end of every frame over the scene, in design space (a title card).
    void setOverlay(std::function<void(SdlRenderer&)> overlay) { overlay_ = std::move(overlay); }

    // The output as RGBA rows, top row first. A window's pixels are only readable between
    // drawing and endFrame(); an offscreen output keeps its last frame.
    Image readPixels() const;
    // Writes the output as a PNG file; false, with a log line, when it cannot.
    bool saveScreenshot(const std::string& path) const;
    static bool writePng(const Image& image, const std::string& path);

    // The texture generation uploads are made for (beginFrame() takes the current engine's).
    void setTextureGeneration(unsigned generation) { generation_ = generation; }
    // Textures uploaded so far, re-uploads included.
    size_t uploadCount() const { return uploads_; }
    // The most bytes of a picture one SDL texture holds (2 MiB unless changed; at least a row):
    // a taller picture is kept in bands of rows, one SDL texture each, made as its upload reaches
    // them. SDL clears a texture's memory as it makes it (the software renderer's is this
    // process's, cleared page by page), so an upload in strips never clears more than a band
    // ahead of its rows, and no step of it takes much longer than a strip. A quad is drawn band
    // by band (cut along their boundaries when it is not an upright copy). Taken by uploads
    // started afterwards.
    void setBandBytes(size_t bytes) { bandBytes_ = bytes; }

    // Design space -> output pixels (origin top left).
    Point toPixels(Point design) const { return {design.x * sx_, outH_ - design.y * sy_}; }

    // SDL's renderer, for callers that draw with plain SDL calls next to the scene.
    SDL_Renderer* sdlRenderer() const { return renderer_; }

    // Whoever owns an SDL renderer: textures remember it weakly so that a texture outliving
    // its renderer never frees a texture SDL already freed.
    struct Owner {
        SDL_Renderer* renderer = nullptr;
    };

  private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    void updateScale();
    // The texture's copy, uploaded whole first if need be; null when it cannot be.
    UploadedTexture* textureFor(const Texture& texture);
    SDL_Texture* makeBand(int rows, int width);
    // Draws the triangles in buffers_ with the copy, band by band.
    void drawBanded(UploadedTexture& uploaded, std::span<const int> indices);
    void renderGeometry(SDL_Texture* texture, std::vector<SDL_Vertex>& out, std::span<const int> indices,
                        bool byPosition);
    // The current copy this renderer made of the texture, whole or not; null when there is none.
    UploadedTexture* copyOf(const Texture& texture) const;
    // Starts or goes on with the texture's upload: one strip, or all that is left when `whole`.
    // Null when it fails.
    UploadedTexture* upload(const Texture& texture, bool whole);
    void applyClip();
    bool copyUprightQuad(UploadedTexture& uploaded, std::span<const int> indices);
    void setTint(UploadedTexture& uploaded, Color4B tint);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen only
    bool software_ = false;
    std::shared_ptr<Owner> owner_;
    Size design_{1280, 768};
    float outW_ = 0, outH_ = 0, sx_ = 1, sy_ = 1;
    std::optional<Rect> viewport_;
    Color4B clear_{0, 0, 0, 255};
    std::function<void(SdlRenderer&)> overlay_;
    ClipStack clips_;
    unsigned generation_ = 1;
    size_t uploads_ = 0;
    size_t bandBytes_ = size_t(2) << 20;
    struct Buffers;  // SDL vertex storage, reused between calls
    std::unique_ptr<Buffers> buffers_;
};

}  // namespace eng
