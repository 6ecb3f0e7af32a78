/*
 * Reads a line-based text manifest of asset files grouped into screen sections, and answers
 * lookups on the result. Text reaches Manifest::parse from a file through load or from the
 * built-in array through builtIn, and chooseFor picks between the two. The parser works line by
 * line, carrying the current section, atlas and role from one line to the next, so line order
 * matters. It gathers errors as it goes, checks rules that span the whole manifest at the end, and
 * yields a manifest only when it added no error. The lookup methods then scan the stored sections
 * and assets and return pointers into them.
 */
#include "assetpack/Manifest.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace assetpack {

// The extern is needed because a const array at namespace scope otherwise has internal linkage.
// The array must end in a null character, since builtIn passes it to parse as a plain C string.
extern const char kBuiltInManifest[];

// Apart from the "?" fallback, these words match the keywords parse accepts, so its error messages
// quote what the manifest writer typed.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Picture:
            return "picture";
        case Kind::Atlas:
            return "atlas";
        case Kind::Particle:
            return "particle";
        case Kind::Effect:
            return "effect";
        case Kind::Music:
            return "music";
        case Kind::Font:
            return "font";
    }
    // Reached only for a value that is not one of the listed kinds.
    return "?";
}

namespace {

// Splits on runs of spaces and tabs. The views point into the caller's line, so they are valid
// only as long as that text is.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line; the test keeps that from adding an
        // empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Succeeds only if the whole text is one number: "12px" stops early, "" has no digits, and a value
// too large for int sets ec. A minus sign is accepted, so callers check the range themselves.
// After a false return, out may still have been overwritten.
bool parseInt(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "640x480"
bool parseSize(std::string_view text, Size& out) {
    // Splits at the first 'x', so "640x480x2" leaves "480x2" as the height, which parseInt
    // rejects. Both sides must lie in 1 to 8192.
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    return parseInt(text.substr(0, x), out.w) && parseInt(text.substr(x + 1), out.h) && out.w > 0 &&
           out.h > 0 && out.w <= 8192 && out.h <= 8192;
}

// "fill=128"
bool parseFill(std::string_view text, int& out) {
    // substr clamps its length, so a text shorter than five characters just compares unequal. Once
    // the prefix matches, substr(5) is within bounds, and a bare "fill=" fails as an empty number.
    if (text.substr(0, 5) != "fill=") return false;
    return parseInt(text.substr(5), out) && out >= 0 && out <= 255;
}

// "1.5s"
bool parseSeconds(std::string_view text, double& out) {
    if (text.size() < 2 || text.back() != 's') return false;
    std::string number(text.substr(0, text.size() - 1));
    std::istringstream in(number);
    // The classic locale makes '.' the decimal point whatever global locale the program has set.
    in.imbue(std::locale::classic());
    in >> out;
    // The eof test rejects leftovers: "1.5xs" loses its final 's', reads 1.5 and stops at 'x'
    // before the end.
    return !in.fail() && in.eof() && out > 0 && out <= 60;
}

// A file name must stay inside the asset root.
bool safeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is noticed: in "a/" start becomes 2, equal to the
    // size, and the empty last part is refused. "a//b" fails on its empty middle part.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string replaceExtension(std::string_view name, std::string_view suffix) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a directory, not an extension. With ".png",
    // "ui/hud.atlas" becomes "ui/hud.png", while "v1.2/hud" becomes "v1.2/hud.png".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) dot = name.size();
    return std::string(name.substr(0, dot)) + std::string(suffix);
}

}  // namespace

std::string atlasTextureName(std::string_view atlas) {
    return replaceExtension(atlas, ".png");
}

// The suffix replaces the extension and adds to the stem, so "fx/spark.dat" gives
// "fx/spark_particle.png".
std::string particleTextureName(std::string_view particle) {
    return replaceExtension(particle, "_particle.png");
}

