#include "assetpack/Generator.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>

namespace fs = std::filesystem;

namespace assetpack {

namespace {

// Pixels left free to the right of and below each packed frame. They stay transparent, so a
// filtered texture lookup at a frame's edge does not pick up its neighbour.
constexpr int kGutter = 2;
// Used both to synthesise the samples and to fill in the WAV header. The two must agree, or sounds
// play at the wrong pitch and length.
constexpr int kSampleRate = 22050;
// A non-empty output folder is cleared only when it holds a file of this name. After a rename,
// packs written under the old name would be refused.
constexpr const char* kMarker = ".assetgen";

// ---------------------------------------------------------------- colours

uint32_t fnv1a(std::string_view text) {
    // FNV-1a, 32 bits. Unlike std::hash its result is fixed by the algorithm, so a name keeps its
    // colour across platforms and builds. The multiplication is meant to wrap.
    uint32_t h = 2166136261u;
    // Read as unsigned char so that bytes above 127, as in UTF-8 names, are not sign-extended into
    // the upper bits of the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

struct Rgb {
    uint8_t r, g, b;
};

// Hue is in degrees and not negative; saturation and value run from 0 to 1. The hue's sixth of the
// circle decides which channel gets the full chroma c and which the partial x, then m lifts all
// three. For (210, 0.5, 0.8): c = 0.4, hp = 3.5, x = 0.2, m = 0.4, which gives 0.4, 0.6, 0.8 or
// 102, 153, 204.
Rgb hsv(double hue, double sat, double val) {
    double c = val * sat;
    double hp = std::fmod(hue / 60.0, 6.0);
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1)
        r = c, g = x;
    else if (hp < 2)
        r = x, g = c;
    else if (hp < 3)
        g = c, b = x;
    else if (hp < 4)
        g = x, b = c;
    else if (hp < 5)
        r = x, b = c;
    else
        r = c, b = x;
    double m = val - c;
    auto to8 = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {to8(r + m), to8(g + m), to8(b + m)};
}

// A colour of its own for every name, light enough for dark text in most cases.
Rgb colourFor(std::string_view name) {
    uint32_t h = fnv1a(name);
    // Hue, saturation and value are taken from different bits of the hash so that they vary
    // separately. Saturation stays within 0.35 to 0.74 and value within 0.70 to 0.95, which rules
    // out greys and dark fills.
    return hsv(h % 360, 0.35 + ((h >> 9) % 40) / 100.0, 0.70 + ((h >> 17) % 26) / 100.0);
}

// ---------------------------------------------------------------- surfaces

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Gives a fully transparent surface, or null when SDL cannot create it. RGBA32 means the bytes lie
// in memory as R, G, B, A on any byte order; writeSparkleTexture writes pixels directly on that
// basis, and mirrorRows needs the four-byte pixels.
SurfacePtr newSurface(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (s) SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    return s;
}

// The space nearest the middle of `text`; npos when it has none.
size_t nearestSpace(const std::string& text) {
    size_t best = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') continue;
        const auto away = [&](size_t at) {
            return at > text.size() / 2 ? at - text.size() / 2 : text.size() / 2 - at;
        };
        // The strict comparison keeps the earlier space on a tie. In "main menu bg" (12
        // characters, middle 6) the spaces at 4 and 9 are 2 and 3 away, so 4 wins.
        if (best == std::string::npos || away(i) < away(best)) best = i;
    }
    return best;
}

// The names drawn on the placeholders, at the largest size that fits.
class Labeler {
  public:
    explicit Labeler(std::string fontFile) : fontFile_(std::move(fontFile)) {}
    // Closing fonts needs SDL_ttf still running, so a Labeler must be destroyed before the
    // SdlSession it was used under.
    ~Labeler() {
        for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    }
    // A copy would hold the same font pointers and close them a second time.
    Labeler(const Labeler&) = delete;
    Labeler& operator=(const Labeler&) = delete;

