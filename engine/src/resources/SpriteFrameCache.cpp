/*
 * Parses sprite atlases from property lists and serves their frames by name. parseAtlas() turns
 * bytes into an AtlasInfo, atlasTextureName() finds the picture, and addSpriteFramesWithFile()
 * joins both into SpriteFrame objects. Two maps work together: atlases_ keeps what each file
 * contributed and when it was loaded, while frames_ holds the one frame that currently answers to
 * a name, and removal uses the first to repair the second. holds_ counts the users of an atlas,
 * and the last release unloads it. atlases_ and holds_ share the key made by atlasKey(), so they
 * must be looked up through it.
 */
#include "engine/resources/SpriteFrameCache.hpp"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

#include "base/Decimal.hpp"
#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "resources/PlistReader.hpp"

namespace eng {

// --- parsing ---------------------------------------------------------------------------

namespace {

using PlistPtr = plistv::Ptr;
using plistv::boolean;
using plistv::number;
using plistv::text;

// "{{x,y},{w,h}}", "{x,y}", "{w,h}": the numbers in order, braces, commas and spaces between.
bool numbers(plist_t node, float* out, int count) {
    // Braces and commas are mere separators and their nesting is not checked, so "{{1,2},{3,4}}"
    // and "1 2 3 4" read alike. Exactly `count` numbers must be present; after false, `out` may be
    // partly filled.
    auto s = text(node);
    if (!s) return false;
    const char* p = s->data();
    const char* end = p + s->size();
    int n = 0;
    while (p < end) {
        char c = *p;
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        if (n == count) return false;
        // parseDecimal also moves p past the number; nothing else in this branch advances it.
        const auto v = parseDecimal(p, end);
        if (!v || !std::isfinite(*v)) return false;
        out[n++] = float(*v);
    }
    return n == count;
}

// Null when the key is missing, which number(), boolean() and text() accept, so the result can go
// straight to them.
plist_t item(plist_t dict, const char* key) {
    return plist_dict_get_item(dict, key);
}

// The keys present decide the layout, not the format number in the metadata, and the first match
// wins: a dictionary with both "frame" and "textureRect" is read by the first branch. The frame is
// built in a local and appended after the last check, so a failure adds nothing to `out`.
bool readFrame(const std::string& name, plist_t dict, AtlasInfo& out, std::string& error) {
    AtlasFrameInfo f;
    f.name = name;
    std::vector<std::string> aliases;
    auto bad = [&](const char* what) {
        error = "frame \"" + name + "\" has a bad " + what;
        return false;
    };
    if (item(dict, "frame")) {  // formats 1 and 2
        float r[4], o[2] = {0, 0}, s[2];
        if (!numbers(item(dict, "frame"), r, 4)) return bad("frame rect");
        if (item(dict, "offset") && !numbers(item(dict, "offset"), o, 2)) return bad("offset");
        f.rect = Rect(r[0], r[1], r[2], r[3]);
        f.offset = Point(o[0], o[1]);
        if (item(dict, "sourceSize")) {
            if (!numbers(item(dict, "sourceSize"), s, 2)) return bad("sourceSize");
            f.sourceSize = Size(s[0], s[1]);
        } else {
            // With no source size given, the frame counts as untrimmed: its full size is the size
            // of its rect.
            f.sourceSize = f.rect.size;
        }
        if (plist_t rot = item(dict, "rotated")) {
            auto b = boolean(rot);
            // A flag that is present but unreadable fails the frame instead of passing as
            // unrotated, because rotation swaps the area the frame covers in the texture.
            if (!b) return bad("rotated flag");
            f.rotated = *b;
        }
    } else if (item(dict, "textureRect")) {  // format 3
        float r[4], o[2] = {0, 0}, s[2];
        if (!numbers(item(dict, "textureRect"), r, 4)) return bad("textureRect");
        if (item(dict, "spriteOffset") && !numbers(item(dict, "spriteOffset"), o, 2))
            return bad("spriteOffset");
        f.rect = Rect(r[0], r[1], r[2], r[3]);
        f.offset = Point(o[0], o[1]);
        if (item(dict, "spriteSourceSize")) {
            if (!numbers(item(dict, "spriteSourceSize"), s, 2)) return bad("spriteSourceSize");
            f.sourceSize = Size(s[0], s[1]);
        } else {
            f.sourceSize = f.rect.size;
        }
        if (plist_t rot = item(dict, "textureRotated")) {
            auto b = boolean(rot);
            if (!b) return bad("textureRotated flag");
            f.rotated = *b;
        }
        // Aliases are optional extras: a value that is not an array, or an entry that is not a
        // text, is skipped without an error.
        if (plist_t list = item(dict, "aliases"); list && plist_get_node_type(list) == PLIST_ARRAY) {
            for (uint32_t i = 0; i < plist_array_get_size(list); ++i)
                if (auto a = text(plist_array_get_item(list, i))) aliases.push_back(*a);
        }
    } else if (item(dict, "x")) {  // format 0
        auto x = number(item(dict, "x")), y = number(item(dict, "y"));
        auto w = number(item(dict, "width")), h = number(item(dict, "height"));
        if (!x || !y || !w || !h) return bad("rect");
        f.rect = Rect(float(*x), float(*y), float(*w), float(*h));
        // Unlike the rect, the offsets are optional here: missing or unreadable ones count as 0.
        f.offset = Point(float(number(item(dict, "offsetX")).value_or(0)),
                         float(number(item(dict, "offsetY")).value_or(0)));
        auto ow = number(item(dict, "originalWidth")), oh = number(item(dict, "originalHeight"));
        // The sign is dropped, so -64 by 32 becomes 64 by 32. If either side is missing or zero,
        // both come from the rect.
        f.sourceSize = (ow && oh && *ow != 0 && *oh != 0) ? Size(float(std::fabs(*ow)), float(std::fabs(*oh)))
                                                          : f.rect.size;
    } else {
        error = "frame \"" + name + "\" has no rect";
        return false;
    }
    const Rect& r = f.rect;
    // Written as a negated "all good" test so that NaN fails, since each comparison with it is
    // false. The sum catches infinities, which can still arrive here because format 0 values skip
    // the finite check in numbers().
    if (!(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0 &&
          std::isfinite(r.origin.x + r.origin.y + r.size.width + r.size.height)))
        return bad("frame rect");
    // Offsets may be negative, as trimming can shift a frame either way; sizes may not.
    if (!(f.sourceSize.width >= 0 && f.sourceSize.height >= 0 && std::isfinite(f.offset.x + f.offset.y)))
        return bad("source size");
    out.frames.push_back(f);
    // Each alias is a full copy of the frame that differs in name alone, so later code need not
    // know about aliases.
    for (auto& alias : aliases) {
        out.frames.push_back(f);
        out.frames.back().name = std::move(alias);
    }
    return true;
}

}  // namespace

bool parseAtlas(const std::vector<uint8_t>& plistBytes, AtlasInfo& out, std::string& error) {
    out = AtlasInfo{};
    // root owns the whole tree. raw and the nodes reached from it are borrowed and die with it on
    // return, so names and texts are copied into `out`.
    PlistPtr root = plistv::parse(plistBytes, error);
    plist_t raw = static_cast<plist_t>(root.get());
    if (!raw) return false;
    if (plist_get_node_type(raw) != PLIST_DICT) {
        error = "not a property list";
        return false;
    }
    if (plist_t meta = item(raw, "metadata"); meta && plist_get_node_type(meta) == PLIST_DICT) {
        // A missing or unreadable format number is accepted, since readFrame() goes by the keys of
        // each frame.
        if (auto format = number(item(meta, "format")); format && (*format < 0 || *format > 3)) {
            error = "unsupported sprite-sheet format " + std::to_string(int(*format));
            return false;
        }
        out.textureFileName = text(item(meta, "textureFileName")).value_or("");
        if (out.textureFileName.empty())
            out.textureFileName = text(item(meta, "realTextureFileName")).value_or("");
    }
    plist_t frames = item(raw, "frames");
    if (!frames || plist_get_node_type(frames) != PLIST_DICT) {
        error = "no \"frames\" dictionary";
        return false;
    }
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(frames, &iter);
    bool ok = true;
    while (iter) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(frames, iter, &key, &value);
        // libplist marks the end of the dictionary with a null value. The key is a copy the caller
        // must free, so it is released on this path as well as after its text is taken.
        if (!value) {
            std::free(key);
            break;
        }
        std::string name = key ? key : "";
        std::free(key);
        if (plist_get_node_type(value) != PLIST_DICT) {
            error = "frame \"" + name + "\" is not a dictionary";
            ok = false;
            break;
        }
        if (!readFrame(name, value, out, error)) {
            ok = false;
            break;
        }
    }
    // Each way out of the loop is a break, so the iterator is freed here on success and failure
    // alike.
    std::free(iter);
    if (!ok) out = AtlasInfo{};
    return ok;
}

