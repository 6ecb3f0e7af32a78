/*
 * Two ways to draw into the desktop window behind one interface, chosen by the renderer option.
 * prepareVideo(), prepareWindow() and create() run in that order around SDL's start and the
 * window's creation, because the GL settings have to be in place before what they affect is made.
 * With SDL the output owns the renderer and lends it to the host. With GL ES it owns just the
 * context, looks the renderer up through the glue whenever it needs it, and keeps the overlay and
 * viewport itself so they can be handed on.
 */
#include "WindowOutput.hpp"

#include "EngineGlue.hpp"
#include "engine/render/GlesRenderer.hpp"
#include "engine/render/SdlRenderer.hpp"

namespace desk {

namespace {

class SdlOutput : public WindowOutput {
  public:
    explicit SdlOutput(std::unique_ptr<eng::SdlRenderer> renderer) : renderer_(std::move(renderer)) {}
    // The overlay is dropped first, so whatever it captured is released while the renderer is
    // still whole.
    ~SdlOutput() override { renderer_->setOverlay({}); }
    eng::Renderer* hostRenderer() override { return renderer_.get(); }
    eng::Size pixelSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_->sdlRenderer(), &w, &h);
        return eng::Size(float(w), float(h));
    }
    std::string backendName() const override { return renderer_->backendName(); }
    void setOverlay(Overlay overlay) override {
        // An empty overlay must not be wrapped: the wrapper would count as set, and calling the
        // empty function inside it would throw.
        if (!overlay) {
            renderer_->setOverlay({});
            return;
        }
        // The wrapper holds its own copy of the overlay and asks for the design size at each
        // drawing, so a later change of that size is followed.
        renderer_->setOverlay([overlay](eng::SdlRenderer& r) { overlay(r, r.designSize()); });
    }
    void setViewport(std::optional<eng::Rect> pixels) override { renderer_->setViewport(pixels); }
    bool saveScreenshot(const std::string& path) override { return renderer_->saveScreenshot(path); }
    void present() override {}  // the renderer's endFrame() presents

  private:
    std::unique_ptr<eng::SdlRenderer> renderer_;
};

class GlesOutput : public WindowOutput {
  public:
    GlesOutput(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    ~GlesOutput() override {
        // The renderer's overlay captures this object, so it has to go before the object does; the
        // renderer may already be gone, hence the test.
        if (auto* gles = glue::glesRenderer()) gles->setOverlay({});
        SDL_GL_DeleteContext(context_);
    }
    eng::Renderer* hostRenderer() override { return nullptr; }
    eng::Size pixelSize() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return eng::Size(float(w), float(h));
    }
    std::string backendName() const override { return "OpenGL ES 2 (the renderer entry's own)"; }
    void setOverlay(Overlay overlay) override {
        overlay_ = std::move(overlay);
        follow();
    }
    void setViewport(std::optional<eng::Rect> pixels) override {
        viewport_ = pixels;
        follow();
    }
    bool saveScreenshot(const std::string& path) override {
        eng::GlesRenderer* gles = glue::glesRenderer();
        // Without a renderer there is nothing to read, and the answer is false.
        return gles && eng::SdlRenderer::writePng(gles->readPixels(), path);
    }
    void present() override { SDL_GL_SwapWindow(window_); }

  private:
    // The renderer entry makes a new renderer with every surface: the drawable's size, the
    // book's area and the overlay are handed to the current one.
    void follow() {
        // Runs only from setOverlay() and setViewport(). With no renderer yet, the values just
        // stay stored; a renderer made later receives them, and the current drawable size, at the
        // next of those calls.
        eng::GlesRenderer* gles = glue::glesRenderer();
        if (!gles) return;
        const eng::Size px = pixelSize();
        gles->setOutputSize(int(px.width), int(px.height));
        gles->setViewport(viewport_);
        // The lambda reads overlay_ through this object when it draws, so it depends on the output
        // staying alive; the destructor clears it for that reason.
        if (overlay_)
            gles->setOverlay([this, gles](eng::Renderer& r) { overlay_(r, gles->designSize()); });
        else
            gles->setOverlay({});
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    Overlay overlay_;
    std::optional<eng::Rect> viewport_;
};

}  // namespace

void WindowOutput::prepareVideo(Options::Renderer kind) {
    if (kind != Options::Renderer::Gles) return;
    // The renderer entry recognises a device surface by its current EGL context, so the GL ES
    // context is made through EGL on X11 too.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
}

Uint32 WindowOutput::prepareWindow(Options::Renderer kind) {
    if (kind != Options::Renderer::Gles) return 0;
    // SDL reads these attributes when it makes the window and the context, so setting them later
    // would not change either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    return SDL_WINDOW_OPENGL;
}

std::unique_ptr<WindowOutput> WindowOutput::create(SDL_Window* window, Options::Renderer kind,
                                                   std::string& error) {
    if (kind == Options::Renderer::Sdl) {
        auto renderer = eng::SdlRenderer::createForWindow(window, /*vsync=*/false);
        if (!renderer) {
            error = SDL_GetError();
            return nullptr;
        }
        return std::make_unique<SdlOutput>(std::move(renderer));
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    // SDL can succeed with a context that did not come from EGL, so being current is not enough:
    // the renderer's own test must see it too.
    if (SDL_GL_MakeCurrent(window, context) != 0 || !eng::GlesRenderer::contextCurrent()) {
        error = "the OpenGL ES context is not an EGL one";
        // No GlesOutput owns the context yet, so it is deleted here by hand; on success it is left
        // current for the renderer entry to find.
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return std::make_unique<GlesOutput>(window, context);
}

}  // namespace desk
