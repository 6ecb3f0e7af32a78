// decodeImage: which format a file holds, read from its first bytes (never from its name), and
// the size its header announces, both settled before a decoder sees a byte of it.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "engine/resources/Texture.hpp"
#include "resources/ImageCodecs.hpp"

namespace eng {

namespace {

enum class Format { Png, Jpeg, Other };

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool startsWith(const std::vector<uint8_t>& b, const char* text, size_t at = 0) {
    const size_t n = std::strlen(text);
    return b.size() >= at + n && std::memcmp(b.data() + at, text, n) == 0;
}

Format formatOf(const std::vector<uint8_t>& b) {
    if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) return Format::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
    return Format::Other;
}

// What a refused file most likely is, for the log line: the formats other decoders accept and a
// picture from outside might be sent as. Only for the message; nothing is decoded.
std::string notAPicture(const std::vector<uint8_t>& b) {
    const char* kind = nullptr;
    size_t text = 0;  // an XML or SVG document may start with a byte-order mark and blanks
    if (startsWith(b, "\xEF\xBB\xBF")) text = 3;
    while (text < b.size() && text < 256 &&
           (b[text] == ' ' || b[text] == '\t' || b[text] == '\r' || b[text] == '\n'))
        ++text;
    if (startsWith(b, "<svg", text) || startsWith(b, "<?xml", text) || startsWith(b, "<!DOCTYPE svg", text))
        kind = "SVG or XML";
    else if (startsWith(b, "qoif"))
        kind = "QOI";
    else if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a"))
        kind = "GIF";
    else if (startsWith(b, "BM"))
        kind = "BMP";
    else if (startsWith(b, "II*") || startsWith(b, "MM\0*"))
        kind = "TIFF";
    else if (startsWith(b, "RIFF") && startsWith(b, "WEBP", 8))
        kind = "WebP";
    else if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '7')
        kind = b[1] == '2' || b[1] == '5' ? "PGM" : (b[1] == '3' || b[1] == '6' ? "PPM" : "PNM");
    else if (b.size() >= 8 && std::memcmp(b.data() + 1, "PNG", 3) == 0)
        kind = "damaged PNG signature";
    std::string why = "not a readable picture: neither PNG nor JPEG";
    if (kind) why += std::string(" (") + kind + ")";
    return why;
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

// The size the header announces (PNG's IHDR, JPEG's frame header), read before anything is
// decoded: the decoders allocate the whole picture up front. GIF and BMP headers are read too,
// so that a huge one is called what it is before it is refused as another format.
std::optional<std::pair<uint64_t, uint64_t>> announcedSize(const std::vector<uint8_t>& b) {
    const uint8_t* p = b.data();
    const size_t n = b.size();
    if (n >= 24 && std::memcmp(p, kPngSignature, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0)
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

std::atomic<DecodeObserver> g_observer{nullptr};

}  // namespace

void setDecodeObserver(DecodeObserver observer) {
    g_observer.store(observer);
}

std::string checkImageHeader(const std::vector<uint8_t>& bytes, uint64_t maxPixels) {
    if (bytes.empty()) return "empty file";
    if (bytes.size() > size_t(std::numeric_limits<int>::max())) return "file too large";
    // A picture must not make us allocate gigabytes: the header's size decides first.
    if (auto size = announcedSize(bytes);
        size && (size->first > kMaxImageSide || size->second > kMaxImageSide ||
                 size->first * size->second > maxPixels))
        return "picture too large";
    if (formatOf(bytes) == Format::Other) return notAPicture(bytes);
    return {};
}

Image decodeImage(const std::vector<uint8_t>& bytes) {
    return decodeImage(bytes, nullptr);
}

Image decodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
    return decodeImage(bytes, error, kMaxAssetPixels);
}

Image decodeImage(const std::vector<uint8_t>& bytes, std::string* error, uint64_t maxPixels) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return Image{};
    };
    if (std::string refused = checkImageHeader(bytes, maxPixels); !refused.empty())
        return fail(std::move(refused));
    const Format format = formatOf(bytes);
    // A PNG whose first chunk is not its header, a JPEG without a frame header before its
    // scan: no size was announced, so nothing was checked; the decoders refuse them anyway.
    auto decode = [&](std::string& why) {
        return format == Format::Png ? codec::decodePng(bytes.data(), bytes.size(), maxPixels, why)
                                     : codec::decodeJpeg(bytes.data(), bytes.size(), maxPixels, why);
    };
    // PB_DECODE_REPEAT=N (benchmarks only) decodes each picture N times over: real art decodes
    // slower than the placeholder pack, and the benchmarks show what that costs a frame.
    static const int repeat = [] {
        const char* env = std::getenv("PB_DECODE_REPEAT");
        const int n = env ? std::atoi(env) : 1;
        return n >= 1 && n <= 10 ? n : 1;
    }();
    std::string why;
    for (int extra = 1; extra < repeat; ++extra) decode(why);
    why.clear();
    Image out = decode(why);
    if (DecodeObserver observer = g_observer.load()) observer(bytes);
    if (out.empty()) return fail(why.empty() ? "not a readable picture" : why);
    return out;
}

}  // namespace eng
