#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include "resources/ImageCodecs.hpp"

namespace eng::codec {

namespace {

// What libpng's callbacks reach through its io pointer. Everything that changes while libpng
// runs lives here, on the heap, so a longjmp out of an error leaves nothing half-known.
struct PngRead {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::string failure;  // set by an error, or by a warning that means the data is damaged
    Image image;
    std::vector<png_bytep> rows;
};

void readBytes(png_structp png, png_bytep out, size_t count) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (count > r->size - r->pos) png_error(png, "the file ends early");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    if (r->failure.empty()) r->failure = message;
    png_longjmp(png, 1);
}

// Most warnings are about ancillary details (a colour profile, a text chunk) and change no
// pixel. The ones about the image data mean pixels were made up or dropped: those fail.
void onWarning(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    if (r->failure.empty() && (std::strstr(message, "image data") ||
                               std::strstr(message, "compressed data") || std::strstr(message, "CRC")))
        r->failure = message;
}

struct PngStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The libpng calls, in a frame holding no object with a destructor: libpng leaves by longjmp.
bool run(png_structp png, png_infop info, PngRead& r, uint64_t maxPixels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &r, readBytes);
    // A damaged chunk anywhere, critical or not, fails the picture.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC already covers the compressed data: zlib's own sum over the inflated
    // bytes is a second pass that finds nothing more.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (uint64_t(width) * uint64_t(height) > maxPixels) {
        r.failure = "picture too large";
        return false;
    }
    // Every kind becomes 8-bit RGBA: 16-bit samples keep their high byte, palettes and grey
    // are expanded, a transparency chunk becomes alpha, opaque kinds get alpha 255.
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t row = size_t(width) * 4;
    if (png_get_rowbytes(png, info) != row) {
        r.failure = "unexpected pixel layout";
        return false;
    }
    r.image.rgba.resize(row * height);
    r.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) r.rows[y] = r.image.rgba.data() + row * y;
    png_read_image(png, r.rows.data());
    // The rest of the file too: its checksums and its end are part of a whole picture.
    png_read_end(png, nullptr);
    r.image.width = int(width);
    r.image.height = int(height);
    return r.failure.empty();
}

}  // namespace

Image decodePng(const uint8_t* data, size_t size, uint64_t maxPixels, std::string& error) {
    auto r = std::make_unique<PngRead>();
    r->data = data;
    r->size = size;
    PngStructs s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r.get(), onError, onWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) {
        error = "out of memory";
        return Image{};
    }
    if (!run(s.png, s.info, *r, maxPixels)) {
        error = r->failure == "picture too large"
                    ? r->failure
                    : "not a readable picture: corrupt PNG (" + r->failure + ")";
        return Image{};
    }
    return std::move(r->image);
}

}  // namespace eng::codec
