#include "engine/widgets/Label.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/render/Renderer.hpp"

namespace eng {

namespace {

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first, since the subtraction would wrap around for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string freetypeError(FT_Error error) {
    if (const char* text = FT_Error_String(error)) return text;
    return "FreeType error " + std::to_string(error);
}

// A font opened at one size, with the line metrics every label of it shares (whole pixels:
// the ascent places the baseline, the height is one line's, the line skip the step between
// lines).
struct OpenFont {
    FT_Face face = nullptr;
    int ascent = 0, height = 0, lineSkip = 0;
};

// Fonts by (file, size), kept for the life of the process: labels are re-made on every
// screen, and opening a font parses the whole file. The bytes of a file are read once and
// shared by its sizes (FreeType reads them lazily). Main thread only.
class FontCache {
  public:
    static FontCache& instance() {
        static FontCache cache;
        return cache;
    }
    // Null when the file cannot be read or is no font, with `error` saying why.
    const OpenFont* open(const std::string& path, int points, std::string* error = nullptr) {
        auto fail = [&](std::string why) -> const OpenFont* {
            if (error) *error = std::move(why);
            return nullptr;
        };
        if (!library_) return fail("the font renderer could not start");
        const auto key = std::make_pair(path, points);
        if (auto it = fonts_.find(key); it != fonts_.end()) return &it->second;
        std::shared_ptr<std::vector<uint8_t>> bytes;
        if (auto it = files_.find(path); it != files_.end()) {
            bytes = it->second;
        } else {
            auto read = FileUtils().readBytes(path);
            if (!read) return fail("file not found");
            if (read->empty()) return fail("empty file");
            bytes = std::make_shared<std::vector<uint8_t>>(std::move(*read));
        }
        FT_Face face = nullptr;
        if (FT_Error e = FT_New_Memory_Face(library_, bytes->data(), FT_Long(bytes->size()), 0, &face))
            return fail(freetypeError(e));
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return fail("not a scalable font");
        }
        // The size in points at 72 dpi: one point is one pixel, as the design space wants.
        if (FT_Error e = FT_Set_Char_Size(face, 0, FT_F26Dot6(points) * 64, 72, 72)) {
            FT_Done_Face(face);
            return fail(freetypeError(e));
        }
        const FT_Fixed scale = face->size->metrics.y_scale;
        auto ceilPixels = [](FT_Long v) { return int((v + 63) & -64) / 64; };
        OpenFont font;
        font.face = face;
        font.ascent = ceilPixels(FT_MulFix(face->ascender, scale));
        font.height = ceilPixels(FT_MulFix(face->ascender - face->descender, scale));
        font.lineSkip = ceilPixels(FT_MulFix(face->height, scale));
        files_[path] = bytes;
        return &(fonts_[key] = font);
    }
    // Reports a missing font name once; answers whether this is the first time.
    bool firstMiss(const std::string& name) { return missed_.insert(name).second; }