    // Opens each point size once and keeps it, since draw tries many sizes for every label. The
    // Labeler owns the result, so callers must not close it. A size that fails to open is cached
    // as null and not tried again.
    TTF_Font* font(int points) {
        auto it = fonts_.find(points);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), points);
        fonts_.emplace(points, f);
        return f;
    }

    // Draws `lines` on a light, semi-transparent plate centred in `box` (the first line as
    // large as it fits, the others smaller), so a label stays readable over whatever lies
    // beneath, another picture's label included. With `corner` the plate sits in the box's
    // top-right corner instead.
    void draw(SDL_Surface* dst, const SDL_Rect& box, const std::vector<std::string>& lines,
              bool corner = false) {
        // A box too small for a plate gets no label, and this is not an error.
        if (lines.empty() || box.w < 4 || box.h < 4) return;
        constexpr int kPad = 3;
        const SDL_Rect room{box.x + kPad, box.y + kPad, box.w - 2 * kPad, box.h - 2 * kPad};
        if (room.w < 4 || room.h < 4) return;
        // The first line as large as it fits; split in two at a space when on one line it
        // would be too small to read and split it is larger.
        auto largest = [&](const std::vector<std::string>& heading, int& widest) {
            // Tries sizes downwards from 28, or from the room's height if that is less, and takes
            // the first that fits. A box 30 high leaves a room of 24, so the search starts at 24.
            for (int points = std::min(28, room.h); points > 6; --points) {
                TTF_Font* f = font(points);
                if (!f || TTF_FontLineSkip(f) * int(heading.size()) > room.h) continue;
                widest = 0;
                for (const std::string& text : heading) {
                    int w = 0, h = 0;
                    // A text that cannot be measured counts as too wide, which moves the search on
                    // to the next smaller size.
                    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) w = room.w + 1;
                    widest = std::max(widest, w);
                }
                if (widest <= room.w) return points;
            }
            // The floor is returned without being measured, so text at size 6 may still be wider
            // than the room. The cap on the plate and the clip rectangle below deal with that.
            return 6;
        };
        std::vector<std::string> heading{lines[0]};
        int widest = 0;
        int points = largest(heading, widest);
        constexpr int kReadable = 10;
        if (const size_t mid = nearestSpace(lines[0]); points < kReadable && mid != std::string::npos) {
            const std::vector<std::string> split{lines[0].substr(0, mid), lines[0].substr(mid + 1)};
            int splitWidest = 0;
            // The split heading has to win by at least one point size; otherwise the name stays on
            // one line. The space itself is dropped at the break.
            if (const int splitPoints = largest(split, splitWidest); splitPoints > points) {
                heading = split;
                points = splitPoints;
                widest = splitWidest;
            }
        }
        std::vector<std::pair<std::string, int>> shown;
        int total = 0;
        for (const std::string& text : heading) {
            shown.emplace_back(text, points);
            total += TTF_FontLineSkip(font(points));
        }
        // Further lines only where they fit beneath at three quarters of the size.
        int small = std::max(6, points * 3 / 4);
        for (size_t i = 1; i < lines.size(); ++i) {
            int lw = 0, lh = 0;
            TTF_SizeUTF8(font(small), lines[i].c_str(), &lw, &lh);
            // Stops at the first line that does not fit instead of skipping it, so a size is not
            // shown when the name above it was left out.
            if (lw > room.w || total + lh > room.h) break;
            shown.emplace_back(lines[i], small);
            total += TTF_FontLineSkip(font(small));
            widest = std::max(widest, lw);
        }
        // Capped to the room, so the plate never outgrows the box even when the heading at the
        // smallest size does.
        SDL_Rect plate{0, 0, std::min(widest, room.w) + 2 * kPad, std::min(total, room.h) + 2 * kPad};
        plate.x = corner ? box.x + box.w - plate.w : box.x + (box.w - plate.w) / 2;
        plate.y = corner ? box.y : box.y + (box.h - plate.h) / 2;
        if (SurfacePtr veil = newSurface(plate.w, plate.h)) {
            SDL_FillRect(veil.get(), nullptr, SDL_MapRGBA(veil->format, 255, 255, 255, 190));
            SDL_SetSurfaceBlendMode(veil.get(), SDL_BLENDMODE_BLEND);
            // SDL_BlitSurface writes the clipped rectangle back into its last argument. The copy
            // keeps `plate` intact for placing the text below.
            SDL_Rect at = plate;
            SDL_BlitSurface(veil.get(), nullptr, dst, &at);
        }
        SDL_Rect oldClip;
        SDL_GetClipRect(dst, &oldClip);
        // Text that is still too wide is cut at the box, so it cannot run into a neighbouring
        // atlas frame. The previous clip is put back at the end because later drawing uses the
        // same surface.
        SDL_SetClipRect(dst, &box);
        int y = plate.y + kPad;
        for (const auto& [text, pts] : shown) {
            TTF_Font* f = font(pts);
            if (!f) continue;
            SurfacePtr rendered(TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{20, 20, 20, 255}));
            if (rendered) {
                SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
                SDL_Rect at{plate.x + (plate.w - rendered->w) / 2, y, rendered->w, rendered->h};
                SDL_BlitSurface(rendered.get(), nullptr, dst, &at);
            }
            y += TTF_FontLineSkip(f);
        }
        SDL_SetClipRect(dst, &oldClip);
    }

  private:
    std::string fontFile_;
    std::map<int, TTF_Font*> fonts_;
};

