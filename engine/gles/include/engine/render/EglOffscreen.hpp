#pragma once
// An OpenGL ES 2 context without any display or window (Mesa's surfaceless EGL platform) and
// an offscreen framebuffer of its own to draw into: how the GLES backend runs in the headless
// driver and the tests. Main thread only.
#include <memory>
#include <string>

namespace eng {

class EglOffscreen {
  public:
    // Makes the context and a `width` x `height` RGBA framebuffer, leaves both current and
    // bound. Null, with `error` saying why, when there is no EGL, no GL ES 2 or no framebuffer.
    static std::unique_ptr<EglOffscreen> create(int width, int height, std::string& error);
    // Destroys the framebuffer and the context: whatever was uploaded to it is gone.
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    // Makes the context current on this thread and binds the framebuffer again.
    bool makeCurrent();
    // Gives the framebuffer a new size in the same context (a host's surface that changed
    // size); makes the context current. False when the size has no area or is too large.
    bool resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    EglOffscreen() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned framebuffer_ = 0, colour_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
