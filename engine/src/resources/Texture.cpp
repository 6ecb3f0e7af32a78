#include "engine/resources/Texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <limits>

#include "engine/resources/FileUtils.hpp"

namespace eng {

namespace {

// Copies a decoded surface into tightly packed RGBA rows, top row first.
Image toRgba(SDL_Surface* decoded) {
    Image out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return out;
    if (rgba->w > 0 && rgba->h > 0 && SDL_LockSurface(rgba) == 0) {
        const size_t row = size_t(rgba->w) * 4;
        out.width = rgba->w;
        out.height = rgba->h;
        out.rgba.resize(row * size_t(rgba->h));
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y) std::memcpy(out.rgba.data() + row * size_t(y), src + size_t(rgba->pitch) * size_t(y), row);
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace

Image decodeImage(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max())) return {};
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return {};
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);  // closes rw
    if (!decoded) return {};
    Image out = toRgba(decoded);
    SDL_FreeSurface(decoded);
    return out;
}

Image loadImageFile(const std::string& fullPath) {
    FileUtils files;
    files.setAssetRoot("");
    auto bytes = files.readBytes(fullPath);
    return bytes ? decodeImage(*bytes) : Image{};
}

std::vector<uint8_t> encodePng(const Image& image) {
    std::vector<uint8_t> out;
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return out;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return out;
    // A growing memory stream: SDL's own memory streams have a fixed size.
    struct Sink {
        static Sint64 size(SDL_RWops*) { return -1; }
        static Sint64 seek(SDL_RWops*, Sint64, int) { return -1; }
        static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
        static size_t write(SDL_RWops* rw, const void* data, size_t size, size_t num) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
            const auto* p = static_cast<const uint8_t*>(data);
            bytes->insert(bytes->end(), p, p + size * num);
            return num;
        }
        static int close(SDL_RWops* rw) {
            SDL_FreeRW(rw);
            return 0;
        }
    };
    SDL_RWops* rw = SDL_AllocRW();
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = Sink::size;
        rw->seek = Sink::seek;
        rw->read = Sink::read;
        rw->write = Sink::write;
        rw->close = Sink::close;
        rw->hidden.unknown.data1 = &out;
        if (IMG_SavePNG_RW(surface, rw, 1) != 0) out.clear();  // closes rw
    }
    SDL_FreeSurface(surface);
    return out;
}

bool saveImagePng(const Image& image, const std::string& fullPath) {
    std::vector<uint8_t> png = encodePng(image);
    return !png.empty() && FileUtils::writeFileAtomically(fullPath, png.data(), png.size());
}

Ptr<Texture> Texture::create(Image image, std::string key) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return nullptr;
    return Ptr<Texture>(new Texture(std::move(image), std::move(key)));
}

void Texture::replaceImage(Image image) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return;
    image_ = std::move(image);
    // Generation 0 never matches the cache's, so the renderer uploads the new pixels.
    rendererGeneration = 0;
}

Texture::~Texture() {
    if (rendererHandle && releaseHandle) releaseHandle(rendererHandle);
}

}  // namespace eng
