#include "engine/render/GlesRenderer.hpp"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "base/EngineAccess.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "render/StripUpload.hpp"

namespace eng {

// The renderer holds the one lasting shared_ptr to this record, and each uploaded texture a
// weak_ptr. Dropping the shared_ptr, on destruction or in abandonContext(), tells all the handles
// at once that their names are gone, so the raw renderer pointer is not followed after that.
struct GlesRenderer::Owner {
    GlesRenderer* renderer = nullptr;
    std::unordered_set<GLuint> textures;  // uploaded by this renderer and not freed yet
};

namespace {

// What a Texture keeps of its upload: the GL name, whose renderer made it, and what the
// pixels were when they were uploaded.
struct UploadedTexture {
    std::weak_ptr<GlesRenderer::Owner> owner;
    GLuint name = 0;
    int width = 0, height = 0;
    StripProgress filled;  // rows copied so far; drawn only once all are
    bool opaque = false;   // every pixel has full alpha (known once whole)
    bool whole() const { return filled.rows >= height; }
};

// The release function stored with each handle. Its address is also the mark by which textureFor()
// recognises a handle of this backend.
void releaseUploaded(void* handle) {
    auto* uploaded = static_cast<UploadedTexture*>(handle);
    // An expired owner means the renderer or its context is gone, and the name with it.
    if (auto owner = uploaded->owner.lock()) {
        // Must come before the delete: a queued batch may still need this texture, and releasing()
        // draws it while the name is valid.
        owner->renderer->releasing(uploaded->name);
        glDeleteTextures(1, &uploaded->name);
        owner->textures.erase(uploaded->name);
    }
    delete uploaded;
}

// Index buffers are 16-bit, which every GL ES 2 device has.
constexpr size_t kMaxBatchVertices = 65535;
// Only a starting capacity, since the vectors grow when needed. With four vertices and six indices
// to a quad, 8192 vertices and the 12288 indices reserved in the constructor hold 2048 quads.
constexpr size_t kInitialVertices = 8192;

// Attribute slots shared by build(), which ties them to the shader's names, and beginFrame(),
// which points them at the vertex fields.
constexpr GLuint kPosition = 0, kUv = 1, kColour = 2;

// u_map holds the scale in xy and the offset in zw. For a design 1280 wide these are 2/1280 and -1
// across, so x = 0 lands on -1, 640 on 0 and 1280 on 1.
constexpr const char* kVertexShader = R"(#version 100
uniform vec4 u_map;
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_colour;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    gl_Position = vec4(a_position * u_map.xy + u_map.zw, 0.0, 1.0);
}
)";

// High precision where the device has it: texture coordinates of a large atlas need more
// than mediump's ten bits.
constexpr const char* kFragmentShader = R"(#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_colour;
}
)";

// Returns 0 on failure, which GL does not use as a shader name, after logging the compiler's
// message and deleting the shader.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
        log("GlesRenderer: a shader does not compile: %s", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlesRenderer::GlesRenderer(int width, int height)
    : owner_(std::make_shared<Owner>(Owner{this, {}})),
      context_(eglGetCurrentContext()),
      width_(width),
      height_(height) {
    vertices_.reserve(kInitialVertices);
    indices_.reserve(kInitialVertices * 3 / 2);
    if (auto* engine = Engine::currentOrNull()) generation_ = engine->textures().generation();
}

bool GlesRenderer::contextCurrent() {
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}

bool GlesRenderer::ownContextCurrent() const {
    return owner_ && context_ && eglGetCurrentContext() == static_cast<EGLContext>(context_);
}

// Returns null after logging the reason. The context is checked before glGetString(), which needs
// one to answer. The compared prefix includes the space after "ES", so a version such as "OpenGL
// ES 3.0" passes, while the "OpenGL ES-CM" of the 1.x line does not.
std::unique_ptr<GlesRenderer> GlesRenderer::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("GlesRenderer: an output of %d x %d has no area", width, height);
        return nullptr;
    }
    if (!contextCurrent()) {
        log("GlesRenderer: no GL ES context is current");
        return nullptr;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES ", 10) != 0) {
        log("GlesRenderer: the current context is not OpenGL ES (%s)", version ? version : "no version");
        return nullptr;
    }
    std::unique_ptr<GlesRenderer> renderer(new GlesRenderer(width, height));
    // When build() fails halfway, the renderer's destructor deletes what had been made.
    if (!renderer->build()) return nullptr;
    return renderer;
}

