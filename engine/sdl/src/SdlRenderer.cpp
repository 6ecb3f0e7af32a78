#include "engine/render/SdlRenderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "base/EngineAccess.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/PngWriter.hpp"

namespace eng {

// What a Texture keeps of its upload: the SDL texture, whose renderer made it, and what
// the pixels were when they were uploaded.
struct UploadedTexture {
    std::weak_ptr<SdlRenderer::Owner> owner;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;               // every pixel has full alpha
    bool blending = true;              // the blend mode last set on the SDL texture
    Color4B tint{255, 255, 255, 255};  // the colour and alpha modulation last set on it
};

namespace {

bool allOpaque(const Image& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

void releaseUploaded(void* handle) {
    auto* uploaded = static_cast<UploadedTexture*>(handle);
    // When the renderer is gone SDL already freed the texture along with it.
    if (!uploaded->owner.expired()) SDL_DestroyTexture(uploaded->texture);
    delete uploaded;
}

SDL_Color toSdl(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

}  // namespace

struct SdlRenderer::Buffers {
    std::vector<SDL_Vertex> vertices;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer),
      surface_(surface),
      owner_(std::make_shared<Owner>(Owner{renderer})),
      buffers_(std::make_unique<Buffers>()) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (auto* engine = Engine::currentOrNull()) generation_ = engine->textures().generation();
    updateScale();
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("SdlRenderer: an offscreen surface of %d x %d has no area", width, height);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log("SdlRenderer: cannot make a %d x %d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        log("SdlRenderer: cannot make a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    if (!window) {
        log("SdlRenderer: no window to draw into");
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        log("SdlRenderer: cannot make a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
}

SdlRenderer::~SdlRenderer() {
    // Textures still holding an upload see the owner expire and leave it to SDL.
    owner_.reset();
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void SdlRenderer::setDesignSize(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        log("SdlRenderer: a design size of %g x %g has no area", double(design.width), double(design.height));
        return;
    }
    design_ = design;
    updateScale();
}

Size SdlRenderer::outputSize() const {
    return Size(outW_, outH_);
}

std::string SdlRenderer::backendName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

void SdlRenderer::updateScale() {
    int w = 0, h = 0;
    if (surface_) {
        w = surface_->w;
        h = surface_->h;
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    if (viewport_ && viewport_->size.width >= 1 && viewport_->size.height >= 1) {
        const SDL_Rect area{int(std::lround(viewport_->origin.x)), int(std::lround(viewport_->origin.y)),
                            int(std::lround(viewport_->size.width)),
                            int(std::lround(viewport_->size.height))};
        SDL_RenderSetViewport(renderer_, &area);
        w = area.w;
        h = area.h;
    } else {
        SDL_RenderSetViewport(renderer_, nullptr);
    }
    outW_ = float(w);
    outH_ = float(h);
    sx_ = outW_ / design_.width;
    sy_ = outH_ / design_.height;
}

void SdlRenderer::beginFrame() {
    updateScale();
    if (auto* engine = Engine::currentOrNull()) generation_ = engine->textures().generation();
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endFrame() {
    if (!clips_.empty()) {
        // A node that pushed a clip and never popped it must not clip the overlay.
        clips_.clear();
        applyClip();
    }
    if (overlay_) overlay_(*this);
    if (surface_)
        SDL_RenderFlush(renderer_);
    else
        SDL_RenderPresent(renderer_);
}

SDL_Texture* SdlRenderer::textureFor(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    // Only a handle this backend made is read as one.
    const auto& releaser = texture.handleRelease(engineKey());
    auto* const* release = releaser ? releaser.target<void (*)(void*)>() : nullptr;
    auto* uploaded = release && *release == &releaseUploaded
                         ? static_cast<UploadedTexture*>(texture.rendererHandle(engineKey()))
                         : nullptr;
    if (uploaded && texture.rendererGeneration() == generation_ && uploaded->owner.lock() == owner_ &&
        uploaded->width == texture.width() && uploaded->height == texture.height())
        return uploaded->texture;

    // The handle is the renderer's business, not the texture's contents: a const texture
    // may still get a fresh upload.
    auto& target = const_cast<Texture&>(texture);
    target.dropRendererHandle(engineKey());
    // Read from the file again when the pixels were let go after an earlier upload.
    const Image& image = texture.image();
    if (image.empty()) {
        target.setRendererGeneration(generation_, engineKey());
        return nullptr;
    }

    SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          image.width, image.height);
    if (!made) {
        log("SdlRenderer: cannot upload \"%s\" (%d x %d): %s", texture.key().c_str(), image.width,
            image.height, SDL_GetError());
        target.setRendererGeneration(generation_, engineKey());
        return nullptr;
    }
    SDL_UpdateTexture(made, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    target.setRendererHandle(
        new UploadedTexture{
            owner_, made, image.width, image.height, allOpaque(image), true, {255, 255, 255, 255}},
        &releaseUploaded, engineKey());
    target.setRendererGeneration(generation_, engineKey());
    target.uploaded(engineKey());  // SDL holds the pixels now: one copy of them
    ++uploads_;
    return made;
}

void SdlRenderer::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices) {
    if (vertices.empty()) return;
    if (clips_.hidesAll()) return;
    SDL_Texture* sdlTexture = nullptr;
    UploadedTexture* uploaded = nullptr;
    if (texture) {
        sdlTexture = textureFor(*texture);
        if (!sdlTexture) return;
        uploaded = static_cast<UploadedTexture*>(texture->rendererHandle(engineKey()));
        // An opaque picture drawn at full opacity needs no blending, which the software
        // renderer pays for on every pixel (the backgrounds cover the whole window).
        bool blend = !uploaded->opaque;
        for (size_t i = 0; i < vertices.size() && !blend; ++i) blend = vertices[i].color.a != 255;
        if (blend != uploaded->blending) {
            SDL_SetTextureBlendMode(sdlTexture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            uploaded->blending = blend;
        }
    }
    auto& out = buffers_->vertices;
    out.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        out[i].position = SDL_FPoint{v.position.x * sx_, outH_ - v.position.y * sy_};
        out[i].color = toSdl(v.color);
        out[i].tex_coord = SDL_FPoint{v.uv.x, v.uv.y};
    }
    if (uploaded && copyUprightQuad(*uploaded, indices)) return;
    if (uploaded) setTint(*uploaded, Color4B{255, 255, 255, 255});
    if (uploaded && software_) {
        // SDL's software renderer turns a pair of triangles that form an upright rectangle into
        // a copy of its own, which keeps a quarter-turned picture unturned and can crash on some
        // scales. Moving each vertex by a few thousandths of a pixel, by amounts that do not
        // repeat along a row or a column, makes it rasterise the triangles as they are.
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].position.x += float((i * 7919) % 13 + 1) / 8192.0f;
            out[i].position.y += float((i * 104729) % 11 + 1) / 8192.0f;
        }
    }
    SDL_RenderGeometry(renderer_, sdlTexture, out.data(), int(out.size()),
                       indices.empty() ? nullptr : indices.data(), int(indices.size()));
}

void SdlRenderer::setTint(UploadedTexture& uploaded, Color4B tint) {
    if (uploaded.tint == tint) return;
    SDL_SetTextureColorMod(uploaded.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(uploaded.texture, tint.a);
    uploaded.tint = tint;
}

bool SdlRenderer::copyUprightQuad(UploadedTexture& uploaded, std::span<const int> indices) {
    // Sprites are quads (bl, br, tr, tl; triangles 0 1 2 and 0 2 3); upright ones whose picture
    // runs along the same axes are drawn as a copy: exact, and much cheaper than triangles.
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    const auto& v = buffers_->vertices;
    if (v.size() != 4 || indices.size() != 6 || !std::equal(indices.begin(), indices.end(), kQuad))
        return false;
    const auto same = [](const SDL_Color& a, const SDL_Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    if (!same(v[0].color, v[1].color) || !same(v[0].color, v[2].color) || !same(v[0].color, v[3].color))
        return false;
    const auto& p = [&](int i) { return v[size_t(i)].position; };
    const auto& t = [&](int i) { return v[size_t(i)].tex_coord; };
    if (p(0).y != p(1).y || p(2).y != p(3).y || p(0).x != p(3).x || p(1).x != p(2).x) return false;
    if (t(0).y != t(1).y || t(2).y != t(3).y || t(0).x != t(3).x || t(1).x != t(2).x) return false;

    const float w = p(1).x - p(0).x, h = p(3).y - p(0).y;  // signed, in output pixels
    const float du = t(1).x - t(0).x, dv = t(3).y - t(0).y;
    if (w == 0 || h == 0 || du == 0 || dv == 0) return true;  // nothing to see
    int flip = SDL_FLIP_NONE;
    if ((w < 0) != (du < 0)) flip |= SDL_FLIP_HORIZONTAL;
    if ((h < 0) != (dv < 0)) flip |= SDL_FLIP_VERTICAL;
    const float u0 = std::min(t(0).x, t(1).x), v0 = std::min(t(0).y, t(3).y);
    SDL_Rect src{int(std::lround(u0 * float(uploaded.width))), int(std::lround(v0 * float(uploaded.height))),
                 int(std::lround(std::abs(du) * float(uploaded.width))),
                 int(std::lround(std::abs(dv) * float(uploaded.height)))};
    if (src.w <= 0 || src.h <= 0) return true;
    // The pixels the two triangles would fill: SDL truncates a copy's position and size apart,
    // which can leave the column or row beside a quad's far edge empty, a seam between quads
    // that meet there.
    float x0 = std::floor(std::min(p(0).x, p(1).x)), x1 = std::floor(std::max(p(0).x, p(1).x));
    float y0 = std::floor(std::min(p(0).y, p(3).y)), y1 = std::floor(std::max(p(0).y, p(3).y));
    if (x1 <= x0 || y1 <= y0) return true;
    // SDL's software renderer stretches a picture reaching past the output into a temporary
    // surface of the picture's whole size, every time (a background taller than the window,
    // 5 MB a frame). Whole texels lying outside are left out here instead; the copy keeps its
    // scale and its edges stay on whole pixels, so what shows moves by less than a pixel, if
    // at all.
    const auto crop = [](int& first, int& count, float& from, float& to, float size, bool flipped) {
        const float scale = (to - from) / float(count);
        if (scale == 1.0f || (from >= 0 && to <= size)) return;
        const int k0 = from < 0 ? int(std::floor(-from / scale)) : 0;
        const int k1 = to > size ? std::min(count, int(std::ceil((size - from) / scale))) : count;
        if (k1 <= k0) return;
        first += flipped ? count - k1 : k0;
        count = k1 - k0;
        to = std::floor(from + float(k1) * scale);
        from = std::floor(from + float(k0) * scale);
    };
    if (software_) {
        crop(src.x, src.w, x0, x1, outW_, (flip & SDL_FLIP_HORIZONTAL) != 0);
        crop(src.y, src.h, y0, y1, outH_, (flip & SDL_FLIP_VERTICAL) != 0);
    }
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    const SDL_Color c = v[0].color;
    setTint(uploaded, Color4B{c.r, c.g, c.b, c.a});
    SDL_RenderCopyExF(renderer_, uploaded.texture, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
    return true;
}

void SdlRenderer::pushClip(const Rect& designRect) {
    clips_.push(designRect, sx_, sy_, outH_);
    applyClip();
}

void SdlRenderer::popClip() {
    if (!clips_.pop()) {
        log("SdlRenderer: popClip() without a matching pushClip()");
        return;
    }
    applyClip();
}

void SdlRenderer::applyClip() {
    // SDL reads an empty rectangle as "no clipping"; drawTriangles() drops draws under one instead.
    if (clips_.empty() || clips_.hidesAll()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& c = clips_.top();
    SDL_Rect rect{c.x, c.y, c.w, c.h};
    SDL_RenderSetClipRect(renderer_, &rect);
}

Image SdlRenderer::readPixels() const {
    Image image;
    const int w = int(outW_), h = int(outH_);
    if (w <= 0 || h <= 0) return image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
        log("SdlRenderer: cannot read the output: %s", SDL_GetError());
        return Image{};
    }
    return image;
}

bool SdlRenderer::saveScreenshot(const std::string& path) const {
    const Image image = readPixels();
    if (image.empty()) return false;
    return writePng(image, path);
}

bool SdlRenderer::writePng(const Image& image, const std::string& path) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        log("SdlRenderer: no picture to write to %s", path.c_str());
        return false;
    }
    if (!saveImagePng(image, path)) {
        log("SdlRenderer: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace eng