  private:
    FontCache() {
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~FontCache() {
        for (auto& [key, f] : fonts_) FT_Done_Face(f.face);
        if (library_) FT_Done_FreeType(library_);
    }
    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int>, OpenFont> fonts_;
    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files_;
    std::set<std::string> missed_;
};

// The code points of UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0 && end - p > extra;
        for (int i = 1; ok && i <= extra; ++i) {
            ok = (p[i] & 0xC0) == 0x80;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        out.push_back(cp);
        p += extra + 1;
    }
    return out;
}

// Renders text white on transparent, lines split at '\n' (a final one adds no empty line) and
// set flush left, one line height apart: each glyph hinted and anti-aliased at its whole-pixel
// pen position, the pen moving by the hinted advances. A line is as wide as its ink and its
// advances reach; the picture is as wide as its widest line. Empty when nothing could be
// rendered.
Image renderText(const OpenFont& font, const std::string& text, std::string& error) {
    struct Glyph {
        int x = 0, y = 0;  // top left of its bitmap in the line, before the line's shift
        int width = 0, rows = 0, pitch = 0;
        std::vector<uint8_t> coverage;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        int minX = 0, maxX = 0;
    };
    std::vector<Line> lines(1);
    FT_Face face = font.face;
    FT_Pos pen = 0;
    std::vector<char32_t> points = codePoints(text);
    if (!points.empty() && points.back() == '\n') points.pop_back();  // ends the last line, adds none
    for (char32_t cp : points) {
        Line& line = lines.back();
        if (cp == '\n') {
            line.maxX = std::max(line.maxX, int(pen >> 6));
            lines.emplace_back();
            pen = 0;
            continue;
        }
        if (FT_Error e = FT_Load_Char(face, FT_ULong(cp), FT_LOAD_DEFAULT | FT_LOAD_RENDER)) {
            error = freetypeError(e);
            return Image{};
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph g;
        g.x = int(pen >> 6) + slot->bitmap_left;
        g.y = font.ascent - slot->bitmap_top;
        g.width = int(bitmap.width);
        g.rows = int(bitmap.rows);
        g.pitch = bitmap.pitch;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && g.width > 0 && g.rows > 0) {
            const uint8_t* first =
                bitmap.pitch < 0 ? bitmap.buffer + (g.rows - 1) * -bitmap.pitch : bitmap.buffer;
            g.coverage.assign(first, first + size_t(g.rows) * size_t(std::abs(g.pitch)));
            g.pitch = std::abs(g.pitch);
        } else {
            g.width = g.rows = 0;
        }
        line.minX = std::min(line.minX, g.x);
        line.maxX = std::max(line.maxX, g.x + g.width);
        pen += slot->advance.x;
        line.glyphs.push_back(std::move(g));
    }
    lines.back().maxX = std::max(lines.back().maxX, int(pen >> 6));
    int width = 0;
    for (const Line& l : lines) width = std::max(width, l.maxX - l.minX);
    const int height = (int(lines.size()) - 1) * font.lineSkip + font.height;
    if (width <= 0 || height <= 0) {
        error = "nothing to draw";
        return Image{};
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(size_t(width) * size_t(height) * 4, 255);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const int top = int(n) * font.lineSkip;
        for (const Glyph& g : lines[n].glyphs)
            for (int y = 0; y < g.rows; ++y) {
                const int py = top + g.y + y;
                if (py < 0 || py >= height) continue;
                for (int x = 0; x < g.width; ++x) {
                    const int px = g.x - lines[n].minX + x;
                    if (px < 0 || px >= width) continue;
                    uint8_t& alpha = image.rgba[(size_t(py) * size_t(width) + size_t(px)) * 4 + 3];
                    alpha = std::max(alpha, g.coverage[size_t(y) * size_t(g.pitch) + size_t(x)]);
                }
            }
    }
    return image;
}

std::vector<Label*>& liveLabels() {
    // The pointers do not own the labels: the constructor adds each label and the destructor must
    // take it out, or reloadAllLabels would call a dead one.
    static std::vector<Label*> labels;
    return labels;
}

// The asset that holds a font name: the name as given when it ends in ".ttf", otherwise
// the name with ".ttf", then the name alone. Empty when none exists.
std::string findFontAsset(const std::string& name) {
    if (name.empty()) return {};
    const FileUtils* files = Engine::currentOrNull() ? &Engine::current().files() : nullptr;
    // Without an engine there are no assets to search, and the empty result sends the label to the
    // fallback font.
    if (!files) return {};
    std::vector<std::string> candidates;
    // The comparison is case-sensitive: "X.TTF" is first looked up as "X.TTF.ttf" and then as
    // given.
    if (endsWith(name, ".ttf")) {
        candidates = {name};
    } else {
        candidates = {name + ".ttf", name};
    }
    for (const auto& c : candidates)
        if (files->isFileExist(c)) return files->fullPathForFilename(c);
    return {};
}

}  // namespace

std::string Label::fallbackFontFile(const std::string& fontName) {
    const bool bold =
        fontName.find("Bold") != std::string::npos || fontName.find("bold") != std::string::npos;
    return std::string(kDejaVuDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

Ptr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto label = make<Label>();
    // The result is not checked; when no font loads, the caller still gets a label, but an empty
    // one.
    label->initWithString(text, fontName, fontSize);
    return label;
}

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
    liveLabels().push_back(this);
}