bool GlesRenderer::build() {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations take effect at link time, so they have to be bound before glLinkProgram().
    glBindAttribLocation(program_, kPosition, "a_position");
    glBindAttribLocation(program_, kUv, "a_uv");
    glBindAttribLocation(program_, kColour, "a_colour");
    glLinkProgram(program_);
    // The shaders are only marked for deletion while attached; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char text[512] = {};
        glGetProgramInfoLog(program_, sizeof text - 1, nullptr, text);
        log("GlesRenderer: the shaders do not link: %s", text);
        return false;
    }
    mapLocation_ = glGetUniformLocation(program_, "u_map");
    samplerLocation_ = glGetUniformLocation(program_, "u_texture");
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // Plain colour is drawn with a white texel, so every batch uses the one program.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps. Without this setting the one-level texture would
    // be incomplete and would not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        log("GlesRenderer: GL error 0x%x while setting up", error);
        return false;
    }
    return true;
}

GlesRenderer::~GlesRenderer() {
    if (!owner_) return;  // abandoned: the names died with their context
    for (const GLuint name : owner_->textures) glDeleteTextures(1, &name);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glUseProgram(0);  // a program in use is only marked for deletion
    glDeleteProgram(program_);
}

// For a context that is already lost: it forgets the names without calling GL. With owner_ empty,
// drawing, flushing, clipping and reading do nothing from here on.
void GlesRenderer::abandonContext() {
    owner_.reset();
    program_ = vertexBuffer_ = indexBuffer_ = white_ = batchTexture_ = 0;
    vertices_.clear();
    indices_.clear();
}

void GlesRenderer::finish() {
    glFinish();
}

// Zero sizes are refused because the mapping and the clip scale divide by the design size. Drawing
// picks up a change at the next beginFrame(), but pushClip() reads it at once, so change it
// between frames.
void GlesRenderer::setDesignSize(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        log("GlesRenderer: a design size of %g x %g has no area", double(design.width),
            double(design.height));
        return;
    }
    design_ = design;
}

// The GL viewport follows at the next beginFrame(), while area() uses the new size immediately.
void GlesRenderer::setOutputSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("GlesRenderer: an output of %d x %d has no area", width, height);
        return;
    }
    width_ = width;
    height_ = height;
}

// Gives the drawn rectangle in GL's pixels, with rows counted from the bottom, whereas the
// viewport counts from the top. In an output 768 high, a viewport at y = 100 and 500 high starts
// at 768 - 600 = 168. With no viewport, or one under a pixel in either direction, the whole output
// is used.
GlesRenderer::Area GlesRenderer::area() const {
    if (!viewport_ || viewport_->size.width < 1 || viewport_->size.height < 1) return {0, 0, width_, height_};
    const int x = int(std::lround(viewport_->origin.x)), y = int(std::lround(viewport_->origin.y));
    const int w = int(std::lround(viewport_->size.width)), h = int(std::lround(viewport_->size.height));
    return {x, height_ - (y + h), w, h};
}

// The size of the drawn area, which is smaller than the output when a viewport is set.
Size GlesRenderer::outputSize() const {
    const Area a = area();
    return Size(float(a.w), float(a.h));
}