// Turns the rows of `r` in `s` (32-bit pixels) left to right.
void mirrorRows(SDL_Surface* s, const SDL_Rect& r) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = r.y; y < r.y + r.h; ++y) {
        // The pitch counts bytes and may include padding, so the row is found in bytes first and
        // only then treated as 32-bit pixels to step r.x across.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + r.x;
        std::reverse(row, row + r.w);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Pictures at least this large lie under others on their screens (backgrounds, panels): they
// also carry a legend line along their top and bottom edges, which stays in sight when the
// middle, with the label, is covered.
constexpr int kLegendMinWidth = 300, kLegendMinHeight = 200, kLegendHeight = 24;

// One placeholder: its colour at `fill` opacity, an opaque darker border, and a label with its
// role on its screen (when the manifest gives one), its name and its size. A see-through
// picture (a veil, an overlay) keeps its label small in its top-right corner, so the picture
// below it stays readable. A `mirrored` picture (shown flipped too) has its label in its upper
// half as it reads and in its lower half mirrored, which reads right once the picture is flipped.
void drawPlaceholder(SDL_Surface* dst, const SDL_Rect& area, std::string_view name, int fill,
                     const std::string& role, Labeler& labeler, bool mirrored = false) {
    Rgb c = colourFor(name);
    // SDL_FillRect overwrites instead of blending, so the fill's alpha lands in the picture
    // unchanged.
    SDL_FillRect(dst, &area, SDL_MapRGBA(dst->format, c.r, c.g, c.b, static_cast<uint8_t>(fill)));
    // The border is a fortieth of the shorter side, from 1 to 4 pixels: a 200x120 picture gets 3,
    // and from 160 upwards it stays at 4.
    int b = std::clamp(std::min(area.w, area.h) / 40, 1, 4);
    Uint32 edge = SDL_MapRGBA(dst->format, c.r / 3, c.g / 3, c.b / 3, 255);
    SDL_Rect sides[4] = {{area.x, area.y, area.w, b},
                         {area.x, area.y + area.h - b, area.w, b},
                         {area.x, area.y, b, area.h},
                         {area.x + area.w - b, area.y, b, area.h}};
    for (const SDL_Rect& r : sides) SDL_FillRect(dst, &r, edge);
    std::string base(name);
    // Only the part after the last slash is shown; the colour above still comes from the full
    // name, so equal file names in different folders usually look different.
    if (size_t slash = base.rfind('/'); slash != std::string::npos) base = base.substr(slash + 1);
    std::vector<std::string> lines;
    if (!role.empty()) lines.push_back(role);
    lines.push_back(base);
    lines.push_back(std::to_string(area.w) + "x" + std::to_string(area.h));
    // The area within the border, less one more pixel on each side, so that a plate does not touch
    // the edge.
    SDL_Rect inner{area.x + b + 1, area.y + b + 1, area.w - 2 * b - 2, area.h - 2 * b - 2};
    if (isOverlay(fill)) {
        const int w = std::min(inner.w, 420), h = std::min(inner.h, 84);
        const SDL_Rect corner{inner.x + inner.w - w, inner.y, w, h};
        labeler.draw(dst, corner, lines, /*corner=*/true);
        return;
    }
    if (mirrored) {
        const SDL_Rect upper{inner.x, inner.y, inner.w, inner.h / 2};
        const SDL_Rect lower{inner.x, inner.y + inner.h / 2, inner.w, inner.h - inner.h / 2};
        labeler.draw(dst, upper, lines);
        labeler.draw(dst, lower, lines);
        // Mirrors the full width of the area, not just the inner part, so the text ends up where a
        // flip of the whole picture puts it back. The side borders are equally wide and therefore
        // look unchanged. The upper half must not be touched.
        mirrorRows(dst, SDL_Rect{area.x, lower.y, area.w, lower.h});
        return;
    }
    if (inner.w >= kLegendMinWidth && inner.h >= kLegendMinHeight) {
        const std::vector<std::string> legend{role.empty() ? base : role + " · " + base};
        labeler.draw(dst, SDL_Rect{inner.x, inner.y, inner.w, kLegendHeight}, legend);
        labeler.draw(dst, SDL_Rect{inner.x, inner.y + inner.h - kLegendHeight, inner.w, kLegendHeight},
                     legend);
        // Takes both legend bands out of the space for the main label, so the plates do not
        // overlap. An inner height of 200 leaves 152.
        inner.y += kLegendHeight;
        inner.h -= 2 * kLegendHeight;
    }
    labeler.draw(dst, inner, lines);
}

// Lower-cases only the end of `s`, so `suffix` must be given in lower case. "A.JPG" matches
// ".jpg".
bool endsWith(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    std::string tail(s.substr(s.size() - suffix.size()));
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return tail == suffix;
}

// The extension alone picks the format, and anything that is not a JPEG name is written as PNG. A
// failure is added to `errors` as well as returned.
bool saveImage(SDL_Surface* s, const fs::path& path, std::vector<std::string>& errors) {
    int rc = 0;
    if (endsWith(path.string(), ".jpg") || endsWith(path.string(), ".jpeg")) {
        // JPEG keeps no alpha; a see-through fill comes out opaque.
        rc = IMG_SaveJPG(s, path.c_str(), 90);
    } else {
        rc = IMG_SavePNG(s, path.c_str());
    }
    if (rc != 0) errors.push_back("cannot write " + path.string() + ": " + IMG_GetError());
    return rc == 0;
}

// ---------------------------------------------------------------- property lists

struct PlistDeleter {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};

// Does not take over `root`; the caller still frees it. The XML text is allocated by libplist and
// has to go back through its own free function.
bool writePlist(plist_t root, const fs::path& path, std::vector<std::string>& errors) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    bool ok = false;
    if (xml) {
        std::ofstream out(path, std::ios::binary);
        out.write(xml, length);
        ok = static_cast<bool>(out);
        plist_to_xml_free(xml);
    }
    if (!ok) errors.push_back("cannot write " + path.string());
    return ok;
}

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string sizeText(int w, int h) {
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

// Packs the frames, paints them into one texture and writes a property list describing where each
// one lies. The texture goes first, so a failed image leaves no list pointing at it.
bool writeAtlas(const Asset& atlas, const fs::path& root, Labeler& labeler,
                std::vector<std::string>& errors) {
    PackedAtlas packed;
    std::string error;
    if (!packAtlas(atlas.frames, packed, error)) {
        errors.push_back(atlas.name + ": " + error);
        return false;
    }
    SurfacePtr texture = newSurface(packed.width, packed.height);
    if (!texture) {
        errors.push_back(atlas.name + ": " + SDL_GetError());
        return false;
    }
    for (size_t i = 0; i < packed.frames.size(); ++i) {
        const Placement& p = packed.frames[i];
        // packAtlas returns placements in the order of the input frames, not in packing order.
        // This is what allows index i to pair a placement with its frame's fill and role.
        drawPlaceholder(texture.get(), SDL_Rect{p.x, p.y, p.w, p.h}, p.name, atlas.frames[i].fill,
                        atlas.frames[i].role, labeler);
    }
    std::string textureName = atlasTextureName(atlas.name);
    if (!saveImage(texture.get(), root / textureName, errors)) return false;

    // Only the root needs an owner: plist_dict_set_item hands each item to its dictionary, and
    // freeing the root frees the whole tree.
    std::unique_ptr<void, PlistDeleter> plist(plist_new_dict());
    plist_t frames = plist_new_dict();
    for (const Placement& p : packed.frames) {
        plist_t f = plist_new_dict();
        plist_dict_set_item(f, "frame", plist_new_string(rectText(p.x, p.y, p.w, p.h).c_str()));
        // Frames are packed whole and upright, so the offset is zero, nothing is rotated, and the
        // source rectangle and size equal the packed ones.
        plist_dict_set_item(f, "offset", plist_new_string("{0,0}"));
        plist_dict_set_item(f, "rotated", plist_new_bool(0));
        plist_dict_set_item(f, "sourceColorRect", plist_new_string(rectText(0, 0, p.w, p.h).c_str()));
        plist_dict_set_item(f, "sourceSize", plist_new_string(sizeText(p.w, p.h).c_str()));
        plist_dict_set_item(frames, p.name.c_str(), f);
    }
    plist_dict_set_item(plist.get(), "frames", frames);
    plist_t meta = plist_new_dict();
    // The list names the texture by its file name alone, without the folder part.
    std::string textureBase = fs::path(textureName).filename().string();
    plist_dict_set_item(meta, "format", plist_new_uint(2));
    plist_dict_set_item(meta, "realTextureFileName", plist_new_string(textureBase.c_str()));
    plist_dict_set_item(meta, "size", plist_new_string(sizeText(packed.width, packed.height).c_str()));
    plist_dict_set_item(meta, "textureFileName", plist_new_string(textureBase.c_str()));
    plist_dict_set_item(plist.get(), "metadata", meta);
    return writePlist(plist.get(), root / atlas.name, errors);
}

// A soft four-pointed star, white, for the particles to tint.
bool writeSparkleTexture(const fs::path& path, std::vector<std::string>& errors) {
    constexpr int n = 32;
    SurfacePtr s = newSurface(n, n);
    if (!s) return false;
    auto* px = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Measured from pixel centres and scaled to -1..1. With an even n no pixel falls on
            // zero: the middle ones sit at -0.03125 and +0.03125, so the star is symmetrical.
            double dx = (x + 0.5 - n / 2.0) / (n / 2.0);
            double dy = (y + 0.5 - n / 2.0) / (n / 2.0);
            double r = std::sqrt(dx * dx + dy * dy);
            double glow = std::max(0.0, 1.0 - r);
            // The product of the distances is small only near the two axes, which makes the four
            // points: the first factor reaches zero once |dx|*|dy| is 0.025. At (0.5, 0.5) it is 0
            // and only the round glow remains; at (0.03125, 0.5) it is still 0.375. The second
            // factor fades the rays out towards the rim.
            double rays = std::max(0.0, 1.0 - std::fabs(dx) * std::fabs(dy) * 40.0) * std::max(0.0, 1.0 - r);
            double a = std::clamp(glow * glow + rays * 0.8, 0.0, 1.0);
            uint8_t* p = px + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    }
    return saveImage(s.get(), path, errors);
}