// Bad lines are reported and skipped rather than ending the parse, so one run can list many
// errors. Errors are appended to whatever the caller's vector already holds.
std::optional<Manifest> Manifest::parse(std::string_view text, std::vector<std::string>& errors) {
    Manifest m;
    // Stores indexes rather than pointers, because m.assets_ may reallocate as it grows.
    std::map<std::string, size_t, std::less<>> byName;           // asset name -> index
    std::map<std::string, std::string, std::less<>> frameOwner;  // frame -> atlas
    Section* section = nullptr;
    Asset* atlas = nullptr;  // the atlas the next frame lines belong to
    std::string role;        // the role of the picture and frame lines that follow
    // Remembers how many errors the caller passed in, so that only those added here make the parse
    // fail.
    size_t errorCount = errors.size();
    int lineNo = 0;

    auto fail = [&](const std::string& message) {
        errors.push_back("line " + std::to_string(lineNo) + ": " + message);
    };

    size_t pos = 0;
    // Each pass moves pos one past the newline; on the last line, end is the text size, so pos
    // goes beyond it and the loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // A '#' starts a comment anywhere in a line, so neither file names nor roles can contain
        // one.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Lines ending in CR LF keep the CR after the split at the newline, and it would otherwise
        // stick to the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto words = splitWords(line);
        if (words.empty()) continue;
        std::string_view keyword = words[0];

        if (keyword == "screen") {
            if (words.size() != 2) {
                fail("expected: screen NAME");
                continue;
            }
            if (m.section(words[1])) {
                fail("section " + std::string(words[1]) + " appears twice");
                continue;
            }
            m.sections_.push_back(Section{std::string(words[1]), {}, {}});
            // Taken afresh after every push_back, since growing the vector can move the sections.
            // The new section also starts with no open atlas and no role.
            section = &m.sections_.back();
            atlas = nullptr;
            role.clear();
            continue;
        }
        // The rest of the line, spaces included, is the role of the picture and frame lines that
        // follow, up to the next role or screen line; a bare "role" clears it.
        if (keyword == "role") {
            // The keyword is the first word, so the first "role" found is the keyword itself, even
            // if the role text repeats it.
            std::string_view rest = line.substr(line.find("role") + 4);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
            role = std::string(rest);
            continue;
        }
        if (!section) {
            fail("'" + std::string(keyword) + "' before the first screen line");
            continue;
        }
        if (keyword == "uses") {
            if (words.size() != 2) {
                fail("expected: uses NAME");
                continue;
            }
            // The name is not looked up yet, as the section may be declared further down; the
            // check after the loop does that.
            section->uses.emplace_back(words[1]);
            continue;
        }
        if (keyword == "frame") {
            Frame frame;
            if (!atlas) {
                fail("frame outside an atlas");
                continue;
            }
            if (words.size() < 3 || words.size() > 4 || !parseSize(words[2], frame.size) ||
                (words.size() == 4 && !parseFill(words[3], frame.fill))) {
                fail("expected: frame NAME WxH [fill=0-255]");
                continue;
            }
            frame.name = std::string(words[1]);
            frame.role = role;
            auto owner = frameOwner.find(frame.name);
            // A frame name may belong to one atlas only. Repeating it in the same atlas is
            // allowed, for instance when a second section lists that atlas again.
            if (owner != frameOwner.end() && owner->second != atlas->name) {
                fail("frame " + frame.name + " is already in " + owner->second);
                continue;
            }
            auto same = std::find_if(atlas->frames.begin(), atlas->frames.end(),
                                     [&](const Frame& f) { return f.name == frame.name; });
            if (same != atlas->frames.end()) {
                // A repeat adds no second entry. It must agree on size, and it can supply a role
                // only where none was given; the fill of the first listing stays.
                if (same->size != frame.size) fail("frame " + frame.name + " listed with two sizes");
                if (same->role.empty()) same->role = frame.role;
                continue;
            }
            frameOwner.emplace(frame.name, atlas->name);
            atlas->frames.push_back(std::move(frame));
            continue;
        }

        Asset asset;
        if (keyword == "picture")
            asset.kind = Kind::Picture;
        else if (keyword == "atlas")
            asset.kind = Kind::Atlas;
        else if (keyword == "particle")
            asset.kind = Kind::Particle;
        else if (keyword == "effect")
            asset.kind = Kind::Effect;
        else if (keyword == "music")
            asset.kind = Kind::Music;
        else if (keyword == "font")
            asset.kind = Kind::Font;
        else {
            fail("unknown keyword '" + std::string(keyword) + "'");
            continue;
        }
        // Closes the open atlas before anything can fail or m.assets_ can grow. Growth could leave
        // the pointer dangling, and after a rejected line the frames below would otherwise join
        // the previous atlas.
        atlas = nullptr;
        if (words.size() < 2 || !safeName(words[1])) {
            fail(std::string("expected: ") + kindName(asset.kind) + " FILE (a relative path)");
            continue;
        }
        asset.name = std::string(words[1]);
        if (asset.kind == Kind::Picture) asset.role = role;
        bool ok = true;
        switch (asset.kind) {
            case Kind::Picture:
                ok = words.size() >= 3 && words.size() <= 5 && parseSize(words[2], asset.size);
                for (size_t i = 3; ok && i < words.size(); ++i) {
                    // The fill is accepted only as the fourth word and "mirrored" only once. So
                    // "fill=128 mirrored" passes, while "mirrored fill=128" and "mirrored
                    // mirrored" both fail at the fifth word.
                    if (words[i] == "mirrored" && !asset.mirrored)
                        asset.mirrored = true;
                    else
                        ok = i == 3 && parseFill(words[i], asset.fill);
                }
                if (!ok) fail("expected: picture FILE WxH [fill=0-255] [mirrored]");
                break;
            case Kind::Effect:
                // Default length, replaced when the line gives its own, such as "1.5s".
                asset.seconds = 0.4;
                ok = words.size() == 2 || (words.size() == 3 && parseSeconds(words[2], asset.seconds));
                if (!ok) fail("expected: effect FILE [SECONDSs]");
                break;
            case Kind::Music:
                asset.seconds = 4.0;
                ok = words.size() == 2;
                if (!ok) fail("expected: music FILE");
                break;
            default:
                ok = words.size() == 2;
                if (!ok) fail(std::string("expected: ") + kindName(asset.kind) + " FILE");
                break;
        }
        if (!ok) continue;

        Asset* target = nullptr;
        if (auto it = byName.find(asset.name); it != byName.end()) {
            // The file was listed before, so the existing asset is shared between sections. Kind
            // and picture size must agree; other attributes of the repeated line, such as fill or
            // seconds, are dropped.
            Asset& known = m.assets_[it->second];
            if (known.kind != asset.kind) {
                fail(asset.name + " is listed both as " + kindName(known.kind) + " and as " +
                     kindName(asset.kind));
                continue;
            }
            if (known.kind == Kind::Picture && known.size != asset.size) {
                fail(asset.name + " is listed with two sizes");
                continue;
            }
            if (known.role.empty()) known.role = asset.role;  // the first role given stands
            target = &known;
        } else {
            // The index is recorded before the push_back, when the current size is the slot the
            // asset will take, and before the move empties asset.name.
            byName.emplace(asset.name, m.assets_.size());
            m.assets_.push_back(std::move(asset));
            target = &m.assets_.back();
        }
        // Keeps the two directions in step: the asset names its sections and the section names its
        // assets, each once even if a file is listed twice under one screen.
        if (std::find(target->sections.begin(), target->sections.end(), section->name) ==
            target->sections.end()) {
            target->sections.push_back(section->name);
            section->assets.push_back(target->name);
        }
        // Set after any push_back, so the pointer stays good for the frame lines up to the next
        // asset or screen line. An atlas listed again can gain further frames.
        if (target->kind == Kind::Atlas) atlas = target;
    }

    // Whole-manifest rules: references resolve, generated names do not collide.
    for (const Section& s : m.sections_) {
        for (const std::string& used : s.uses) {
            if (!m.section(used)) {
                errors.push_back(s.name + " uses unknown section " + used);
            }
        }
    }
    for (const Asset& a : m.assets_) {
        if (a.kind == Kind::Atlas && a.frames.empty())
            errors.push_back("atlas " + a.name + " lists no frame");
        std::string derived;
        if (a.kind == Kind::Atlas) derived = atlasTextureName(a.name);
        if (a.kind == Kind::Particle) derived = particleTextureName(a.name);
        // Runs once all names are known, so the order of lines does not matter. For example,
        // "ui/hud.atlas" collides with a listed "ui/hud.png".
        if (!derived.empty() && byName.count(derived)) {
            errors.push_back("the texture of " + a.name + " (" + derived + ") collides with a listed file");
        }
    }
    if (errors.size() != errorCount) return std::nullopt;
    return m;
}

