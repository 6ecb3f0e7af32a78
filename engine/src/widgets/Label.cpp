#include "engine/widgets/Label.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An open font and the bytes it reads from (SDL_ttf reads the memory lazily).
struct OpenFont {
    std::shared_ptr<std::vector<uint8_t>> bytes;
    TTF_Font* font = nullptr;
};

// Fonts by (file, size), kept for the life of the process: labels are re-made on every
// screen, and opening a font parses the whole file. Main thread only.
class FontCache {
  public:
    static FontCache& instance() {
        static FontCache cache;
        return cache;
    }
    TTF_Font* open(const std::string& path, int points) {
        if (!ready()) return nullptr;
        const auto key = std::make_pair(path, points);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.font;
        std::shared_ptr<std::vector<uint8_t>> bytes;
        if (auto it = files_.find(path); it != files_.end()) {
            bytes = it->second;
        } else {
            // Through the engine's asset source: the font may lie inside the package's archive.
            Engine* engine = Engine::currentOrNull();
            auto read = engine ? engine->files().readBytes(path) : FileUtils().readBytes(path);
            if (!read || read->empty()) return nullptr;
            bytes = std::make_shared<std::vector<uint8_t>>(std::move(*read));
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
        TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, points) : nullptr;
        if (!font) return nullptr;
        files_[path] = bytes;
        fonts_[key] = OpenFont{bytes, font};
        return font;
    }
    // Reports a missing font name once; answers whether this is the first time.
    bool firstMiss(const std::string& name) { return missed_.insert(name).second; }

  private:
    bool ready() {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
        return true;
    }
    FontCache() = default;
    ~FontCache() {
        // Fonts stay open until exit; closing them after SDL_ttf was shut down would crash.
        if (TTF_WasInit() == 0) return;
        for (auto& [key, f] : fonts_) TTF_CloseFont(f.font);
    }
    std::map<std::pair<std::string, int>, OpenFont> fonts_;
    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files_;
    std::set<std::string> missed_;
};

std::vector<Label*>& liveLabels() {
    static std::vector<Label*> labels;
    return labels;
}

// The asset that holds a font name: the name as given when it ends in ".ttf", otherwise
// the name with ".ttf", then the name alone. Empty when none exists.
std::string findFontAsset(const std::string& name) {
    if (name.empty()) return {};
    const FileUtils* files = Engine::currentOrNull() ? &Engine::current().files() : nullptr;
    if (!files) return {};
    std::vector<std::string> candidates;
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
    // A font asset that cannot be loaded (damaged, not a font) is replaced as a missing one is.
    if (const std::string fallback = fallbackFontFile(fontName);
        fontFile_ != fallback && !FontCache::instance().open(fontFile_, points)) {
        if (FontCache::instance().firstMiss(fontFile_))
            log("Label: cannot load the font \"%s\" (%s); using %s", fontFile_.c_str(), TTF_GetError(),
                fallback.c_str());
        fontFile_ = fallback;
    }
    if (!FontCache::instance().open(fontFile_, points)) {
        log("Label: cannot load the font \"%s\" (%s); the label stays empty", fontFile_.c_str(),
            TTF_GetError());
        fontFile_.clear();
        texture_ = nullptr;
        Node::setContentSize(Size());
        return false;
    }
    render();
    return true;
}

void Label::setString(const std::string& text) {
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
    TTF_Font* font = fontFile_.empty()
                         ? nullptr
                         : FontCache::instance().open(fontFile_, std::max(1, int(std::lround(fontSize_))));
    if (!font || text_.empty()) {
        texture_ = nullptr;
        Node::setContentSize(Size());
        return;
    }
    const SDL_Color white{255, 255, 255, 255};
    // Wrapping at width 0 breaks lines only at '\n'.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, 0);
    SDL_Surface* rgba = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    if (!rgba) {
        log("Label: cannot render \"%s\" (%s)", text_.c_str(), TTF_GetError());
        texture_ = nullptr;
        Node::setContentSize(Size());
        return;
    }
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(size_t(rgba->w) * size_t(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + size_t(y) * size_t(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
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
    const Point local[4] = {{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}};
    const Point uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Point corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = state.transform.apply(local[i]);
    const float opacity = std::clamp(state.opacity, 0.0f, 1.0f);
    const Color3B c = color();
    const Color4B tint{c.r, c.g, c.b, uint8_t(std::lround(opacity * 255.0f))};
    if (tint.a == 0) return;
    drawQuad(renderer, texture_.get(), corners, uv, tint);
}

}  // namespace eng
