#include "engine/resources/Texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/resources/FileUtils.hpp"

namespace eng {

namespace {

// Converts a decoded surface straight into tightly packed RGBA rows, top row first: one copy,
// whatever the decoder's format and pitch.
Image toRgba(SDL_Surface* decoded) {
    Image out;
    if (decoded->w <= 0 || decoded->h <= 0) return out;
    const size_t row = size_t(decoded->w) * 4;
    out.rgba.resize(row * size_t(decoded->h));
    if (SDL_LockSurface(decoded) != 0) return Image{};
    const int converted =
        SDL_ConvertPixels(decoded->w, decoded->h, decoded->format->format, decoded->pixels, decoded->pitch,
                          SDL_PIXELFORMAT_RGBA32, out.rgba.data(), int(row));
    SDL_UnlockSurface(decoded);
    if (converted != 0) {
        // Palettes and other formats SDL_ConvertPixels does not take go through a surface.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) return Image{};
        const auto* src = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(out.rgba.data() + row * size_t(y), src + size_t(rgba->pitch) * size_t(y), row);
        SDL_FreeSurface(rgba);
    }
    out.width = decoded->w;
    out.height = decoded->h;
    return out;
}

uint32_t be16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t be32(const uint8_t* p) {
    return be16(p) << 16 | be16(p + 2);
}
uint32_t le16(const uint8_t* p) {
    return uint32_t(p[1]) << 8 | p[0];
}
uint32_t le32(const uint8_t* p) {
    return le16(p + 2) << 16 | le16(p);
}

// The size a PNG, JPEG, GIF or BMP header announces, read before anything is decoded (the
// decoder allocates the whole picture up front); nullopt for other formats or no header.
std::optional<std::pair<uint64_t, uint64_t>> announcedSize(const std::vector<uint8_t>& b) {
    const uint8_t* p = b.data();
    const size_t n = b.size();
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 24 && std::memcmp(p, kPng, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0)
        return std::pair{uint64_t(be32(p + 16)), uint64_t(be32(p + 20))};
    if (n >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return std::pair{uint64_t(le16(p + 6)), uint64_t(le16(p + 8))};
    if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
        if (le32(p + 14) == 12) return std::pair{uint64_t(le16(p + 18)), uint64_t(le16(p + 20))};
        const auto h = int32_t(le32(p + 22));
        return std::pair{uint64_t(int32_t(le32(p + 18)) < 0 ? 0 : le32(p + 18)),
                         uint64_t(h < 0 ? -int64_t(h) : int64_t(h))};
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
        // Walk the marker segments up to the frame header (SOF0-SOF15 but DHT, JPG and DAC).
        size_t i = 2;
        while (i + 4 <= n) {
            if (p[i] != 0xFF) return std::nullopt;
            const uint8_t marker = p[i + 1];
            if (marker == 0xFF) {  // fill byte
                ++i;
                continue;
            }
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
            const size_t length = be16(p + i + 2);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                if (i + 9 > n) return std::nullopt;
                return std::pair{uint64_t(be16(p + i + 7)), uint64_t(be16(p + i + 5))};
            }
            i += 2 + length;
        }
    }
    return std::nullopt;
}

}  // namespace

Image decodeImage(const std::vector<uint8_t>& bytes) {
    return decodeImage(bytes, nullptr);
}

Image decodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
    return decodeImage(bytes, error, std::numeric_limits<uint64_t>::max());
}

Image decodeImage(const std::vector<uint8_t>& bytes, std::string* error, uint64_t maxPixels) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return Image{};
    };
    if (bytes.empty()) return fail("empty file");
    if (bytes.size() > size_t(std::numeric_limits<int>::max())) return fail("file too large");
    // A picture from outside (the downloaded ad picture) must not make us allocate gigabytes.
    if (auto size = announcedSize(bytes);
        size && (size->first > kMaxImageSide || size->second > kMaxImageSide ||
                 size->first * size->second > maxPixels))
        return fail("picture too large");
    // PB_DECODE_REPEAT=N (benchmarks only) decodes each picture N times over: real art decodes
    // slower than the placeholder pack, and the benchmarks show what that costs a frame.
    static const int repeat = [] {
        const char* env = std::getenv("PB_DECODE_REPEAT");
        const int n = env ? std::atoi(env) : 1;
        return n >= 1 && n <= 10 ? n : 1;
    }();
    // Pictures are decoded on the loader threads and on the main thread. The decoders share
    // SDL's pixel-format cache, whose own lock our tools cannot see, so one decode runs at a
    // time: the order is then plain to see, and the work still stays off the main thread.
    static std::mutex decoding;
    std::lock_guard lock(decoding);
    for (int extra = 1; extra < repeat; ++extra) {
        if (SDL_RWops* again = SDL_RWFromConstMem(bytes.data(), int(bytes.size())))
            if (SDL_Surface* thrown = IMG_Load_RW(again, 1)) SDL_FreeSurface(thrown);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail("not a readable picture");
    SDL_Surface* decoded = IMG_Load_RW(rw, 1);  // closes rw
    if (!decoded) return fail("not a readable picture");
    Image out = toRgba(decoded);
    SDL_FreeSurface(decoded);
    if (out.empty()) return fail("not a readable picture");
    if (out.width > kMaxImageSide || out.height > kMaxImageSide ||
        uint64_t(out.width) * uint64_t(out.height) > maxPixels)
        return fail("picture too large");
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
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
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
    rendererGeneration_ = 0;
}

void Texture::releaseRendererHandle() {
    if (rendererHandle_ && releaseHandle_) releaseHandle_(rendererHandle_);
    rendererHandle_ = nullptr;
    releaseHandle_ = nullptr;
}

void Texture::setRendererHandle(void* handle, std::function<void(void*)> release, EngineKey) {
    releaseRendererHandle();
    rendererHandle_ = handle;
    releaseHandle_ = std::move(release);
}

void Texture::dropRendererHandle(EngineKey) {
    releaseRendererHandle();
}

Texture::~Texture() {
    releaseRendererHandle();
}

}  // namespace eng
