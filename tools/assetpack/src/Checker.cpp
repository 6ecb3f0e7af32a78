/*
 * Tests each asset of a manifest against a folder on disk and turns the failures into readable
 * lines. checkPack builds one Checker, which reads each file into memory, picks a test by the
 * asset's kind and appends problems to a shared report, so one bad file does not stop the run.
 * Pictures, atlases and particle descriptions go through the engine's own readers, fonts through
 * SDL_ttf, and sounds through soundFormat, which looks at header bytes alone. Problem::message
 * later needs the manifest again to name the sections that list the asset.
 */
#include "assetpack/Checker.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "engine/resources/SpriteFrameCache.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/widgets/ParticleSystem.hpp"

namespace fs = std::filesystem;

namespace assetpack {

namespace {

// Answers nothing when the path is not a regular file or cannot be opened. An empty file still
// gives an empty vector, so it is reported as undecodable and not as missing. The error_code
// overload keeps file system errors from throwing.
std::optional<std::vector<unsigned char>> readFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes a picture with the engine's own decoder, so the checker refuses what the app refuses
// (another format than PNG or JPEG, a truncated file, a picture past the asset pixel bound).
eng::Image decodePicture(const std::vector<unsigned char>& bytes, std::string& error) {
    return eng::decodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
}

// Reads a little-endian number by starting at its last byte and shifting towards the first: bytes
// 10 01 (hex) give 0x0110, or 272. There is no bounds check here, so the caller must know that at
// + bytes lies within the buffer, and more than 4 bytes would not fit the result.
uint32_t le(const std::vector<unsigned char>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// The length test must come first, or memcmp would read past the end of a short file. The magic is
// measured with strlen, so it cannot contain a zero byte.
bool startsWith(const std::vector<unsigned char>& b, const char* magic) {
    size_t n = std::strlen(magic);
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// Holds what one run shares: the folder, the options, the report being filled and the SDL_ttf
// session. A test that cannot go on adds its problem and returns, leaving the next asset
// unaffected.
class Checker {
  public:
    Checker(const Manifest& manifest, const fs::path& dir, const CheckOptions& options, CheckReport& report)
        : manifest_(manifest), dir_(dir), options_(options), report_(report) {}

    void check(const Asset& a) {
        // Counted before the read, so missing files are part of the total too.
        ++report_.assetsChecked;
        auto bytes = readFile(dir_ / a.name);
        if (!bytes) {
            add(Problem::Type::Missing, a.name);
            return;
        }
        switch (a.kind) {
            case Kind::Picture:
                picture(a, *bytes);
                break;
            case Kind::Atlas:
                atlas(a, *bytes);
                break;
            case Kind::Particle:
                particle(a, *bytes);
                break;
            case Kind::Effect:
            case Kind::Music:
                if (soundFormat(*bytes).empty())
                    add(Problem::Type::Undecodable, a.name, "", "not a sound file");
                break;
            case Kind::Font:
                font(a, *bytes);
                break;
        }
    }

  private:
    void add(Problem::Type type, const std::string& asset, const std::string& frame = "",
             const std::string& detail = "") {
        report_.problems.push_back(Problem{type, asset, frame, detail});
    }

    static std::string sizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

    void picture(const Asset& a, const std::vector<unsigned char>& bytes) {
        std::string error;
        const eng::Image s = decodePicture(bytes, error);
        if (s.empty()) {
            add(Problem::Type::Undecodable, a.name, "", error);
            return;
        }
        if (options_.exactSizes && (s.width != a.size.w || s.height != a.size.h)) {
            add(Problem::Type::WrongSize, a.name, "",
                sizeText(s.width, s.height) + ", expected " + sizeText(a.size.w, a.size.h));
        }
    }

    void atlas(const Asset& a, const std::vector<unsigned char>& bytes) {
        eng::AtlasInfo info;
        std::string error;
        if (!eng::parseAtlas(std::vector<uint8_t>(bytes.begin(), bytes.end()), info, error)) {
            add(Problem::Type::Undecodable, a.name, "", error);
            return;
        }
        // The texture is found the way the engine finds it: the metadata's name next to the
        // plist, or the plist's own name with ".png".
        fs::path plist(a.name);
        std::string textureName = info.textureFileName.empty()
                                      ? atlasTextureName(a.name)
                                      : (plist.parent_path() / info.textureFileName).string();
        auto textureBytes = readFile(dir_ / textureName);
        if (!textureBytes) {
            // Filed under the atlas and not the texture, because message() looks the asset name up
            // in the manifest to find its sections.
            add(Problem::Type::Missing, a.name, "", "its texture " + textureName + " is missing");
            return;
        }
        const eng::Image texture = decodePicture(*textureBytes, error);
        if (texture.empty()) {
            add(Problem::Type::Undecodable, a.name, "", "texture " + textureName + ": " + error);
            return;
        }
        for (const Frame& wanted : a.frames) {
            // Reached only once both the metadata and the texture have decoded, so a broken atlas
            // adds nothing to the frame count.
            ++report_.framesChecked;
            const eng::AtlasFrameInfo* found = nullptr;
            for (const eng::AtlasFrameInfo& f : info.frames) {
                // The search runs on after a match, so when a name occurs twice the last entry is
                // the one checked.
                if (f.name == wanted.name) found = &f;
            }
            if (!found) {
                add(Problem::Type::MissingFrame, a.name, wanted.name);
                continue;
            }
            const eng::Rect& r = found->rect;
            // The rect keeps the upright size, while a rotated frame lies on its side in the
            // texture. A 30x80 frame stored rotated therefore takes up 80x30 pixels there, and
            // those are the sides to test against the edges.
            float w = found->rotated ? r.size.height : r.size.width;
            float h = found->rotated ? r.size.width : r.size.height;
            if (r.origin.x + w > float(texture.width) || r.origin.y + h > float(texture.height)) {
                add(Problem::Type::Undecodable, a.name, wanted.name, "the frame lies outside the texture");
                continue;
            }
            // Sizes are compared by the source size, not by the rect tested above, so a frame
            // whose stored rect is smaller than its source can still match the manifest.
            int sw = static_cast<int>(found->sourceSize.width),
                sh = static_cast<int>(found->sourceSize.height);
            if (options_.exactSizes && (sw != wanted.size.w || sh != wanted.size.h)) {
                add(Problem::Type::WrongSize, a.name, wanted.name,
                    sizeText(sw, sh) + ", expected " + sizeText(wanted.size.w, wanted.size.h));
            }
        }
    }

    // Read with the emitter's own reader, and the texture found the way the emitter finds it:
    // the named file next to the description, then as an asset name, else the embedded picture.
    void particle(const Asset& a, const std::vector<unsigned char>& bytes) {
        eng::ParticleSystem::Description description;
        std::string error;
        if (!eng::ParticleSystem::readDescription(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                                  description, error)) {
            add(Problem::Type::Undecodable, a.name, "", error);
            return;
        }
        const std::string& name = description.textureFileName;
        std::string textureName;
        std::optional<std::vector<unsigned char>> textureBytes;
        if (!name.empty()) {
            // For "fx/fire.plist" naming "spark.png" this tries "fx/spark.png" first and then
            // "spark.png", both relative to the asset folder.
            const std::string besides = (fs::path(a.name).parent_path() / name).string();
            for (const std::string& candidate : {besides, name}) {
                textureBytes = readFile(dir_ / candidate);
                // When neither candidate exists, the name kept for the report is the one next to
                // the description.
                textureName = textureBytes ? candidate : besides;
                if (textureBytes) break;
            }
        }
        std::string textureError;
        // A named texture that decodes settles the matter, and the embedded picture is then not
        // looked at.
        if (textureBytes &&
            !eng::decodeImage(std::vector<uint8_t>(textureBytes->begin(), textureBytes->end()), &textureError)
                 .empty())
            return;
        // The embedded picture stands in both for an absent file and for one that does not decode.
        // From here its own result alone decides, and the file's failure goes unreported.
        if (!description.textureImageData.empty()) {
            if (eng::ParticleSystem::decodeEmbeddedTexture(description.textureImageData, error).empty())
                add(Problem::Type::Undecodable, a.name, "", error);
            return;
        }
        if (!textureBytes)
            add(Problem::Type::Missing, a.name, "", "its texture " + textureName + " is missing");
        else
            add(Problem::Type::Undecodable, a.name, "", "texture " + textureName + ": " + textureError);
    }

    void font(const Asset& a, const std::vector<unsigned char>& bytes) {
        // If SDL_ttf did not start, each font gets its own problem while the other kinds are still
        // checked.
        if (!ttf_) {
            add(Problem::Type::Undecodable, a.name, "", "no font renderer to open it with");
            return;
        }
        // SDL reads straight from this buffer without copying it, so the bytes must outlive the
        // font, which is closed before returning.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        // The 1 hands the stream over to SDL_ttf, which closes it even when opening fails, so it
        // must not be closed here as well.
        TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, 16) : nullptr;
        if (!f) {
            add(Problem::Type::Undecodable, a.name, "", TTF_GetError());
            return;
        }
        TTF_CloseFont(f);
    }

    // Ties TTF_Quit to a successful TTF_Init, so a failed start is not followed by a shutdown.
    struct TtfSession {
        bool ok = TTF_Init() == 0;
        ~TtfSession() {
            if (ok) TTF_Quit();
        }
        explicit operator bool() const { return ok; }
    };

    const Manifest& manifest_;
    fs::path dir_;
    CheckOptions options_;
    // A reference to the caller's report, which must outlive the checker.
    CheckReport& report_;
    TtfSession ttf_;
};

}  // namespace

// Builds kind, name, detail and sections in that order, for example "wrong size: a.png: 90x40,
// expected 100x40 (Menu, Shop)".
std::string Problem::message(const Manifest& manifest) const {
    std::string text;
    switch (type) {
        case Type::Missing:
            text = "missing: " + asset;
            break;
        case Type::MissingFrame:
            text = "missing frame: " + frame + " in " + asset;
            break;
        case Type::Undecodable:
            text = "undecodable: " + asset + (frame.empty() ? "" : " frame " + frame);
            break;
        case Type::WrongSize:
            text = "wrong size: " + asset + (frame.empty() ? "" : " frame " + frame);
            break;
    }
    if (!detail.empty()) text += ": " + detail;
    // A name the manifest does not hold, such as the folder itself, simply gets no section list.
    if (const Asset* a = manifest.find(asset); a && !a->sections.empty()) {
        text += " (";
        for (size_t i = 0; i < a->sections.size(); ++i) text += (i ? ", " : "") + a->sections[i];
        text += ")";
    }
    return text;
}

CheckReport checkPack(const Manifest& manifest, const std::string& dir, const CheckOptions& options) {
    CheckReport report;
    std::error_code ec;
    // A wrong folder gives a single problem and zero counts, instead of one missing line per
    // asset.
    if (!fs::is_directory(dir, ec)) {
        report.problems.push_back(Problem{Problem::Type::Missing, dir, "", "not a folder"});
        return report;
    }
    Checker checker(manifest, dir, options, report);
    for (const Asset& a : manifest.assets()) checker.check(a);
    return report;
}

std::string soundFormat(const std::vector<unsigned char>& b) {
    if (startsWith(b, "OggS")) return "ogg";
    if (startsWith(b, "fLaC")) return "flac";
    if (startsWith(b, "ID3")) return "mp3";
    // An MPEG audio frame header: 11 sync bits, a valid version, layer, bit rate and sample rate.
    if (b.size() >= 4 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1 &&
        ((b[1] >> 1) & 3) != 0 && (b[2] >> 4) != 15 && ((b[2] >> 2) & 3) != 3) {
        // The bytes FF FB 90 00 get here: version bits 3, layer bits 1, bit rate index 9 and
        // sample rate index 0 are all allowed values.
        return "mp3";
    }
    if (b.size() < 12 || !startsWith(b, "RIFF") || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return "";
    // Walk the chunks: a sane "fmt " before a "data" chunk that lies inside the file.
    bool format = false;
    // The condition keeps the 8-byte chunk header inside the buffer, so the tag and size can be
    // read. Unknown chunks are stepped over.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = le(b, at + 4, 4);
        size_t body = at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            // The fields read below end at body + 16, so that much must be both declared and
            // present.
            if (size < 16 || body + 16 > b.size()) return "";
            uint32_t channels = le(b, body + 2, 2), rate = le(b, body + 4, 4), bits = le(b, body + 14, 2);
            format =
                channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 192000 && bits >= 8 && bits <= 32;
            if (!format) return "";
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // The first "data" chunk ends the walk either way: it fails when no "fmt " came before
            // it, when it is empty or when it runs past the end of the file.
            return format && size > 0 && body + size <= b.size() ? "wav" : "";
        }
        // Chunks are padded to an even length, and the pad byte is not part of the size: a 5-byte
        // body starting at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    return "";
}

}  // namespace assetpack