bool writeParticle(const Asset& particle, const fs::path& root, std::vector<std::string>& errors) {
    std::string textureName = particleTextureName(particle.name);
    if (!writeSparkleTexture(root / textureName, errors)) return false;
    uint32_t h = fnv1a(particle.name);
    // The same hue that colourFor derives from this name, but at full brightness.
    Rgb start = hsv(h % 360, 0.55, 1.0);
    std::unique_ptr<void, PlistDeleter> description(plist_new_dict());
    plist_t d = description.get();
    // Every number goes in as a real, whole ones included; only the two blend factors below are
    // stored as integers.
    auto real = [&](const char* key, double v) { plist_dict_set_item(d, key, plist_new_real(v)); };
    // Gravity mode: a short burst of sparkles that rise, spread and fade.
    real("maxParticles", 60);
    real("duration", 1.0);
    real("emitterType", 0);
    // At 60 a second and a mean life of 0.8 seconds about 48 sparkles are alive at once, below the
    // limit of 60. Raising the rate or the life calls for a higher maxParticles.
    real("emissionRate", 60);
    real("gravityx", 0);
    real("gravityy", -120);
    real("speed", 140);
    real("speedVariance", 60);
    real("angle", 90);
    real("angleVariance", 180);
    real("radialAcceleration", 0);
    real("radialAccelVariance", 0);
    real("tangentialAcceleration", 0);
    real("tangentialAccelVariance", 0);
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("sourcePositionVariancex", 20);
    real("sourcePositionVariancey", 20);
    real("particleLifespan", 0.8);
    real("particleLifespanVariance", 0.3);
    real("startParticleSize", 28);
    real("startParticleSizeVariance", 10);
    real("finishParticleSize", 6);
    real("finishParticleSizeVariance", 4);
    real("rotationStart", 0);
    real("rotationStartVariance", 90);
    real("rotationEnd", 180);
    real("rotationEndVariance", 90);
    real("startColorRed", start.r / 255.0);
    real("startColorGreen", start.g / 255.0);
    real("startColorBlue", start.b / 255.0);
    real("startColorAlpha", 1.0);
    real("startColorVarianceRed", 0.1);
    real("startColorVarianceGreen", 0.1);
    real("startColorVarianceBlue", 0.1);
    real("startColorVarianceAlpha", 0);
    real("finishColorRed", 1.0);
    real("finishColorGreen", 1.0);
    real("finishColorBlue", 1.0);
    real("finishColorAlpha", 0);
    real("finishColorVarianceRed", 0);
    real("finishColorVarianceGreen", 0);
    real("finishColorVarianceBlue", 0);
    real("finishColorVarianceAlpha", 0);
    real("maxRadius", 0);
    real("maxRadiusVariance", 0);
    real("minRadius", 0);
    real("rotatePerSecond", 0);
    real("rotatePerSecondVariance", 0);
    plist_dict_set_item(d, "blendFuncSource", plist_new_uint(770));
    plist_dict_set_item(d, "blendFuncDestination", plist_new_uint(1));
    plist_dict_set_item(d, "textureFileName", plist_new_string(fs::path(textureName).filename().c_str()));
    return writePlist(d, root / particle.name, errors);
}