// For "maps/hero.plist", a listed texture "img/a.png" gives "maps/img/a.png", an absolute path
// stays as it is, and no listed texture gives "maps/hero.png".
std::string atlasTextureName(const std::string& plist, const AtlasInfo& info) {
    // The texture sits next to the plist.
    const size_t slash = plist.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : plist.substr(0, slash + 1);
    std::string textureName = info.textureFileName;
    if (textureName.empty()) {
        // A dot before the last slash belongs to a folder: "v1.2/hero" becomes "v1.2/hero.png",
        // not "v1.png".
        const size_t dot = plist.find_last_of('.');
        textureName =
            (dot == std::string::npos || (slash != std::string::npos && dot < slash) ? plist
                                                                                     : plist.substr(0, dot)) +
            ".png";
    } else if (textureName.front() != '/') {
        textureName = dir + textureName;
    }
    return textureName;
}

// --- the cache --------------------------------------------------------------------------

std::string SpriteFrameCache::atlasKey(const std::string& plist) const {
    // Names that resolve to the same full path share one entry. Without an engine the name itself
    // is the key.
    Engine* engine = Engine::currentOrNull();
    return engine ? engine->files().fullPathForFilename(plist) : plist;
}

bool SpriteFrameCache::isLoaded(const std::string& plist) const {
    return atlases_.count(atlasKey(plist)) != 0;
}

