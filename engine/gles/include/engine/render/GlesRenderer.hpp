#pragma once
// The OpenGL ES 2.0 backend of the renderer: what a device draws with inside the host's GL
// surface. It draws into whatever framebuffer is bound when a frame begins (the host's
// surface on a device, an offscreen framebuffer in the tests), with the GL ES context that
// was current when it was made. The design space (origin bottom left, 1280 x 768 by
// default) is stretched over the whole output, x and y scaled on their own (exact fit).
//
// Triangles are batched: consecutive draws with the same texture and blending go out as one
// draw call, and a clip change, a texture change or the end of the frame sends the batch.
// Textures are uploaded from eng::Texture's RGBA pixels once, and again when the texture
// cache's generation changes (the graphics context was re-created), when the texture's pixels
// were replaced, or when another renderer uploaded it last. Uploads ahead of use go in strips of
// rows (uploadStrip), a copy is drawn only once whole. The vertex and index buffers keep
// their capacity between frames, so a frame allocates nothing once the largest batch was seen.
// Main thread (the host's GL thread) only, like everything that draws.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/resources/Texture.hpp"

namespace eng {

class GlesRenderer : public Renderer {
  public:
    // A renderer for an output of `width` x `height` pixels, on the GL ES context current on
    // this thread. Null, with a log line, when none is current, the size has no area or the
    // shaders do not build.
    static std::unique_ptr<GlesRenderer> create(int width, int height);
    // Whether this thread has an EGL context current (the renderer entry's test for a device
    // surface).
    static bool contextCurrent();
    // Whether the context this renderer was made in is the one current on this thread (a
    // shutdown on another thread, or after the host released it, must not free its names).
    bool ownContextCurrent() const;
    // Frees the GL objects it made, so the context it was made in must still be current, or
    // be gone and abandonContext() called first.
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // The context this renderer was made in was destroyed: its GL names mean nothing any
    // more (a new context hands the same numbers out again), so nothing of it is freed or
    // used from now on, and textures uploaded by it are uploaded again by whoever draws them.
    void abandonContext();

    // The design space stretched over the output (1280 x 768 unless changed).
    void setDesignSize(Size design);
    // Waits until every command issued so far has been carried out (frame timing only: the
    // driver's frame times are those of finished frames).
    void finish();
    Size designSize() const { return design_; }
    // The output in pixels (the surface's size; the host tells when it changes).
    void setOutputSize(int width, int height);
    // The part of the output drawn into (the viewport's size when there is one).
    Size outputSize() const;
    // Draws into that part of the output only (pixels, origin top left; a window keeping the
    // design's proportions), the design space stretched over it; beginFrame() still clears the
    // whole output. Null: the whole output. Taken at the next beginFrame().
    void setViewport(std::optional<Rect> pixels) { viewport_ = pixels; }
    // What beginFrame() clears the output to (opaque black by default).
    void setClearColor(Color4B color) { clear_ = color; }

    // Sets the GL state it draws with (the host may have changed it), clears the output,
    // drops leftover clips and takes the current engine's texture generation.
    void beginFrame() override;
    // Draws the overlay, if any, then sends the last batch.
    void endFrame() override;
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    // Uploads the picture now (the next scene's, after a frame's drawing), so the frame that
    // first shows it only draws.
    void prepare(const Texture& texture) override {
        bool opaque = false;
        textureFor(texture, opaque);
    }
    bool uploadStrip(const Texture& texture) override;
    bool isUploaded(const Texture& texture) const override;
    // A new texture's storage is made whole before its first strip goes in (a software GL clears
    // it).
    bool makingACopyCostsItsSize() const override { return true; }

    // Drawn at the end of every frame over the scene, in design space (a title card).
    void setOverlay(std::function<void(Renderer&)> overlay) { overlay_ = std::move(overlay); }

    // The drawn part of the bound framebuffer as RGBA rows, top row first (the last frame,
    // after endFrame(); or the frame so far, from the overlay).
    // (A host writes them as its screenshot: the renderer itself writes no files.)
    Image readPixels();

    // The texture generation uploads are made for (beginFrame() takes the current engine's).
    void setTextureGeneration(unsigned generation) { generation_ = generation; }
    // Textures uploaded so far, re-uploads included.
    size_t uploadCount() const { return uploads_; }
    // Draw calls sent in the last frame (the current one while it is drawn).
    size_t drawCallsInFrame() const { return drawCalls_; }

    // Called by a texture this renderer uploaded when it is about to free its GL name: a
    // batch still waiting to draw it is sent first.
    void releasing(unsigned name);

    // Who owns the GL names: textures hold it weakly, so a texture outliving its renderer or
    // its context never frees a name that may belong to something else by then.
    struct Owner;

  private:
    GlesRenderer(int width, int height);
    bool build();
    // The texture's GL name, uploaded whole first if need be; 0 when it cannot be.
    unsigned textureFor(const Texture& texture, bool& opaque);
    // Starts or goes on with the texture's upload: one strip, or all that is left when `whole`.
    // The GL name once the copy is whole, 0 before and when it fails.
    unsigned upload(const Texture& texture, bool whole, bool& opaque);
    void flush();
    void applyClip();
    // The drawn area in GL's window coordinates (origin bottom left).
    struct Area {
        int x, y, w, h;
    };
    Area area() const;
    void appendLarge(std::span<const Vertex> vertices, std::span<const int> indices);

    struct GpuVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };

    std::shared_ptr<Owner> owner_;
    void* context_ = nullptr;  // the EGL context it was made in
    int width_ = 0, height_ = 0;
    Size design_{1280, 768};
    std::optional<Rect> viewport_;
    Color4B clear_{0, 0, 0, 255};
    unsigned program_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, white_ = 0;
    int mapLocation_ = -1, samplerLocation_ = -1;
    std::function<void(Renderer&)> overlay_;
    ClipStack clips_;
    // The batch being gathered: what it draws with and its geometry.
    unsigned batchTexture_ = 0;
    bool batchBlend_ = true;
    std::vector<GpuVertex> vertices_;
    std::vector<uint16_t> indices_;
    unsigned generation_ = 1;
    size_t uploads_ = 0;
    size_t drawCalls_ = 0;
};

}  // namespace eng
