/*
 * Makes a GL ES context with no surface and gives it a framebuffer whose colour buffer is a
 * texture. create() opens the shared display, makes the context, makes it current and then builds
 * the framebuffer, since GL calls need a current context. The object takes over each handle as
 * soon as it exists, so a failure halfway is cleaned up by the destructor. makeCurrent() restores
 * both context and framebuffer after other code has bound its own, and resize() relies on it
 * before touching the texture.
 */
#include "engine/render/EglOffscreen.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>

namespace eng {

namespace {

// Reading the EGL error also resets it, so this has to be called straight after the call that
// failed, before any other EGL call. Text beyond 95 characters is cut off.
std::string eglError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s (EGL error 0x%x)", what, unsigned(eglGetError()));
    return text;
}

// The surfaceless display, initialised once for the process: every offscreen context shares
// it, so destroying one context never pulls the display from under another.
EGLDisplay surfacelessDisplay(std::string& error) {
    // Only a display that was initialised is remembered: after a failure the next call tries again
    // from the start. It is never terminated here, as other contexts may still be using it.
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    // Asking without a display gives the client extensions, those EGL offers before any display is
    // open; null means it cannot list them.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform (Mesa's EGL is needed)";
        return EGL_NO_DISPLAY;
    }
    // This is an extension's function, so its address is asked for at run time instead of being
    // linked.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "EGL cannot open a platform display";
        return EGL_NO_DISPLAY;
    }
    EGLDisplay made = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (made == EGL_NO_DISPLAY || !eglInitialize(made, &major, &minor)) {
        error = eglError("cannot open the surfaceless EGL display");
        return EGL_NO_DISPLAY;
    }
    display = made;
    return display;
}

}  // namespace

std::unique_ptr<EglOffscreen> EglOffscreen::create(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "an offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                " has no area";
        return nullptr;
    }
    EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    // The bound API decides which kind of context eglCreateContext() makes, and it is a setting of
    // the calling thread, so it is set on every call.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = eglError("EGL has no OpenGL ES");
        return nullptr;
    }
    // No window, so no surface and no config: the context draws into its own framebuffer.
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = eglError("cannot make an OpenGL ES 2 context");
        return nullptr;
    }
    // From here on each early return destroys this object, and with it the context and any GL
    // names made so far.
    std::unique_ptr<EglOffscreen> offscreen(new EglOffscreen);
    offscreen->display_ = display;
    offscreen->context_ = context;
    offscreen->width_ = width;
    offscreen->height_ = height;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglError("cannot make the offscreen context current");
        return nullptr;
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSide);
    if (width > maxSide || height > maxSide) {
        error = "an offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height) +
                " is larger than GL's " + std::to_string(maxSide);
        return nullptr;
    }
    // A texture as the colour buffer: RGBA8 textures are core GL ES 2, RGBA8 renderbuffers are not.
    glGenTextures(1, &offscreen->colour_);
    glBindTexture(GL_TEXTURE_2D, offscreen->colour_);
    // Null pixels reserve the storage but leave its contents undefined, so a frame has to clear or
    // cover it before it is read.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, which this texture has none of; nearest makes
    // it complete with its single level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &offscreen->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, offscreen->colour_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the offscreen framebuffer is incomplete";
        return nullptr;
    }
    // Only the texture is unbound; the framebuffer stays bound, ready to be drawn into.
    glBindTexture(GL_TEXTURE_2D, 0);
    return offscreen;
}

EglOffscreen::~EglOffscreen() {
    auto* display = static_cast<EGLDisplay>(display_);
    auto* context = static_cast<EGLContext>(context_);
    if (!context) return;
    // GL names belong to a context, so deleting them while another is current could free that
    // one's objects. When this context is not current they are left alone and go with it, as it
    // shares them with no other.
    if (eglGetCurrentContext() == context) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteTextures(1, &colour_);
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, context);
}

bool EglOffscreen::makeCurrent() {
    auto* display = static_cast<EGLDisplay>(display_);
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_)))
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

bool EglOffscreen::resize(int width, int height) {
    // The size is tested before makeCurrent(), so an empty one changes nothing; a size that is too
    // large is refused with the context already current and the old storage kept.
    if (width <= 0 || height <= 0 || !makeCurrent()) return false;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSide);
    if (width > maxSide || height > maxSide) return false;
    glBindTexture(GL_TEXTURE_2D, colour_);
    // New storage goes into the same texture name, so the framebuffer's attachment stays valid,
    // but the old picture is lost.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    width_ = width;
    height_ = height;
    // This checks the framebuffer that makeCurrent() bound above, now with its new storage.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace eng