// ---------------------------------------------------------------- sounds

void putLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool writeWav(const fs::path& path, const std::vector<int16_t>& samples, std::vector<std::string>& errors) {
    std::vector<uint8_t> out;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes of the 44-byte header, hence 36. Half a second is
    // 11025 samples, so 22050 data bytes and 22086 here.
    putLE(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, kSampleRate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // mono 16-bit samples and must change together with them.
    putLE(out, kSampleRate * 2, 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLE(out, dataBytes, 4);
    // Going through uint16_t keeps the two's complement bits of negative samples: -1 is written as
    // FF FF.
    for (int16_t s : samples) putLE(out, static_cast<uint16_t>(s), 2);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) errors.push_back("cannot write " + path.string());
    return static_cast<bool>(file);
}

// Clamps before scaling, so loud input flattens instead of wrapping round. Full scale is 32000, a
// little under the 16-bit limit.
int16_t toSample(double v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
}

// A short two-note chirp. The `index`-th effect of the manifest gets its own pair of notes:
// the first note walks three octaves of semitones from middle C, the interval to the second
// note changes every 36 effects, so up to 216 effects sound different from one another. Soft
// edges keep it from clicking.
std::vector<int16_t> effectTone(size_t index, double seconds) {
    static constexpr int kIntervals[] = {4, 7, -5, 3, 12, -8};  // semitones to the second note
    const int semitone = static_cast<int>(index % 36);
    // Effect 40 has semitone 4 and interval 7: about 329.6 Hz, then about 493.9 Hz. From index 216
    // the pairs repeat.
    const int interval = kIntervals[(index / 36) % std::size(kIntervals)];
    double f1 = 261.63 * std::pow(2.0, semitone / 12.0);
    double f2 = f1 * std::pow(2.0, interval / 12.0);
    size_t n = static_cast<size_t>(seconds * kSampleRate);
    std::vector<int16_t> out(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double f = i < n / 2 ? f1 : f2;
        // The phase is added up step by step instead of being computed as f * t, so the wave runs
        // on without a jump when the note changes halfway.
        phase += 2 * std::numbers::pi * f / kSampleRate;
        // Rises over the first 10 ms and falls over the last 40 ms; the smallest of the three
        // terms applies. An effect shorter than 50 ms never reaches full level.
        double env = std::min({1.0, t / 0.01, (seconds - t) / 0.04});
        out[i] = toSample(0.35 * env * std::sin(phase));
    }
    return out;
}

// A chord under a slow swell. Every partial and the swell complete a whole number of cycles in
// the track's length, so the last sample leads straight back into the first: it loops cleanly.
// The `index`-th track's chord stands a whole tone above the one before, so tracks differ.
std::vector<int16_t> musicLoop(size_t index, double seconds) {
    size_t n = static_cast<size_t>(seconds * kSampleRate);
    double root = 196.0 * std::pow(2.0, static_cast<double>(index % 12) * 2 / 12.0);
    // Rounding to whole cycles shifts the pitch by at most half a cycle per loop, which is 0.5 /
    // seconds Hz. Eight seconds of track 0 give 1568, 1960 and 2352 cycles, a major chord in the
    // ratio 4:5:6.
    double base = std::round(root * seconds);  // cycles per loop
    const double cycles[3] = {base, std::round(base * 1.25), std::round(base * 1.5)};
    // A whole number from 4 to 7, for the same reason as the partials. As roots repeat after 12
    // tracks and swells after 4, track 12 of equal length matches track 0.
    const double swells = static_cast<double>(4 + index % 4);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        double u = static_cast<double>(i) / static_cast<double>(n);  // 0..1 over the loop
        double swell = 0.6 + 0.4 * std::cos(2 * std::numbers::pi * swells * u);
        double v = 0;
        for (double c : cycles) v += std::sin(2 * std::numbers::pi * c * u);
        // Three partials at full swell add up to at most 0.36, so toSample has nothing to clamp.
        out[i] = toSample(0.12 * swell * v);
    }
    return out;
}