// Everything up to the last frame check works on locals, so a failed load leaves frames_ and
// atlases_ as they were. An atlas already loaded returns true without being read again.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string key = atlasKey(plist);
    if (atlases_.count(key)) return true;
    auto fail = [&](const std::string& why) {
        log("SpriteFrameCache: cannot load atlas \"%s\": %s", plist.c_str(), why.c_str());
        return false;
    };
    Engine& engine = Engine::current();
    AtlasInfo info;
    std::string error, textureName;
    // Read and decoded ahead by a loader thread (TextureCache::prefetchAtlas), or read now.
    Ptr<Texture> texture = engine.textures().takeAtlas(key, info, textureName, error);
    if (!texture && !error.empty()) return fail(error);
    // Neither a texture nor an error means nothing was prepared ahead, so the atlas is read here.
    if (!texture) {
        auto bytes = engine.files().readBytes(key);
        if (!bytes) return fail("file not found");
        if (!parseAtlas(*bytes, info, error)) return fail("corrupt: " + error);
        textureName = atlasTextureName(plist, info);
        texture = engine.textures().addImage(textureName, error);
        if (!texture) return fail("texture \"" + textureName + "\": " + error);
    }

    const float tw = float(texture->width()), th = float(texture->height());
    Atlas atlas;
    // A rising number that lets removeSpriteFramesFromFile() tell which atlas is newest. A failed
    // load leaves a gap, which does no harm as the numbers are only compared.
    atlas.order = ++loads_;
    for (const AtlasFrameInfo& f : info.frames) {
        // A rotated frame occupies its height across and its width down in the texture.
        const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        // A rotated frame 30 wide and 50 high at x 100 spans 50 across, so the texture must be at
        // least 150 wide. Ending exactly on the edge is allowed.
        if (f.rect.origin.x + w > tw || f.rect.origin.y + h > th)
            return fail("corrupt: frame \"" + f.name + "\" lies outside the texture \"" + textureName + "\"");
        atlas.frames.emplace_back(
            f.name, SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.sourceSize, f.name));
    }
    // The newest load wins a shared name. The older frame stays listed in its own atlas, from
    // where removal can bring it back.
    for (const auto& [name, frame] : atlas.frames) frames_[name] = frame;
    atlases_.emplace(key, std::move(atlas));
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = atlases_.find(atlasKey(plist));
    if (it == atlases_.end()) return;
    // Taken out of the map before the loop, so the search for a successor cannot find the atlas
    // being removed, while its frames remain at hand for comparison.
    Atlas gone = std::move(it->second);
    atlases_.erase(it);
    for (const auto& [name, frame] : gone.frames) {
        auto shown = frames_.find(name);
        // The name may by now belong to a newer atlas or to addSpriteFrame(); such an entry is
        // left alone.
        if (shown == frames_.end() || shown->second != frame) continue;
        // Another loaded atlas with the name takes over: the newest of them.
        Ptr<SpriteFrame> next;
        uint64_t best = 0;
        for (const auto& [otherKey, other] : atlases_) {
            // best rises only when the name is found, so a newer atlas lacking it does not shut
            // out an older one that has it. With orders 2 and 5 both holding the name, 5 wins
            // whichever is visited first.
            if (other.order < best) continue;
            for (const auto& [otherName, otherFrame] : other.frames)
                if (otherName == name) {
                    next = otherFrame;
                    best = other.order;
                    break;
                }
        }
        if (next)
            shown->second = next;
        else
            frames_.erase(shown);
    }
}

