// The picture decoders: every kind of PNG and JPEG decodes to what the previous decoder
// (SDL_image) made of it, recorded in reference-*.txt; the placeholder pack too. The format is
// told by the signature, never by the name; other formats, damaged files and pictures past the
// pixel bound are refused before or by the decoder, never decoded in part; and several threads
// decode at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "engine/resources/PngWriter.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/resources/TextureCache.hpp"
#include "support/EngineFixture.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(PB_DECODE_FIXTURES) + "/";

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

template <class Bytes>
uint64_t fnv(const Bytes& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

uint64_t hex(const std::string& text) {
    return std::strtoull(text.c_str(), nullptr, 16);
}

// The lines of a reference file, comments left out, each split into words.
std::vector<std::vector<std::string>> referenceLines(const std::string& file) {
    std::ifstream in(kFixtures + file);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        lines.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
    }
    return lines;
}

std::vector<uint8_t> fixture(const std::string& name) {
    return readFile(kFixtures + "pictures/" + name);
}

// JPEG decoders may round the inverse DCT differently; PNG is lossless, so its pixels must be
// the same bytes. This is the most a JPEG sample may differ by (measured: 0 with the
// libjpeg-turbo both decoders use on this machine).
constexpr int kJpegTolerance = 2;

TEST(Decode, EveryKindOfPictureDecodesAsThePreviousDecoderDidIt) {
    const auto lines = referenceLines("reference-pictures.txt");
    ASSERT_GE(lines.size(), 18u);
    for (const auto& words : lines) {
        ASSERT_EQ(words.size(), 4u);
        const std::string& name = words[0];
        std::string error;
        const eng::Image image = eng::decodeImage(fixture(name), &error);
        ASSERT_FALSE(image.empty()) << name << ": " << error;
        EXPECT_EQ(image.width, std::stoi(words[1])) << name;
        EXPECT_EQ(image.height, std::stoi(words[2])) << name;
        if (name.ends_with(".png")) {
            EXPECT_EQ(fnv(image.rgba), hex(words[3])) << name << ": not the same pixels";
            continue;
        }
        const std::vector<uint8_t> before = fixture(name + ".rgba");
        ASSERT_EQ(before.size(), image.rgba.size()) << name;
        int worst = 0;
        for (size_t i = 0; i < before.size(); ++i)
            worst = std::max(worst, std::abs(int(before[i]) - int(image.rgba[i])));
        EXPECT_LE(worst, kJpegTolerance) << name;
    }
}

// The pack of this build, picture by picture, against the hashes recorded with the previous
// decoder. A picture the generator has changed since (its file hash differs) cannot be
// compared and is counted apart; most must still be the recorded files.
TEST(Decode, ThePlaceholderPackDecodesToThePixelsItDecodedToBefore) {
    const auto lines = referenceLines("reference-pack.txt");
    ASSERT_GE(lines.size(), 80u);
    int compared = 0, changed = 0, jpegs = 0;
    for (const auto& words : lines) {
        ASSERT_EQ(words.size(), 5u);
        const std::vector<uint8_t> bytes = readFile(pbtest::assetDir() + "/" + words[0]);
        if (bytes.empty() || fnv(bytes) != hex(words[1])) {
            ++changed;
            continue;
        }
        std::string error;
        const eng::Image image = eng::decodeImage(bytes, &error);
        ASSERT_FALSE(image.empty()) << words[0] << ": " << error;
        EXPECT_EQ(image.width, std::stoi(words[2])) << words[0];
        EXPECT_EQ(image.height, std::stoi(words[3])) << words[0];
        EXPECT_EQ(fnv(image.rgba), hex(words[4])) << words[0] << ": not the same pixels";
        ++compared;
        jpegs += words[0].ends_with(".jpg");
    }
    EXPECT_GE(compared, int(lines.size()) / 2)
        << changed << " pictures of the pack changed since the reference";
    EXPECT_GT(jpegs, 0) << "JPEGs are compared too";
}

// The format comes from the first bytes: a JPEG named .png and a PNG named .jpg load as what
// they are.
TEST(Decode, TheSignatureDecidesTheFormatNotTheName) {
    pbtest::TempDir dir;
    for (const auto& [file, as] :
         {std::pair{"baseline.jpg", "photo.png"}, std::pair{"rgba8.png", "picture.jpg"}}) {
        const std::vector<uint8_t> bytes = fixture(file);
        std::ofstream(dir.path() + as, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_EQ(eng::loadImageFile(dir.path() + as).rgba, eng::decodeImage(bytes).rgba) << as;
        EXPECT_EQ(eng::loadImageFile(dir.path() + as).width, 37) << as;
    }
}

// The PNG chunk checksum (CRC-32), so a test can damage what a chunk holds and still write a
// chunk whose checksum is right.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The PNG with the data of its (one) IDAT chunk cut to `share`, every checksum right: the file
// is well formed, only the image data ends early.
std::vector<uint8_t> shortImageData(std::vector<uint8_t> b, double share) {
    size_t at = 8;
    while (at + 12 <= b.size() && std::memcmp(b.data() + at + 4, "IDAT", 4) != 0)
        at += 12 + (size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3]);
    const size_t length = size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3];
    const size_t kept = size_t(double(length) * share);
    std::vector<uint8_t> out(b.begin(), b.begin() + long(at));
    const uint8_t header[4] = {uint8_t(kept >> 24), uint8_t(kept >> 16), uint8_t(kept >> 8), uint8_t(kept)};
    out.insert(out.end(), header, header + 4);
    out.insert(out.end(), b.begin() + long(at + 4), b.begin() + long(at + 8 + kept));
    const uint32_t crc = crc32(out.data() + at + 4, kept + 4);
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(crc >> (8 * i)));
    out.insert(out.end(), b.begin() + long(at + 12 + length), b.end());
    return out;
}

