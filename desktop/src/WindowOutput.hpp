#pragma once
// What the desktop window draws with: SDL's renderer, or an OpenGL ES context in which the
// renderer entry makes its own GL ES renderer, as it does on a device (`--renderer gles`).
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Options.hpp"
#include "engine/render/Renderer.hpp"

namespace desk {

class WindowOutput {
  public:
    // Drawn over every frame, in design space (the title card, the quit panel).
    using Overlay = std::function<void(eng::Renderer&, eng::Size design)>;

    // Before SDL starts its video: what the kind of output needs of it (GL ES through EGL).
    static void prepareVideo(Options::Renderer kind);
    // After SDL started, before the window is made: sets what the context will be and
    // answers the window flags the output needs (SDL_WINDOW_OPENGL for GL ES).
    static Uint32 prepareWindow(Options::Renderer kind);
    // Null, with `error` saying why, when the window cannot be drawn into that way. The
    // window is borrowed and must outlive the output.
    static std::unique_ptr<WindowOutput> create(SDL_Window* window, Options::Renderer kind,
                                                std::string& error);
    virtual ~WindowOutput() = default;

    // The renderer the host gives the director; null when the renderer entry makes its own in
    // the current GL ES context.
    virtual eng::Renderer* hostRenderer() = 0;
    // The drawable in pixels.
    virtual eng::Size pixelSize() const = 0;
    virtual std::string backendName() const = 0;
    virtual void setOverlay(Overlay overlay) = 0;
    // Draws into that part of the drawable only (pixels, origin top left), or all of it.
    virtual void setViewport(std::optional<eng::Rect> pixels) = 0;
    // The frame drawn so far (from the overlay: as it will be shown) as a PNG file.
    virtual bool saveScreenshot(const std::string& path) = 0;
    // After each frame: shows it (a GL ES window swaps its buffers).
    virtual void present() = 0;
};

}  // namespace desk