// The silent lookup: a missing name gives null. spriteFrameByName() gives the same answer but logs
// the miss.
Ptr<SpriteFrame> SpriteFrameCache::findFrame(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

Ptr<SpriteFrame> SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    Ptr<SpriteFrame> frame = findFrame(name);
    if (!frame) log("SpriteFrameCache: no frame \"%s\" in the loaded atlases", name.c_str());
    return frame;
}

void SpriteFrameCache::addSpriteFrame(const Ptr<SpriteFrame>& frame, const std::string& name) {
    // Such a frame belongs to no atlas. If an atlas loaded later takes its name, removing that
    // atlas does not bring it back, since the search covers atlases_ alone.
    if (frame) frames_[name] = frame;
}

bool SpriteFrameCache::retainAtlas(const std::string& plist) {
    // Counted before loading and kept even when the load fails, so each call needs its
    // releaseAtlas() whatever it returned.
    ++holds_[atlasKey(plist)];
    return addSpriteFramesWithFile(plist);
}

// With two holds, the first release only lowers the count and the second unloads. A release
// without a hold does nothing, whereas calling removeSpriteFramesFromFile() directly ignores the
// count.
void SpriteFrameCache::releaseAtlas(const std::string& plist) {
    auto it = holds_.find(atlasKey(plist));
    if (it == holds_.end()) return;
    if (--it->second > 0) return;
    holds_.erase(it);
    removeSpriteFramesFromFile(plist);
}

int SpriteFrameCache::atlasHolds(const std::string& plist) const {
    auto it = holds_.find(atlasKey(plist));
    return it == holds_.end() ? 0 : it->second;
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    atlases_.clear();
    // Holds go too, so a releaseAtlas() still due from before finds no entry and does nothing,
    // unless the atlas has been retained again.
    holds_.clear();
}

}  // namespace eng