// Cut anywhere, or with one byte changed, a file fails whole: no partial picture.
TEST(Decode, ATruncatedOrDamagedFileIsAFailedDecode) {
    struct Case {
        const char* file;
        std::string what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    auto cut = [](double share) {
        return [share](std::vector<uint8_t>& b) { b.resize(size_t(double(b.size()) * share)); };
    };
    auto dropTail = [](size_t n) { return [n](std::vector<uint8_t>& b) { b.resize(b.size() - n); }; };
    auto flip = [](double share) {
        return [share](std::vector<uint8_t>& b) { b[size_t(double(b.size()) * share)] ^= 0x5A; };
    };
    const std::vector<Case> cases = {
        {"rgba8.png", "cut at a tenth", cut(0.1)},
        {"rgba8.png", "cut in half", cut(0.5)},
        {"rgba8.png", "without its end chunk", dropTail(12)},
        {"rgba8.png", "without the last byte", dropTail(1)},
        {"rgba8-interlaced.png", "interlaced, cut in half", cut(0.5)},
        {"palette8.png", "palette, cut in half", cut(0.5)},
        {"rgba8.png", "a byte of the image data changed", flip(0.5)},
        {"rgba8.png", "image data cut short in intact chunks",
         [](std::vector<uint8_t>& b) { b = shortImageData(b, 0.6); }},
        {"rgba8-interlaced.png", "interlaced, image data cut short in intact chunks",
         [](std::vector<uint8_t>& b) { b = shortImageData(b, 0.6); }},
        {"grey16.png", "a byte of the header changed", [](std::vector<uint8_t>& b) { b[24] ^= 1; }},
        {"baseline.jpg", "cut at a tenth", cut(0.1)},
        {"baseline.jpg", "cut in half", cut(0.5)},
        {"baseline.jpg", "without its end marker", dropTail(2)},
        {"progressive.jpg", "progressive, cut in half", cut(0.5)},
        {"baseline.jpg", "cut in half, then a proper end marker",
         [](std::vector<uint8_t>& b) {
             b.resize(b.size() * 3 / 4);
             b.push_back(0xFF);
             b.push_back(0xD9);
         }},
        {"progressive.jpg", "progressive, without its last scan's end", dropTail(40)},
        {"baseline.jpg", "an end marker in the middle of the scan",
         [](std::vector<uint8_t>& b) {
             size_t scan = 2;
             while (scan + 4 < b.size() && !(b[scan] == 0xFF && b[scan + 1] == 0xDA))
                 scan += 2 + (b[scan + 2] << 8 | b[scan + 3]);
             const size_t middle = (scan + b.size()) / 2;
             b[middle] = 0xFF;
             b[middle + 1] = 0xD9;
         }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = fixture(c.file);
        c.damage(bytes);
        std::string error;
        EXPECT_TRUE(eng::decodeImage(bytes, &error).empty()) << c.file << " " << c.what;
        EXPECT_TRUE(error.starts_with("not a readable picture")) << c.file << " " << c.what << ": " << error;
    }
}

// A header that announces a picture past the bound is refused from the header (the patched
// headers would not decode at all, so the message shows which check refused them). Assets
// may have 4096 x 4096 pixels, twice the largest atlas.
TEST(Decode, ThePixelBoundIsReadFromTheHeaderOfBothFormats) {
    auto png = [](uint32_t w, uint32_t h) {
        std::vector<uint8_t> b = fixture("rgba8.png");
        for (int i = 0; i < 4; ++i) {
            b[size_t(16 + i)] = uint8_t(w >> (24 - 8 * i));
            b[size_t(20 + i)] = uint8_t(h >> (24 - 8 * i));
        }
        return b;
    };
    auto jpeg = [](uint16_t w, uint16_t h) {
        std::vector<uint8_t> b = fixture("baseline.jpg");
        for (size_t i = 2; i + 9 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                b[i + 5] = uint8_t(h >> 8), b[i + 6] = uint8_t(h);
                b[i + 7] = uint8_t(w >> 8), b[i + 8] = uint8_t(w);
                break;
            }
        return b;
    };
    EXPECT_EQ(eng::kMaxAssetPixels, 4096u * 4096u);
    std::string error;
    for (const auto& [what, bytes] :
         {std::pair{"PNG 4097 x 4096", png(4097, 4096)}, std::pair{"PNG 8192 x 2049", png(8192, 2049)},
          std::pair{"JPEG 4096 x 4097", jpeg(4096, 4097)},
          std::pair{"JPEG 60000 x 60000", jpeg(60000, 60000)}}) {
        EXPECT_TRUE(eng::decodeImage(bytes, &error).empty()) << what;
        EXPECT_EQ(error, "picture too large") << what;
    }
    // Within the bound the header passes, and the decoder then finds the patched file damaged.
    EXPECT_TRUE(eng::decodeImage(png(4096, 4096), &error).empty());
    EXPECT_TRUE(error.starts_with("not a readable picture: corrupt PNG")) << error;
    // A bound of the caller's own, for a picture from outside.
    EXPECT_FALSE(eng::decodeImage(fixture("baseline.jpg"), &error, 37 * 23).empty());
    EXPECT_TRUE(eng::decodeImage(fixture("baseline.jpg"), &error, 37 * 23 - 1).empty());
    EXPECT_EQ(error, "picture too large");
    // A real picture as large as an asset may be decodes.
    EXPECT_EQ(eng::decodeImage(eng::encodePng(eng::Image{4096, 4096, eng::PixelBuffer(4096u * 4096u * 4, 7)}))
                  .height,
              4096);
}

// Formats other decoders read, each as a file small in bytes and huge once decoded, named as
// if it were a PNG: refused before any decoder runs, with one log line that names what it is.
class HostilePictures : public pbtest::EngineTest {};

TEST_F(HostilePictures, EveryOtherFormatIsRefusedBeforeDecodingWithOneLogLine) {
    auto bytes = [](std::string s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<uint8_t> tga(18, 0);  // uncompressed true colour, 60000 x 60000
    tga[2] = 2, tga[12] = 0x60, tga[13] = 0xEA, tga[14] = 0x60, tga[15] = 0xEA, tga[16] = 32;
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {bytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60000\" height=\"60000\"><rect "
               "width=\"100%\" height=\"100%\"/></svg>"),
         "(SVG or XML)"},
        {bytes("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg width=\"60000\" height=\"60000\"/>"),
         "(SVG or XML)"},
        {bytes(std::string("qoif\x00\x00\x3E\x80\x00\x00\x3E\x80\x04\x00", 14) + std::string(8, '\0')),
         "(QOI)"},
        {bytes("P6\n30000 30000\n255\n"), "(PPM)"},
        {bytes("P5 30000 30000 255 "), "(PGM)"},
        {tga, "neither PNG nor JPEG"},
        {bytes(std::string("II*\x00\x08\x00\x00\x00", 8)), "(TIFF)"},
        {bytes(std::string("MM\x00*\x00\x00\x00\x08", 8)), "(TIFF)"},
        {bytes(std::string(
             "RIFF\x24\x00\x00\x00WEBPVP8X\x0A\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\x00\xFF\xFF\x00", 30)),
         "(WebP)"},
        {bytes(std::string("GIF89a\x10\x00\x10\x00\x00\x00\x00", 13)), "(GIF)"},
        {bytes(
             std::string("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00"
                         "\x02\x00\x00\x00\x01\x00\x20\x00",
                         30) +
             std::string(40, '\0')),
         "(BMP)"},
    };
    auto& textures = engine().textures();
    int n = 0;
    for (const auto& [file, kind] : cases) {
        const std::string name = "hostile" + std::to_string(++n) + ".png";
        std::ofstream(writable_.path() + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        std::string error;
        EXPECT_TRUE(eng::decodeImage(file, &error).empty()) << kind;
        EXPECT_TRUE(error.starts_with("not a readable picture: neither PNG nor JPEG")) << error;
        EXPECT_NE(error.find(kind), std::string::npos) << error;
        const size_t before = logLines().size();
        EXPECT_FALSE(textures.addImage(writable_.path() + name)) << kind;
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), before + 1) << kind;
        EXPECT_EQ(lines.back(),
                  "TextureCache: cannot load picture \"" + writable_.path() + name + "\": " + error);
    }
}

// Several threads decode at once (the texture cache's loader threads and the main thread do),
// each getting what one thread alone gets. Run under ThreadSanitizer in CI.
TEST(Decode, ThreadsDecodeSideBySide) {
    const std::vector<std::string> names = {
        "rgba8.png",    "palette8-interlaced.png", "rgb16.png", "grey1.png",
        "baseline.jpg", "progressive.jpg",         "grey.jpg",  "baseline-444.jpg"};
    std::map<std::string, uint64_t> alone;
    for (const auto& n : names) alone[n] = fnv(eng::decodeImage(fixture(n)).rgba);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (const auto& n : names) {
                    const auto& name = names[(size_t(round + t) + size_t(&n - names.data())) % names.size()];
                    if (fnv(eng::decodeImage(fixture(name)).rgba) != alone[name]) ++mismatches[size_t(t)];
                }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