bool copyFile(const std::string& from, const fs::path& to, std::vector<std::string>& errors) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) errors.push_back("cannot copy " + from + " to " + to.string() + ": " + ec.message());
    return !ec;
}

// Makes `dir` an empty folder holding only the marker. A missing or empty folder is accepted; a
// filled one only if it carries the marker, and then everything in it is deleted, files added by
// hand included.
bool prepareFolder(const fs::path& dir, std::vector<std::string>& errors) {
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) {
            errors.push_back(dir.string() + " is not a folder");
            return false;
        }
        bool empty = fs::directory_iterator(dir, ec) == fs::directory_iterator();
        if (!empty && !fs::exists(dir / kMarker, ec)) {
            errors.push_back(dir.string() + " holds files that assetgen did not write; not touching it");
            return false;
        }
        for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    }
    fs::create_directories(dir, ec);
    // Written before any asset, so a run that breaks off halfway leaves a folder that the next run
    // can still clear.
    std::ofstream marker(dir / kMarker);
    marker << "A placeholder asset pack written by assetgen; the whole folder is rewritten on each run.\n";
    if (!marker) {
        errors.push_back("cannot write into " + dir.string());
        return false;
    }
    return true;
}

// Keeps SDL_ttf running for its lifetime. TTF_Quit is called only if the start succeeded, and
// IMG_Quit releases whatever SDL_image loaded while saving.
struct SdlSession {
    bool ok = false;
    SdlSession() { ok = TTF_Init() == 0; }
    ~SdlSession() {
        if (ok) TTF_Quit();
        IMG_Quit();
    }
};

}  // namespace

