#include "engine/render/SdlRenderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/EngineAccess.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/resources/PngWriter.hpp"
#include "render/StripUpload.hpp"

namespace eng {

// Rows of a picture in one SDL texture: a picture taller than a band of at most `bandBytes` is
// kept in several, top to bottom.
struct Band {
    SDL_Texture* texture = nullptr;  // made when the upload reaches the band
    int firstRow = 0, rows = 0;
};

// What a Texture keeps of its upload: the SDL textures, whose renderer made them, and what
// the pixels were when they were uploaded.
struct UploadedTexture {
    std::weak_ptr<SdlRenderer::Owner> owner;
    std::vector<Band> bands;
    int width = 0, height = 0;
    StripProgress filled;              // rows copied so far; drawn only once all are
    bool opaque = false;               // every pixel has full alpha (known once whole)
    bool blending = true;              // the blend mode last set on the SDL textures
    Color4B tint{255, 255, 255, 255};  // the colour and alpha modulation last set on them
    bool whole() const { return filled.rows >= height; }
};

namespace {

void releaseUploaded(void* handle) {
    auto* uploaded = static_cast<UploadedTexture*>(handle);
    // When the renderer is gone SDL already freed the textures along with it.
    if (!uploaded->owner.expired())
        for (const Band& band : uploaded->bands)
            if (band.texture) SDL_DestroyTexture(band.texture);
    delete uploaded;
}

SDL_Color toSdl(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

}  // namespace

struct SdlRenderer::Buffers {
    std::vector<SDL_Vertex> vertices;
    std::vector<SDL_Vertex> triangles, polygon, scratch;  // a draw cut into bands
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

UploadedTexture* SdlRenderer::copyOf(const Texture& texture) const {
    // Only a handle this backend made is read as one.
    const auto& releaser = texture.handleRelease(engineKey());
    auto* const* release = releaser ? releaser.target<void (*)(void*)>() : nullptr;
    auto* uploaded = release && *release == &releaseUploaded
                         ? static_cast<UploadedTexture*>(texture.rendererHandle(engineKey()))
                         : nullptr;
    if (uploaded && texture.rendererGeneration() == generation_ && uploaded->owner.lock() == owner_ &&
        uploaded->width == texture.width() && uploaded->height == texture.height())
        return uploaded;
    return nullptr;
}

bool SdlRenderer::isUploaded(const Texture& texture) const {
    if (texture.width() <= 0 || texture.height() <= 0) return true;
    if (const UploadedTexture* uploaded = copyOf(texture)) return uploaded->whole();
    // No copy, though one was tried in this generation: it failed.
    return !texture.rendererHandle(engineKey()) && texture.rendererGeneration() == generation_;
}

UploadedTexture* SdlRenderer::textureFor(const Texture& texture) {
    return upload(texture, true);
}

bool SdlRenderer::uploadStrip(const Texture& texture) {
    const UploadedTexture* uploaded = upload(texture, false);
    return !uploaded || uploaded->whole();
}

UploadedTexture* SdlRenderer::upload(const Texture& texture, bool whole) {
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    UploadedTexture* uploaded = copyOf(texture);
    if (uploaded && uploaded->whole()) return uploaded;
    // The handle is the renderer's business, not the texture's contents: a const texture
    // may still get a fresh upload.
    auto& target = const_cast<Texture&>(texture);
    if (!uploaded) {
        target.dropRendererHandle(engineKey());
        target.setRendererGeneration(generation_, engineKey());
        // Read from the file again when the pixels were let go after an earlier upload (or
        // partly given back during one that did not finish).
        const Image& image = texture.image();
        if (image.empty()) return nullptr;
        uploaded =
            new UploadedTexture{owner_, {}, image.width, image.height, {}, false, true, {255, 255, 255, 255}};
        const int bandRows = int(std::max<size_t>(1, bandBytes_ / (size_t(image.width) * 4)));
        for (int row = 0; row < image.height; row += bandRows)
            uploaded->bands.push_back(Band{nullptr, row, std::min(bandRows, image.height - row)});
        target.setRendererHandle(uploaded, &releaseUploaded, engineKey());
    }
    const auto put = [&](int row, int rows, const uint8_t* pixels) {
        for (Band& band : uploaded->bands) {
            const int first = std::max(row, band.firstRow),
                      end = std::min(row + rows, band.firstRow + band.rows);
            if (first >= end) continue;
            // SDL clears a texture's memory as it makes it (on the software renderer, memory of
            // this process): a band made only when the rows reach it clears a band at a time.
            if (!band.texture && !(band.texture = makeBand(band.rows, uploaded->width))) return false;
            const SDL_Rect strip{0, first - band.firstRow, uploaded->width, end - first};
            const uint8_t* from = pixels + size_t(first - row) * size_t(uploaded->width) * 4;
            if (SDL_UpdateTexture(band.texture, &strip, from, uploaded->width * 4) != 0) return false;
        }
        return true;
    };
    if (!copyRows(texture, uploaded->filled, whole, put)) {
        // Not tried again in this generation ahead of time; a draw starts it again from the file.
        log("SdlRenderer: cannot upload \"%s\" (%d x %d): %s", texture.key().c_str(), uploaded->width,
            uploaded->height,
            texture.pixelsDuringUpload(engineKey()).empty() ? "its pixels are gone" : SDL_GetError());
        target.dropRendererHandle(engineKey());
        return nullptr;
    }
    if (uploaded->whole()) {
        uploaded->opaque = uploaded->filled.opaque;  // SDL holds the pixels now: one copy of them
        ++uploads_;
    }
    return uploaded;
}

SDL_Texture* SdlRenderer::makeBand(int rows, int width) {
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, rows);
    if (!made) return nullptr;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return made;
}

void SdlRenderer::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices) {
    if (vertices.empty()) return;
    if (clips_.hidesAll()) return;
    UploadedTexture* uploaded = nullptr;
    if (texture) {
        uploaded = textureFor(*texture);
        if (!uploaded) return;
        // An opaque picture drawn at full opacity needs no blending, which the software
        // renderer pays for on every pixel (the backgrounds cover the whole window).
        bool blend = !uploaded->opaque;
        for (size_t i = 0; i < vertices.size() && !blend; ++i) blend = vertices[i].color.a != 255;
        if (blend != uploaded->blending) {
            for (const Band& band : uploaded->bands)
                SDL_SetTextureBlendMode(band.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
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
    if (uploaded && uploaded->bands.size() > 1) {
        drawBanded(*uploaded, indices);
        return;
    }
    renderGeometry(uploaded ? uploaded->bands.front().texture : nullptr, out, indices, false);
}

void SdlRenderer::renderGeometry(SDL_Texture* texture, std::vector<SDL_Vertex>& out,
                                 std::span<const int> indices, bool byPosition) {
    if (texture && software_) {
        // SDL's software renderer turns a pair of triangles that form an upright rectangle into
        // a copy of its own, which keeps a quarter-turned picture unturned and can crash on some
        // scales. Moving each vertex by a few thousandths of a pixel, by amounts that do not
        // repeat along a row or a column, makes it rasterise the triangles as they are. Triangles
        // given one by one (cut into bands) are moved by amounts taken from their positions, so
        // corners they share stay shared and no seam opens between them.
        for (size_t i = 0; i < out.size(); ++i) {
            size_t k = i;
            if (byPosition) {
                uint32_t x = 0, y = 0;
                std::memcpy(&x, &out[i].position.x, sizeof x);
                std::memcpy(&y, &out[i].position.y, sizeof y);
                k = size_t((x * 2654435761u) ^ (y * 40503u));
            }
            out[i].position.x += float((k * 7919) % 13 + 1) / 8192.0f;
            out[i].position.y += float((k * 104729) % 11 + 1) / 8192.0f;
        }
    }
    SDL_RenderGeometry(renderer_, texture, out.data(), int(out.size()),
                       indices.empty() ? nullptr : indices.data(), int(indices.size()));
}

namespace {

// The point of the edge a-b where the texture row coordinate is v (between theirs).
SDL_Vertex atRow(const SDL_Vertex& a, const SDL_Vertex& b, float v) {
    const float t = (v - a.tex_coord.y) / (b.tex_coord.y - a.tex_coord.y);
    const auto mix = [t](float x, float y) { return x + (y - x) * t; };
    const auto mixByte = [&](Uint8 x, Uint8 y) { return Uint8(std::lround(mix(float(x), float(y)))); };
    return SDL_Vertex{{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
                      {mixByte(a.color.r, b.color.r), mixByte(a.color.g, b.color.g),
                       mixByte(a.color.b, b.color.b), mixByte(a.color.a, b.color.a)},
                      {mix(a.tex_coord.x, b.tex_coord.x), v}};
}

// Keeps the part of a convex polygon on one side of the texture row v: at or below it
// (`below`, larger v) or at or above it.
void clipAtRow(std::vector<SDL_Vertex>& polygon, std::vector<SDL_Vertex>& scratch, float v, bool below) {
    scratch.clear();
    const auto inside = [&](const SDL_Vertex& p) { return below ? p.tex_coord.y >= v : p.tex_coord.y <= v; };
    for (size_t i = 0; i < polygon.size(); ++i) {
        const SDL_Vertex& a = polygon[i];
        const SDL_Vertex& b = polygon[(i + 1) % polygon.size()];
        if (inside(a)) scratch.push_back(a);
        // The crossing is worked out from the edge's ends in one order, so the two bands beside
        // a boundary share the very same points there.
        if (inside(a) != inside(b))
            scratch.push_back(a.tex_coord.y < b.tex_coord.y ? atRow(a, b, v) : atRow(b, a, v));
    }
    polygon.swap(scratch);
}

}  // namespace

void SdlRenderer::drawBanded(UploadedTexture& uploaded, std::span<const int> indices) {
    // Each triangle goes to the bands its texture rows lie in, cut along their boundaries, with
    // its texture coordinates mapped onto each band's own.
    // The first and the last band take whatever lies beyond the picture's rows, as one texture
    // would.
    const std::vector<SDL_Vertex>& in = buffers_->vertices;
    const size_t count = (indices.empty() ? in.size() : indices.size()) / 3 * 3;
    const auto vertex = [&](size_t i) { return in[indices.empty() ? i : size_t(indices[i])]; };
    auto& polygon = buffers_->polygon;
    auto& scratch = buffers_->scratch;
    auto& out = buffers_->triangles;
    const float height = float(uploaded.height);
    constexpr float kBeyond = std::numeric_limits<float>::infinity();
    for (const Band& band : uploaded.bands) {
        const float top = band.firstRow == 0 ? -kBeyond : float(band.firstRow) / height;
        const float bottom = band.firstRow + band.rows >= uploaded.height
                                 ? kBeyond
                                 : float(band.firstRow + band.rows) / height;
        out.clear();
        for (size_t i = 0; i < count; i += 3) {
            const SDL_Vertex a = vertex(i), b = vertex(i + 1), c = vertex(i + 2);
            const float vMin = std::min({a.tex_coord.y, b.tex_coord.y, c.tex_coord.y});
            const float vMax = std::max({a.tex_coord.y, b.tex_coord.y, c.tex_coord.y});
            if (vMax < top || vMin > bottom) continue;
            polygon.assign({a, b, c});
            if (vMin < top) clipAtRow(polygon, scratch, top, true);
            if (vMax > bottom) clipAtRow(polygon, scratch, bottom, false);
            for (size_t k = 1; k + 1 < polygon.size(); ++k)
                for (const SDL_Vertex& p : {polygon[0], polygon[k], polygon[k + 1]}) out.push_back(p);
        }
        if (out.empty()) continue;
        for (SDL_Vertex& p : out)
            p.tex_coord.y = (p.tex_coord.y * height - float(band.firstRow)) / float(band.rows);
        renderGeometry(band.texture, out, {}, true);
    }
}

void SdlRenderer::setTint(UploadedTexture& uploaded, Color4B tint) {
    if (uploaded.tint == tint) return;
    for (const Band& band : uploaded.bands) {
        SDL_SetTextureColorMod(band.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(band.texture, tint.a);
    }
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
    if (uploaded.bands.size() == 1) {
        SDL_RenderCopyExF(renderer_, uploaded.bands.front().texture, &src, &dst, 0, nullptr,
                          SDL_RendererFlip(flip));
        return true;
    }
    // A picture in bands: each band copies its rows of the source onto its part of the output,
    // the parts' edges on whole pixels, so they meet without a seam.
    const float perRow = dst.h / float(src.h);
    const bool flipped = (flip & SDL_FLIP_VERTICAL) != 0;
    for (const Band& band : uploaded.bands) {
        const int first = std::max(src.y, band.firstRow),
                  end = std::min(src.y + src.h, band.firstRow + band.rows);
        if (first >= end) continue;
        const int above = flipped ? src.y + src.h - end : first - src.y;  // source rows drawn above it
        const float top = std::round(dst.y + float(above) * perRow);
        const float bottom = std::round(dst.y + float(above + end - first) * perRow);
        if (bottom <= top) continue;
        const SDL_Rect part{src.x, first - band.firstRow, src.w, end - first};
        const SDL_FRect onto{dst.x, top, dst.w, bottom - top};
        SDL_RenderCopyExF(renderer_, band.texture, &part, &onto, 0, nullptr, SDL_RendererFlip(flip));
    }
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
