// Run once, before the engine's decoders moved from SDL_image and SDL_ttf to libpng,
// libjpeg-turbo and FreeType, to record what the old decoders made of the fixture pictures,
// of the placeholder pack and of a few labels. Its output is committed beside the tests
// (tests/decode/pictures/, tests/decode/reference-*.txt, tests/widgets/labels/); the tests
// compare the new decoders with it. Not part of the build (SDL_image is no dependency any more):
//   g++ -std=c++20 -O2 tests/decode/record/record_reference.cpp -o /tmp/record
//       $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf libpng libjpeg)   (one line)
//   /tmp/record pictures tests/decode/pictures > tests/decode/reference-pictures.txt
//   /tmp/record pack build/assets > tests/decode/reference-pack.txt
//   /tmp/record labels tests/widgets/labels > tests/widgets/labels/reference.txt
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Hashes byte by byte, XOR first and then multiply, wrapping modulo 2^64, so both the order and
// the number of bytes count. Empty input returns the starting value. Changing either constant
// changes each hash printed here, and the recorded files would no longer match.
uint64_t fnv(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Reads the whole file unchanged. A file that cannot be opened gives an empty vector rather than
// an error, so the failure shows only when decodeSdl refuses the bytes.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// As the engine did: IMG_Load_RW, then the surface converted to RGBA32.
bool decodeSdl(const std::vector<uint8_t>& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    // The memory stream only borrows the bytes, so they must outlive this call. The final 1 lets
    // IMG_Load_RW close the stream, also when decoding fails.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!s) return false;
    // The conversion yields a separate surface, so the loaded one can go before the result is
    // checked. RGBA32 means R, G, B, A in memory order on either endianness, which keeps the
    // hashes independent of the machine.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    w = c->w;
    h = c->h;
    rgba.resize(size_t(w) * size_t(h) * 4);
    // Copied row by row because pitch may be larger than w * 4; padding bytes would otherwise
    // shift the pixels and get into the hash.
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + size_t(y) * size_t(w) * 4, static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                    size_t(w) * 4);
    SDL_FreeSurface(c);
    return true;
}

// --- fixture pictures ----------------------------------------------------------------------

// A picture with gradients, a hard edge and some noise in every channel.
uint8_t sample(int x, int y, int channel, int w, int h) {
    // Noise computed from the coordinates alone, in wrapping unsigned arithmetic, so each run
    // draws the same picture.
    const uint32_t noise =
        (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(channel) * 83492791u) >> 7;
    switch (channel) {
        case 0:
            // Runs from 0 at the left edge to 255 at the right: with w = 37, x = 18 gives 18 * 255
            // / 36 = 127. The max() avoids dividing by zero for a picture one pixel wide.
            return uint8_t(x * 255 / std::max(1, w - 1));
        case 1:
            return uint8_t(y * 255 / std::max(1, h - 1));
        case 2:
            // Cells 5 pixels wide and 3 high alternate between a flat 230 and noise from 0 to 63.
            return uint8_t(((x / 5 + y / 3) % 2) ? 230 : (noise & 0x3F));
        default:
            // Three vertical bands, so that alpha is opaque, varying and zero in one picture. With
            // w = 37, x from 0 to 11 gives 255, 12 to 23 gives the ramp, and 24 on gives 0. The
            // ramp wraps at 256: x = 23, y = 22 gives 405, stored as 149.
            return uint8_t(x < w / 3 ? 255 : (x < 2 * w / 3 ? (x + y) * 9 : 0));
    }
}

// One PNG variant to write. With trns set, a palette picture gets an alpha value per palette
// entry, and another colour type gets a single transparent colour.
struct PngKind {
    const char* name;
    int colorType;
    int depth;
    bool interlaced;
    bool trns;
};

