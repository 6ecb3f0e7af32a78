#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/EngineKey.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/resources/PixelBuffer.hpp"

namespace eng {

// Decoded RGBA pixels, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    PixelBuffer rgba;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Pictures wider or taller than this are refused (before decoding, from the header).
inline constexpr int kMaxImageSide = 8192;
// The most pixels an asset may have: 4096 x 4096, twice what the largest atlas holds
// (4096 x 1774). A picture from outside states its own, smaller bound.
inline constexpr uint64_t kMaxAssetPixels = uint64_t(4096) * 4096;

// Decodes a PNG or a JPEG from bytes or a file; empty on failure, with `error` saying why when
// given. The format is recognised by the signature bytes, never by a file name; anything else
// (SVG, GIF, BMP, WebP, ...) is refused before any decoder runs. A truncated or damaged file
// fails whole: no picture is ever partly decoded. Needs no display, and threads may decode
// side by side.
Image decodeImage(const std::vector<uint8_t>& bytes);
Image decodeImage(const std::vector<uint8_t>& bytes, std::string* error);
// The same with a bound of `maxPixels` (width x height) in place of kMaxAssetPixels, read from
// the header before anything is decoded. For pictures from outside, which can be small in
// bytes and huge once decoded.
Image decodeImage(const std::vector<uint8_t>& bytes, std::string* error, uint64_t maxPixels);
Image loadImageFile(const std::string& fullPath);
// What decodeImage would refuse the bytes for before decoding a pixel (the format from the
// signature, the size from the header, with the bound of `maxPixels`), or empty when the header
// allows the picture: a cheap check of a picture from outside before it is decoded elsewhere.
std::string checkImageHeader(const std::vector<uint8_t>& bytes, uint64_t maxPixels);
// Called after every run of a decoder, on the thread that ran it, with the file's bytes: lets a
// test count how often one picture is decoded. Null (the default) for none.
using DecodeObserver = void (*)(const std::vector<uint8_t>& bytes);
void setDecodeObserver(DecodeObserver observer);
// Writing pictures (screenshots) is the hosts' business: engine/png, `engine_png`.

// A picture plus the renderer's copy of it. A picture read from a file (its source, set by the
// texture cache) keeps its pixels only until the renderer has made its copy: then they are let
// go, so each picture is resident once, and read from the file again whenever a renderer needs
// them once more (a re-created graphics context, another renderer). A renderer that copies a
// big picture in strips of rows has the rows it copied given back as it goes (uploadedRows), so
// the picture and its copy are never both whole in memory. A picture made in memory (a label's
// glyphs) has nothing to read again and keeps its pixels.
class Texture : public Ref {
  public:
    // Null when the image is empty or its pixel buffer does not match its size.
    static Ptr<Texture> create(Image image, std::string key);
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    // The pixels; read from the source file again (and decoded on this thread) when they were
    // let go after an upload. Empty when that read fails (one log line; tried again after the
    // next context loss).
    const Image& image() const;
    // Whether the pixels are in memory now, whole (not let go after an upload, not partly given
    // back during one).
    bool hasPixels() const { return !image_.empty() && givenBack_ == 0; }
    const std::string& key() const { return key_; }
    // The file the pixels come from (full path through the engine's files), empty for a
    // texture made in memory.
    const std::string& source() const { return source_; }
    // New pixels (ignored when invalid); resets rendererGeneration so the renderer uploads again.
    void replaceImage(Image image);

    // The generation the renderer's copy was made in; a copy whose generation differs from
    // TextureCache::generation() (which is never 0) is stale and uploaded again.
    unsigned rendererGeneration() const { return rendererGeneration_; }
    ~Texture() override;

    // The renderer's own: its handle to the uploaded copy and the function that frees it
    // (when the texture goes, or a new handle replaces it).
    void* rendererHandle(EngineKey) const { return rendererHandle_; }
    const std::function<void(void*)>& handleRelease(EngineKey) const { return releaseHandle_; }
    void setRendererHandle(void* handle, std::function<void(void*)> release, EngineKey);
    void dropRendererHandle(EngineKey);
    void setRendererGeneration(unsigned generation, EngineKey) { rendererGeneration_ = generation; }
    // The renderer has its copy: a texture with a source lets its pixels go.
    void uploaded(EngineKey);
    // The renderer has copied the first `rows` rows: a texture with a source gives the memory of
    // those rows back (whole pages only), and image() reads the file again if asked for the
    // pixels before uploaded().
    void uploadedRows(int rows, EngineKey);
    // The pixels as they are during an upload in strips, without reading the file again: the rows
    // not copied yet are intact (those before them may read as zero). Empty when let go.
    const Image& pixelsDuringUpload(EngineKey) const { return image_; }
    // The texture cache's: the file the pixels were read from.
    void setSource(std::string fullPath, EngineKey) { source_ = std::move(fullPath); }

  private:
    Texture(Image image, std::string key)
        : width_(image.width), height_(image.height), image_(std::move(image)), key_(std::move(key)) {}
    void releaseRendererHandle();

    int width_ = 0, height_ = 0;
    mutable Image image_;            // read again from source_ on demand once let go
    mutable size_t givenBack_ = 0;   // bytes at the start of image_ given back during an upload
    mutable unsigned failedIn_ = 0;  // the texture generation in which that read last failed
    std::string key_;
    std::string source_;
    void* rendererHandle_ = nullptr;
    unsigned rendererGeneration_ = 0;
    std::function<void(void*)> releaseHandle_;
};

}  // namespace eng