// Binary mode leaves line endings untouched, and parse strips the CR itself.
std::optional<Manifest> Manifest::load(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back("cannot read " + path);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), errors);
}

// An empty path selects the built-in manifest and leaves storage alone. Otherwise the result
// points into storage, which the caller must keep alive and unchanged while using it. On failure
// the errors go to stderr, storage is left empty and null is returned.
const Manifest* Manifest::chooseFor(const std::string& path, std::optional<Manifest>& storage) {
    if (path.empty()) return &builtIn();
    std::vector<std::string> errors;
    storage = load(path, errors);
    if (!storage) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", path.c_str(), e.c_str());
        return nullptr;
    }
    return &*storage;
}

const Manifest& Manifest::builtIn() {
    // Parsed on the first call only; the language guarantees one initialisation even with
    // concurrent callers. The reference stays valid until static objects are destroyed at exit.
    static const Manifest manifest = [] {
        std::vector<std::string> errors;
        auto parsed = parse(kBuiltInManifest, errors);
        // The build parses the same text with assetgen first, so this cannot fail in a build
        // that got this far; an empty manifest is the harmless answer if it ever did.
        return parsed ? std::move(*parsed) : Manifest{};
    }();
    return manifest;
}

// The match is exact and the scan linear. The pointer refers to an element of assets_, so it must
// not outlive this manifest.
const Asset* Manifest::find(std::string_view name) const {
    for (const Asset& a : assets_) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

const Section* Manifest::section(std::string_view name) const {
    for (const Section& s : sections_) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// At most one atlas can match, because parse refuses a frame name that is already in another
// atlas.
const Asset* Manifest::atlasOfFrame(std::string_view frame) const {
    for (const Asset& a : assets_) {
        if (a.kind != Kind::Atlas) continue;
        for (const Frame& f : a.frames) {
            if (f.name == frame) return &a;
        }
    }
    return nullptr;
}

// Lists a section's own assets first, then those of the sections it uses, in the order written. An
// asset reached by several routes appears once, at its first position. An unknown name gives an
// empty list.
std::vector<const Asset*> Manifest::assetsFor(std::string_view name) const {
    std::vector<const Asset*> out;
    std::set<std::string, std::less<>> seenSections;
    std::set<const Asset*> seenAssets;
    // Depth-first over `uses`; a cycle simply stops at a section already visited.
    auto visit = [&](auto& self, std::string_view sectionName) -> void {
        const Section* s = section(sectionName);
        // The section is marked before its uses are followed. If A uses B and B uses A, the second
        // visit to A returns here.
        if (!s || !seenSections.emplace(sectionName).second) return;
        for (const std::string& assetName : s->assets) {
            const Asset* a = find(assetName);
            if (a && seenAssets.insert(a).second) out.push_back(a);
        }
        for (const std::string& used : s->uses) self(self, used);
    };
    visit(visit, name);
    return out;
}

}  // namespace assetpack