// Places frames in rows, trying widths of 64, 128 and so on until the result is no taller than
// wide. Three 60x40 frames at width 64 stack to a height of 124, which is too tall; at 128 two fit
// side by side and the third starts at y 42, giving 128x82. `out` is set only on success.
bool packAtlas(const std::vector<Frame>& frames, PackedAtlas& out, std::string& error) {
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Tallest first; ties keep manifest order, so the layout is the same on every run.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return frames[a].size.h > frames[b].size.h; });
    int widest = 0;
    for (const Frame& f : frames) widest = std::max(widest, f.size.w);
    if (widest + kGutter > kMaxTextureSide) {
        error = "a frame is wider than a texture may be";
        return false;
    }
    for (int width = 64; width <= kMaxTextureSide; width *= 2) {
        if (width < widest + kGutter) continue;
        std::vector<Placement> placed(frames.size());
        int x = 0, y = 0, shelf = 0;
        for (size_t i : order) {
            const Frame& f = frames[i];
            // Starts a new row. The widest frame is known to fit the width, so a frame always fits
            // once x is 0.
            if (x + f.size.w > width) {
                x = 0;
                y += shelf + kGutter;
                shelf = 0;
            }
            // Stored under the frame's original index although the loop runs in sorted order;
            // writeAtlas depends on this.
            placed[i] = Placement{f.name, x, y, f.size.w, f.size.h};
            x += f.size.w + kGutter;
            shelf = std::max(shelf, f.size.h);
        }
        int height = y + shelf;
        // At the largest width there is no wider one to try, so any height up to the limit is
        // accepted there.
        if (height <= width || (width == kMaxTextureSide && height <= kMaxTextureSide)) {
            out.width = width;
            // No frames, or only frames of zero height, would give height 0; a surface needs at
            // least one row.
            out.height = std::max(height, 1);
            out.frames = std::move(placed);
            return true;
        }
    }
    error = "the frames do not fit into a " + std::to_string(kMaxTextureSide) + " square texture";
    return false;
}