// Sets the GL state that the batches rely on afresh each frame, so changes made by other users of
// the context between frames do not matter. flush() sets only the texture, blending and buffer
// contents, so code that alters the rest in mid-frame has to put it back.
void GlesRenderer::beginFrame() {
    drawCalls_ = 0;
    vertices_.clear();
    indices_.clear();
    clips_.clear();
    if (!owner_) return;
    if (auto* engine = Engine::currentOrNull()) generation_ = engine->textures().generation();
    glViewport(0, 0, width_, height_);  // the clear covers the whole output
    // glClear() obeys the scissor box and the colour mask, so both are opened before the clear.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColour);
    const auto stride = GLsizei(sizeof(GpuVertex));
    // GL ties each pointer to the buffer bound at this moment, which is why the buffers are bound
    // first. The pointers are byte offsets into it and stay valid when flush() refills the same
    // buffer.
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, x)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, u)));
    // GL_TRUE scales the colour bytes from 0-255 to 0-1 for the shader.
    glVertexAttribPointer(kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, r)));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(samplerLocation_, 0);
    // Design space (origin bottom left) to clip space: GL's origin is bottom left as well.
    glUniform4f(mapLocation_, 2.0f / design_.width, 2.0f / design_.height, -1.0f, -1.0f);
    // The same blending as the SDL backend: colour over, alpha accumulated.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(clear_.r / 255.0f, clear_.g / 255.0f, clear_.b / 255.0f, clear_.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Drawing is confined to the viewport only after the clear has covered the bars around it.
    const Area a = area();
    glViewport(a.x, a.y, a.w, a.h);
    // No texture in use has the name 0, so the first draw of the frame sets up its own batch.
    batchTexture_ = 0;
}

void GlesRenderer::releasing(unsigned name) {
    // A picture freed while the batch still draws it (a texture made for one frame).
    if (name != batchTexture_) return;
    flush();
    // GL may give the freed name to a new texture, so the batch must not go on under it.
    batchTexture_ = 0;
}

// The overlay draws without clips and before the last flush(), so what it queues here still
// belongs to this frame. Clips left open are dropped and the scissor is switched off.
void GlesRenderer::endFrame() {
    if (overlay_ && owner_) {
        clips_.clear();
        applyClip();
        overlay_(*this);
    }
    flush();
    if (!clips_.empty()) {
        clips_.clear();
        applyClip();
    }
}

namespace {
// The current copy `owner` made of the texture in `generation`, whole or not; null when none.
UploadedTexture* copyIn(const Texture& texture, const std::shared_ptr<GlesRenderer::Owner>& owner,
                        unsigned generation) {
    // Only a handle this backend made is read as one.
    const auto& releaser = texture.handleRelease(engineKey());
    auto* const* release = releaser ? releaser.target<void (*)(void*)>() : nullptr;
    auto* uploaded = release && *release == &releaseUploaded
                         ? static_cast<UploadedTexture*>(texture.rendererHandle(engineKey()))
                         : nullptr;
    if (uploaded && texture.rendererGeneration() == generation && uploaded->owner.lock() == owner &&
        uploaded->width == texture.width() && uploaded->height == texture.height())
        return uploaded;
    return nullptr;
}
}  // namespace

bool GlesRenderer::isUploaded(const Texture& texture) const {
    if (!owner_ || texture.width() <= 0 || texture.height() <= 0) return true;
    if (const UploadedTexture* uploaded = copyIn(texture, owner_, generation_)) return uploaded->whole();
    // No copy, though one was tried in this generation: it failed.
    return !texture.rendererHandle(engineKey()) && texture.rendererGeneration() == generation_;
}

bool GlesRenderer::uploadStrip(const Texture& texture) {
    bool opaque = false;
    upload(texture, false, opaque);
    return isUploaded(texture);
}

unsigned GlesRenderer::textureFor(const Texture& texture, bool& opaque) {
    return upload(texture, true, opaque);
}

