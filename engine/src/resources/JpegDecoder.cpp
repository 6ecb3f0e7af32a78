#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// Rows are read straight into RGBA, which libjpeg-turbo's colour-space extensions allow.
#ifndef JCS_ALPHA_EXTENSIONS
#error "the JPEG decoder needs libjpeg-turbo (JCS_EXT_RGBA); plain libjpeg lacks it"
#endif

#include <csetjmp>
#include <memory>
#include <vector>

#include "resources/ImageCodecs.hpp"

namespace eng::codec {

namespace {

// libjpeg's error manager first, so the library's pointer to it is a pointer to this. What
// changes while the library runs lives here, on the heap, for the longjmp out of an error.
struct JpegRead {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    std::string failure;
    Image image;
    std::vector<uint8_t> cmyk;
};

std::string messageOf(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, text);
    return text;
}

void onError(j_common_ptr cinfo) {
    auto* r = reinterpret_cast<JpegRead*>(cinfo->err);
    if (r->failure.empty()) r->failure = messageOf(cinfo);
    std::longjmp(r->jump, 1);
}

// libjpeg reports damaged data as warnings and goes on with made-up pixels (grey for a file
// that ends early): every such warning fails the picture. Only the two that change no pixel
// (an unknown JFIF revision, an unknown Adobe transform code) are let through.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
    auto* r = reinterpret_cast<JpegRead*>(cinfo->err);
    if (r->failure.empty()) r->failure = messageOf(cinfo);
}

struct Decompress {
    jpeg_decompress_struct cinfo{};
    bool created = false;
    ~Decompress() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// The libjpeg calls, in a frame holding no object with a destructor: libjpeg leaves by longjmp.
bool run(jpeg_decompress_struct& cinfo, JpegRead& r, const uint8_t* data, size_t size, uint64_t maxPixels) {
    if (setjmp(r.jump)) return false;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > JDIMENSION(kMaxImageSide) || cinfo.image_height > JDIMENSION(kMaxImageSide) ||
        uint64_t(cinfo.image_width) * cinfo.image_height > maxPixels) {
        r.failure = "picture too large";
        return false;
    }
    // Four-channel JPEGs are CMYK as Adobe writes them (inverted); everything else is read
    // straight into RGBA.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const size_t width = cinfo.output_width, height = cinfo.output_height;
    if (cinfo.output_components != 4) {
        r.failure = "unexpected pixel layout";
        return false;
    }
    r.image.rgba.resize(width * height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = r.image.rgba.data() + size_t(cinfo.output_scanline) * width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    if (cmyk) {
        for (size_t i = 0; i < r.image.rgba.size(); i += 4) {
            uint8_t* p = r.image.rgba.data() + i;
            const unsigned k = p[3];
            p[0] = uint8_t(p[0] * k / 255);
            p[1] = uint8_t(p[1] * k / 255);
            p[2] = uint8_t(p[2] * k / 255);
            p[3] = 255;
        }
    }
    r.image.width = int(width);
    r.image.height = int(height);
    return r.failure.empty();
}

}  // namespace

Image decodeJpeg(const uint8_t* data, size_t size, uint64_t maxPixels, std::string& error) {
    auto r = std::make_unique<JpegRead>();
    Decompress d;
    d.cinfo.err = jpeg_std_error(&r->manager);
    r->manager.error_exit = onError;
    r->manager.emit_message = onMessage;
    if (setjmp(r->jump)) {  // jpeg_create_decompress can fail only for lack of memory
        error = "out of memory";
        return Image{};
    }
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    if (!run(d.cinfo, *r, data, size, maxPixels)) {
        error = r->failure == "picture too large"
                    ? r->failure
                    : "not a readable picture: corrupt JPEG (" + r->failure + ")";
        return Image{};
    }
    return std::move(r->image);
}

}  // namespace eng::codec