// Returns true only if this run added no error; entries already in `errors` do not count.
// Afterwards the folder may hold a partial pack if it returns false.
bool generatePack(const Manifest& manifest, const std::string& outDir, const std::string& fontFile,
                  std::vector<std::string>& errors) {
    size_t errorCount = errors.size();
    fs::path dir(outDir);
    // Comes before prepareFolder, so a wrong font path leaves the existing pack in place.
    if (!fs::exists(fontFile)) {
        errors.push_back("font " + fontFile + " not found");
        return false;
    }
    // Declared before the Labeler and therefore destroyed after it, which keeps SDL_ttf running
    // until the fonts are closed.
    SdlSession sdl;
    if (!sdl.ok) {
        errors.push_back(std::string("cannot start the font renderer: ") + TTF_GetError());
        return false;
    }
    if (!prepareFolder(dir, errors)) return false;
    Labeler labeler(fontFile);
    // Opens one size up front so that an unusable font is reported once, not for every label.
    if (!labeler.font(12)) {
        errors.push_back("cannot open font " + fontFile + ": " + TTF_GetError());
        return false;
    }
    // Effects and tracks are counted separately from other assets, so adding a picture changes no
    // sound, while inserting an effect shifts the notes of all effects after it.
    size_t effects = 0, tracks = 0;
    for (const Asset& a : manifest.assets()) {
        fs::path path = dir / a.name;
        std::error_code ec;
        // Asset names may contain folders, which must exist before a writer opens its file. A
        // failure here shows up as that writer's own error.
        fs::create_directories(path.parent_path(), ec);
        switch (a.kind) {
            case Kind::Picture: {
                SurfacePtr s = newSurface(a.size.w, a.size.h);
                if (!s) {
                    errors.push_back(a.name + ": " + SDL_GetError());
                    break;
                }
                drawPlaceholder(s.get(), SDL_Rect{0, 0, a.size.w, a.size.h}, a.name, a.fill, a.role, labeler,
                                a.mirrored);
                saveImage(s.get(), path, errors);
                break;
            }
            case Kind::Atlas:
                writeAtlas(a, dir, labeler, errors);
                break;
            case Kind::Particle:
                writeParticle(a, dir, errors);
                break;
            case Kind::Effect:
                writeWav(path, effectTone(effects++, a.seconds), errors);
                break;
            case Kind::Music:
                writeWav(path, musicLoop(tracks++, a.seconds), errors);
                break;
            case Kind::Font:
                copyFile(fontFile, path, errors);
                break;
        }
    }
    return errors.size() == errorCount;
}

}  // namespace assetpack
