/*
 * Encodes an RGBA image to PNG in memory with libpng and can save the result to disk. encodePng
 * checks the image and owns the libpng structures, run makes the writing calls, and the callbacks
 * collect output or jump back into run on an error.
 */
#include "engine/resources/PngWriter.hpp"

#include <png.h>

#include <csetjmp>
#include <memory>

#include "engine/resources/FileUtils.hpp"

namespace eng {

namespace {

struct PngWrite {
    const Image* image = nullptr;
    std::vector<uint8_t> bytes;
    // Held here rather than in run, so a longjmp skips no vector destructor; encodePng frees it.
    std::vector<png_const_bytep> rows;
};

void appendBytes(png_structp png, png_bytep data, size_t count) {
    auto* w = static_cast<PngWrite*>(png_get_io_ptr(png));
    w->bytes.insert(w->bytes.end(), data, data + count);
}

void flushNothing(png_structp) {}

// libpng requires that its error handler does not return; the jump lands at the setjmp in run,
// which then answers false.
void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The libpng calls, in a frame holding no object with a destructor: libpng leaves by longjmp.
bool run(png_structp png, png_infop info, PngWrite& w) {
    if (setjmp(png_jmpbuf(png))) return false;
    const Image& image = *w.image;
    png_set_write_fn(png, &w, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    w.rows.resize(size_t(image.height));
    // Rows point into the image's own pixels, uncopied: at width 10, row 2 starts at byte 80.
    for (int y = 0; y < image.height; ++y)
        w.rows[size_t(y)] = image.rgba.data() + size_t(y) * size_t(image.width) * 4;
    png_write_image(png, const_cast<png_bytepp>(w.rows.data()));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return {};
    auto w = std::make_unique<PngWrite>();
    w->image = &image;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && run(png, info, *w);
    // Reached on success and failure alike; libpng ignores a null png.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return ok ? std::move(w->bytes) : std::vector<uint8_t>{};
}

bool saveImagePng(const Image& image, const std::string& fullPath) {
    // Empty bytes mean encoding failed, so nothing is written.
    const std::vector<uint8_t> png = encodePng(image);
    return !png.empty() && FileUtils::writeFileAtomically(fullPath, png.data(), png.size());
}

}  // namespace eng