unsigned GlesRenderer::upload(const Texture& texture, bool whole, bool& opaque) {
    if (!owner_ || texture.width() <= 0 || texture.height() <= 0) return 0;
    UploadedTexture* uploaded = copyIn(texture, owner_, generation_);
    if (uploaded && uploaded->whole()) {
        opaque = uploaded->opaque;
        return uploaded->name;
    }
    // The handle is the renderer's business, not the texture's contents: a const texture
    // may still get a fresh upload.
    auto& target = const_cast<Texture&>(texture);
    if (!uploaded) {
        target.dropRendererHandle(engineKey());
        target.setRendererGeneration(generation_, engineKey());
        // Read from the file again when the pixels were let go after an earlier upload (or
        // partly given back during one that did not finish).
        const Image& image = texture.image();
        if (image.empty()) return 0;

        GLint maxSide = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
        if (image.width > maxSide || image.height > maxSide) {
            log("GlesRenderer: cannot upload \"%s\" (%d x %d): larger than %d", texture.key().c_str(),
                image.width, image.height, int(maxSide));
            return 0;
        }
        // The storage first, the rows strip by strip into it.
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // No mipmaps: GL ES 2 allows pictures of any size with these settings only.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
            log("GlesRenderer: cannot upload \"%s\" (%d x %d): GL error 0x%x", texture.key().c_str(),
                image.width, image.height, error);
            glDeleteTextures(1, &name);
            return 0;
        }
        owner_->textures.insert(name);
        uploaded = new UploadedTexture{owner_, name, image.width, image.height, {}, false};
        target.setRendererHandle(uploaded, &releaseUploaded, engineKey());
    }
    // A batch drawing with another texture is unaffected: binding only chooses what the strips
    // go into, and the next flush binds its own.
    glBindTexture(GL_TEXTURE_2D, uploaded->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum error = GL_NO_ERROR;
    const bool copied =
        copyRows(texture, uploaded->filled, whole, [&](int row, int rows, const uint8_t* pixels) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, uploaded->width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels);
            error = glGetError();
            return error == GL_NO_ERROR;
        });
    if (!copied) {
        // Not tried again in this generation ahead of time; a draw starts it again from the file.
        if (error != GL_NO_ERROR)
            log("GlesRenderer: cannot upload \"%s\" (%d x %d): GL error 0x%x", texture.key().c_str(),
                uploaded->width, uploaded->height, error);
        else
            log("GlesRenderer: cannot upload \"%s\" (%d x %d): its pixels are gone", texture.key().c_str(),
                uploaded->width, uploaded->height);
        target.dropRendererHandle(engineKey());
        return 0;
    }
    if (!uploaded->whole()) return 0;
    uploaded->opaque = uploaded->filled.opaque;  // the context holds the pixels now: one copy of them
    opaque = uploaded->opaque;
    ++uploads_;
    return uploaded->name;
}