Label::~Label() {
    auto& labels = liveLabels();
    labels.erase(std::remove(labels.begin(), labels.end(), this), labels.end());
}

bool Label::openFont(const std::string& fontName, float fontSize) {
    std::string file = findFontAsset(fontName);
    if (file.empty()) file = fallbackFontFile(fontName);
    return FontCache::instance().open(file, std::max(1, int(std::lround(fontSize)))) != nullptr;
}

bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    fontFile_ = findFontAsset(fontName);
    if (fontFile_.empty()) {
        fontFile_ = fallbackFontFile(fontName);
        if (FontCache::instance().firstMiss(fontName))
            log("Label: font \"%s\" is not in the assets; using %s", fontName.c_str(), fontFile_.c_str());
    }
    const int points = std::max(1, int(std::lround(fontSize)));
    std::string why;
    // A font asset that cannot be loaded (damaged, not a font) is replaced as a missing one is.
    if (const std::string fallback = fallbackFontFile(fontName);
        fontFile_ != fallback && !FontCache::instance().open(fontFile_, points, &why)) {
        if (FontCache::instance().firstMiss(fontFile_))
            log("Label: cannot load the font \"%s\" (%s); using %s", fontFile_.c_str(), why.c_str(),
                fallback.c_str());
        fontFile_ = fallback;
    }
    if (!FontCache::instance().open(fontFile_, points, &why)) {
        log("Label: cannot load the font \"%s\" (%s); the label stays empty", fontFile_.c_str(), why.c_str());
        fontFile_.clear();
        texture_ = nullptr;
        Node::setContentSize(Size());
        return false;
    }
    render();
    return true;
}

void Label::setString(const std::string& text) {
    // The same text needs no new rendering, which would build and replace the whole picture.
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::reloadGlyphs() {
    render();
}

void Label::reloadAllLabels() {
    // A copy: rendering never creates or destroys labels, but stay safe if it did.
    const std::vector<Label*> labels = liveLabels();
    for (Label* l : labels) l->reloadGlyphs();
}

size_t Label::liveLabelCount() {
    return liveLabels().size();
}

void Label::render() {
    const OpenFont* font =
        fontFile_.empty() ? nullptr
                          : FontCache::instance().open(fontFile_, std::max(1, int(std::lround(fontSize_))));
    if (!font || text_.empty()) {
        texture_ = nullptr;
        Node::setContentSize(Size());
        return;
    }
    std::string why;
    Image image = renderText(*font, text_, why);
    if (image.empty()) {
        log("Label: cannot render \"%s\" (%s)", text_.c_str(), why.c_str());
        texture_ = nullptr;
        Node::setContentSize(Size());
        return;
    }
    const Size size(float(image.width), float(image.height));
    if (texture_) {
        texture_->replaceImage(std::move(image));
    } else {
        texture_ = Texture::create(std::move(image), "label:" + fontName_);
    }
    Node::setContentSize(texture_ ? size : Size());
}

void Label::prepareTextures(Renderer& renderer) const {
    if (texture_) renderer.prepare(*texture_);
    Node::prepareTextures(renderer);
}

void Label::draw(Renderer& renderer, const DrawState& state) {
    if (!texture_) return;
    const Size s = contentSize();
    // Corners run bl, br, tr, tl. The image's first row is the top of the text, so v is 1 at the
    // bottom and 0 at the top.
    const Point local[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
    const Point uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Point corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = state.transform.apply(local[i]);
    const float opacity = std::clamp(state.opacity, 0.0f, 1.0f);
    const Color3B c = color();
    const Color4B tint{c.r, c.g, c.b, uint8_t(std::lround(opacity * 255.0f))};
    // A fully transparent label is not sent to the renderer.
    if (tint.a == 0) return;
    drawQuad(renderer, texture_.get(), corners, uv, tint);
}

}  // namespace eng