// Builds the complete picture in memory in the sample layout PNG expects, then hands libpng all
// rows at once. The header, palette and transparency must be set before png_write_info, which
// writes them out.
void writePng(const fs::path& path, const PngKind& kind, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, kind.depth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Below 8 bits this is the number of values a pixel can hold, 16 at depth 4 and 2 at depth 1.
    // An 8-bit palette has 200 entries, and the indices below are taken modulo that, so none
    // points past the palette.
    const int entries = kind.depth < 8 ? (1 << kind.depth) : 200;
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<size_t>(entries));
        // The casts wrap modulo 256, which scatters the colours: entry 24 becomes red 888 - 768 =
        // 120, green -9 + 256 = 247, blue 576 - 512 = 64.
        for (int i = 0; i < entries; ++i)
            palette[size_t(i)] = {uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * i)};
        png_set_PLTE(png, info, palette.data(), entries);
        if (kind.trns) {
            std::vector<uint8_t> alpha(static_cast<size_t>(entries));
            for (int i = 0; i < entries; ++i)
                alpha[size_t(i)] = uint8_t(i % 3 == 0 ? 0 : (i % 3 == 1 ? 128 : 255));
            png_set_tRNS(png, info, alpha.data(), entries, nullptr);
        }
    } else if (kind.trns) {
        // Red and green may stay 0, because sample() returns 0 for both at the top-left pixel.
        // Blue is 62 there.
        png_color_16 key{};
        key.blue = sample(0, 0, 2, w, h);  // the top-left pixel's colour is the transparent one
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const int channels = kind.colorType == PNG_COLOR_TYPE_RGB_ALPHA    ? 4
                         : kind.colorType == PNG_COLOR_TYPE_RGB        ? 3
                         : kind.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
    const int bytesPer = kind.depth == 16 ? 2 : 1;
    // Sized for two bytes per sample at any depth, so narrower kinds leave the tail unused; libpng
    // takes from each row only what the header calls for.
    std::vector<std::vector<uint8_t>> rows(size_t(h),
                                           std::vector<uint8_t>(size_t(w) * size_t(channels) * 2 + 8));
    for (int y = 0; y < h; ++y) {
        auto& row = rows[size_t(y)];
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x) {
            if (kind.depth < 8) {
                const int v = (x + y) % entries;
                const int perByte = 8 / kind.depth;
                // Packs pixels from the high bits down, as PNG does. At depth 4, x = 2 goes to
                // byte 1 shifted by 4, and x = 3 to the same byte shifted by 0. The OR relies on
                // the row starting out as zeros.
                row[size_t(x / perByte)] |= uint8_t(v << (8 - kind.depth * (x % perByte + 1)));
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                int v;
                // Palette pictures store an index, not a colour. Grey is the mean of the red and
                // blue samples, so it has both gradient and noise, and the second channel of grey
                // with alpha takes the alpha sample.
                if (kind.colorType == PNG_COLOR_TYPE_PALETTE)
                    v = (x * 7 + y * 3) % entries;
                else if (channels <= 2)
                    v = c == 0 ? (sample(x, y, 0, w, h) + sample(x, y, 2, w, h)) / 2 : sample(x, y, 3, w, h);
                else
                    v = sample(x, y, c, w, h);
                if (bytesPer == 2) {
                    const int wide = v * 257 + ((x * 13 + y * 7 + c) % 251);  // low byte varies too
                    // The high byte comes first, as PNG requires. The factor 257 maps 255 to
                    // 65535, so the added term can pass 16 bits: 65545 would give a high byte of 0
                    // without the clamp. The low byte is not clamped and is 9 in that case.
                    row[size_t((x * channels + c) * 2)] = uint8_t(std::min(wide, 65535) >> 8);
                    row[size_t((x * channels + c) * 2 + 1)] = uint8_t(wide);
                } else {
                    row[size_t(x * channels + c)] = uint8_t(v);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    // png_write_image makes the Adam7 passes itself, so interlaced and plain kinds share the same
    // rows.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Writes sample() pictures through libjpeg at quality 85. Here full means no chroma subsampling,
// and grey writes only channel 0.
void writeJpeg(const fs::path& path, int w, int h, bool progressive, bool grey, bool full) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space set first, and resets the compression parameters. Quality, sampling
    // factors and progression must therefore follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    // By default libjpeg samples luma at 2 x 2 against chroma's 1 x 1. Lowering luma to 1 x 1
    // stores all components at full resolution.
    if (full) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and gives the row to
    // draw.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < cinfo.input_components; ++c)
                row[size_t(x * cinfo.input_components + c)] = sample(x, y, c, w, h);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

void writeRaw(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int pictures(const fs::path& dir) {
    fs::create_directories(dir);
    const PngKind pngs[] = {
        {"rgba8.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"rgb8.png", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"rgb8-key.png", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"palette8.png", PNG_COLOR_TYPE_PALETTE, 8, false, false},
        {"palette8-alpha.png", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette4.png", PNG_COLOR_TYPE_PALETTE, 4, false, false},
        {"grey8.png", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey1.png", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey-alpha8.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey16.png", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"rgb16.png", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"rgba16.png", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"rgba8-interlaced.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"palette8-interlaced.png", PNG_COLOR_TYPE_PALETTE, 8, true, true},
    };
    // 37 x 23 is no multiple of 8, so rows below 8 bits end in a partly filled byte: 37 one-bit
    // pixels take 5 bytes with 3 bits spare.
    for (const auto& kind : pngs) writePng(dir / kind.name, kind, 37, 23);
    writeJpeg(dir / "baseline.jpg", 37, 23, false, false, false);
    writeJpeg(dir / "baseline-444.jpg", 40, 24, false, false, true);
    writeJpeg(dir / "progressive.jpg", 37, 23, true, false, false);
    writeJpeg(dir / "grey.jpg", 37, 23, false, true, false);
    std::vector<fs::path> files;
    // Takes in whatever .png and .jpg files the folder holds, including any left from earlier
    // runs.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png" || e.path().extension() == ".jpg") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the listing the same between runs.
    std::sort(files.begin(), files.end());
    std::printf("# name width height fnv1a-64-of-RGBA (SDL_image 2.6, converted to RGBA32)\n");
    for (const auto& path : files) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        if (!decodeSdl(readFile(path), w, h, rgba))
            return std::fprintf(stderr, "%s: %s\n", path.c_str(), IMG_GetError()), 1;
        std::printf("%s %d %d %016llx\n", path.filename().c_str(), w, h,
                    (unsigned long long)fnv(rgba.data(), rgba.size()));
        // JPEG output may differ by the IDCT's rounding: the pixels themselves are kept for them.
        if (path.extension() == ".jpg") writeRaw(path.string() + ".rgba", rgba);
    }
    return 0;
}

// Lists an existing folder with its subfolders and writes no files into it. Hashing the file as
// well as its pixels separates a changed picture from a changed decoding.
int pack(const fs::path& dir) {
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".png" || e.path().extension() == ".jpg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::printf(
        "# name fnv1a-64-of-file width height fnv1a-64-of-RGBA (SDL_image 2.6, converted to RGBA32)\n");
    for (const auto& path : files) {
        const auto bytes = readFile(path);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        if (!decodeSdl(bytes, w, h, rgba))
            return std::fprintf(stderr, "%s: %s\n", path.c_str(), IMG_GetError()), 1;
        std::printf("%s %016llx %d %d %016llx\n", fs::relative(path, dir).c_str(),
                    (unsigned long long)fnv(bytes.data(), bytes.size()), w, h,
                    (unsigned long long)fnv(rgba.data(), rgba.size()));
    }
    return 0;
}

// As Label rendered: the font opened at the rounded point size, the text rendered white,
// wrapped only at '\n', converted to RGBA32. The alpha channel is kept.
int labels(const fs::path& dir) {
    fs::create_directories(dir);
    TTF_Init();
    struct Case {
        const char* font;
        const char* text;
        int points;
    };
    const Case cases[] = {
        {"DejaVuSans.ttf", "[ 5s ]", 45},
        {"DejaVuSans.ttf", "Hello, Moon festival!", 24},
        {"DejaVuSans-Bold.ttf", "Score: 120", 32},
        {"DejaVuSans.ttf", "two\nlines here", 20},
        {"DejaVuSans.ttf", "a\n\nb", 18},
        {"DejaVuSans.ttf", "gjpqy AVATAR Wo", 13},
        {"DejaVuSans-Bold.ttf", "x ", 60},
        {"DejaVuSans.ttf", "Mondfest \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x80\x94 \xe2\x82\xac", 30},
    };
    std::printf(
        "# font points width height file text (SDL_ttf 2.20, TTF_RenderUTF8_Blended_Wrapped, wrap 0)\n");
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + c.font;
        TTF_Font* font = TTF_OpenFont(path.c_str(), c.points);
        SDL_Surface* r = TTF_RenderUTF8_Blended_Wrapped(font, c.text, SDL_Color{255, 255, 255, 255}, 0);
        SDL_Surface* s = SDL_ConvertSurfaceFormat(r, SDL_PIXELFORMAT_RGBA32, 0);
        // Only alpha is stored, one byte per pixel without padding, since the colour is expected
        // to be white throughout.
        std::vector<uint8_t> alpha(size_t(s->w) * size_t(s->h));
        bool white = true;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                alpha[size_t(y * s->w + x)] = p[3];
                // Fully transparent pixels are skipped, as their colour cannot show.
                if (p[3] && (p[0] != 255 || p[1] != 255 || p[2] != 255)) white = false;
            }
        const std::string file = "label" + std::to_string(++n) + ".alpha";
        writeRaw(dir / file, alpha);
        std::string text = c.text;
        // A line break in the text would split the record. The text also comes last because it may
        // contain spaces.
        std::replace(text.begin(), text.end(), '\n', '|');
        std::printf("%s %d %d %d %s %s\n", c.font, c.points, s->w, s->h, file.c_str(), text.c_str());
        // Only a warning: the alpha file is written already and the exit status stays 0.
        if (!white) std::fprintf(stderr, "label %d: not white\n", n);
        SDL_FreeSurface(s);
        SDL_FreeSurface(r);
        TTF_CloseFont(font);
    }
    return 0;
}

}  // namespace

// Exit status 2 means a wrong call, including an unknown mode, which prints nothing; 1 means a
// picture did not decode.
int main(int argc, char** argv) {
    if (argc != 3) return std::fprintf(stderr, "usage: record pictures|pack|labels DIR\n"), 2;
    const std::string what = argv[1];
    if (what == "pictures") return pictures(argv[2]);
    if (what == "pack") return pack(argv[2]);
    if (what == "labels") return labels(argv[2]);
    return 2;
}