// Queues triangles given in design space; a null texture means plain colour. Input is checked
// before anything is queued, so a bad index drops the whole call and not just one triangle.
void GlesRenderer::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                 std::span<const int> indices) {
    if (!owner_ || vertices.empty()) return;
    if (clips_.hidesAll()) return;
    // Without indices the vertices are the triangles, three at a time.
    const size_t count = (indices.empty() ? vertices.size() : indices.size()) / 3 * 3;
    // Leftovers that make no whole triangle are ignored: 7 indices count as 6, and 2 as none.
    if (count == 0) return;
    // Indices are shifted by the batch's base further down, so one out of range could reach
    // another draw's vertices or lie past the buffer.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || size_t(indices[i]) >= vertices.size()) {
            log("GlesRenderer: index %d outside the %zu vertices, nothing drawn", indices[i],
                vertices.size());
            return;
        }

    GLuint name = white_;
    bool opaque = true;
    if (texture) {
        name = textureFor(*texture, opaque);
        if (!name) return;
    }
    // Opaque pictures at full opacity skip blending, which a device's GPU pays for per pixel.
    bool blend = !opaque;
    // Stops at the first vertex that is not fully opaque, since one is enough to need blending.
    for (size_t i = 0; i < vertices.size() && !blend; ++i) blend = vertices[i].color.a != 255;
    // flush() draws with the stored texture and blending, so it has to run before they change.
    if (name != batchTexture_ || blend != batchBlend_) {
        flush();
        batchTexture_ = name;
        batchBlend_ = blend;
    }
    if (vertices.size() > kMaxBatchVertices) {
        appendLarge(vertices, indices.empty() ? std::span<const int>{} : indices.first(count));
        return;
    }
    // With 65000 vertices queued, 600 more would pass the limit, so the queue is sent and base
    // starts again at 0. The highest index is thus 65534. The texture and blending stay set for
    // the new batch.
    if (vertices_.size() + vertices.size() > kMaxBatchVertices) flush();
    const auto base = uint16_t(vertices_.size());
    for (const Vertex& v : vertices)
        vertices_.push_back(
            {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
    if (indices.empty()) {
        for (size_t i = 0; i < count; ++i) indices_.push_back(uint16_t(base + i));
    } else {
        // Indices count within this call; base moves them to where its vertices begin, so index 2
        // becomes 102 when 100 were already queued.
        for (size_t i = 0; i < count; ++i) indices_.push_back(uint16_t(base + indices[i]));
    }
}

// A full batch holds 65535 / 3 = 21845 triangles. Starting from an empty queue, 70000 vertices
// without indices give 69999 usable ones: 65535 go out in the first batch and 4464 stay queued for
// later draws to join.
void GlesRenderer::appendLarge(std::span<const Vertex> vertices, std::span<const int> indices) {
    // More vertices than 16-bit indices reach: each triangle gets its own three vertices,
    // sent in batches that fit.
    const size_t count = (indices.empty() ? vertices.size() : indices.size()) / 3 * 3;
    for (size_t i = 0; i < count; ++i) {
        // Flushes only at a triangle's first corner; in the middle it would part corners that
        // belong together.
        if (vertices_.size() + 3 > kMaxBatchVertices && i % 3 == 0) flush();
        const Vertex& v = vertices[indices.empty() ? i : size_t(indices[i])];
        // Taken before the push, when the size equals the position the new vertex will get.
        indices_.push_back(uint16_t(vertices_.size()));
        vertices_.push_back(
            {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
    }
}

// Sends the queue as one draw call and empties it. The batch's texture and blending are kept, so
// the next draw can continue with them.
void GlesRenderer::flush() {
    if (!owner_ || indices_.empty()) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, batchTexture_);
    if (batchBlend_)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    // Giving the buffer new contents as a whole lets the driver use fresh storage instead of
    // waiting for the GPU to finish with the old.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(GpuVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    // The null pointer is an offset of 0 into the bound index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
}

// Queued triangles belong to the previous clip, so they are sent first. The scale turns design
// units into pixels of the drawn area: 0.5 when a 1280-wide design fills 640 pixels.
void GlesRenderer::pushClip(const Rect& designRect) {
    flush();
    const Size out = outputSize();
    clips_.push(designRect, out.width / design_.width, out.height / design_.height, out.height);
    applyClip();
}

// A pop without a push is logged and leaves the scissor as it was.
void GlesRenderer::popClip() {
    flush();
    if (!clips_.pop()) {
        log("GlesRenderer: popClip() without a matching pushClip()");
        return;
    }
    applyClip();
}

void GlesRenderer::applyClip() {
    if (!owner_) return;
    // An empty clip draws nothing at all: drawTriangles() drops draws under one.
    if (clips_.empty() || clips_.hidesAll()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Clips lie in the drawn area, origin top left; GL's scissor in the output, rows counted
    // from the bottom.
    const PixelRect& c = clips_.top();
    const Area a = area();
    glEnable(GL_SCISSOR_TEST);
    // With an area at y = 168 and 500 high, a clip at y = 50 and 100 high starts at 168 + 500 -
    // 150 = 518.
    glScissor(a.x + c.x, a.y + a.h - (c.y + c.h), c.w, c.h);
}

// Reads the drawn area, top row first, and returns an empty image when the context was abandoned
// or GL reports an error. Call it before the buffers are swapped, as EGL does not by default keep
// the picture afterwards.
Image GlesRenderer::readPixels() {
    Image image;
    const Area a = area();
    if (!owner_ || a.w <= 0 || a.h <= 0) return image;
    // Draws still in the queue would otherwise be absent from the picture.
    flush();
    image.width = a.w;
    image.height = a.h;
    image.rgba.resize(size_t(a.w) * size_t(a.h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(a.x, a.y, a.w, a.h, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        log("GlesRenderer: cannot read the output: GL error 0x%x", error);
        return Image{};
    }
    // GL's rows run bottom to top.
    const size_t row = size_t(a.w) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and the
    // middle one stays.
    for (int y = 0; y < a.h / 2; ++y) {
        uint8_t* top = image.rgba.data() + size_t(y) * row;
        uint8_t* bottom = image.rgba.data() + size_t(a.h - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return image;
}

}  // namespace eng
