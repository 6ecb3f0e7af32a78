#pragma once
// The asset manifest: every file the app names, grouped by the screen class that loads it.
// The text format is described at the top of tools/assets/manifest.txt; one parser serves the
// generator, the checker and the tests.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetpack {

enum class Kind { Picture, Atlas, Particle, Effect, Music, Font };

// The manifest keyword of a kind ("picture", "atlas", ...).
const char* kindName(Kind kind);

struct Size {
    int w = 0;
    int h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Frame {
    std::string name;
    Size size;
    int fill = 255;  // placeholder fill opacity, 0-255
    // What the picture is on its screen ("more button"); may be empty.
    std::string role = {};
};

struct Asset {
    Kind kind = Kind::Picture;
    std::string name;  // path relative to the asset root, e.g. "plugs/ads/images/Ad_bg.png"
    Size size;         // pictures only
    int fill = 255;    // pictures only
    // Pictures only: what it is on its screen ("story button"); may be empty.
    std::string role = {};
    // Pictures only: the app also shows it mirrored (the next arrow is the back arrow flipped),
    // so the placeholder's label must read the right way both ways.
    bool mirrored = false;
    double seconds = 0;                 // effects and music: length of the placeholder tone
    std::vector<Frame> frames;          // atlases only, in manifest order
    std::vector<std::string> sections;  // the sections that list it, in manifest order
};

struct Section {
    std::string name;
    std::vector<std::string> uses;    // other sections whose assets this one needs too
    std::vector<std::string> assets;  // names listed directly, in manifest order
};

class Manifest {
  public:
    // Parses manifest text. On failure answers nothing and fills `errors` with one line per
    // problem ("line 12: ..."), all of them, not just the first.
    static std::optional<Manifest> parse(std::string_view text, std::vector<std::string>& errors);
    static std::optional<Manifest> load(const std::string& path, std::vector<std::string>& errors);
    // The manifest compiled into this library (tools/assets/manifest.txt at build time).
    static const Manifest& builtIn();
    // What the command-line tools work from: the manifest in `path`, kept in `storage`, or the
    // built-in one when `path` is empty. Null when the file cannot be used; its problems are
    // printed to standard error, one line each, prefixed with the path.
    static const Manifest* chooseFor(const std::string& path, std::optional<Manifest>& storage);

    // Every asset once, in order of first appearance.
    const std::vector<Asset>& assets() const { return assets_; }
    const std::vector<Section>& sections() const { return sections_; }
    // Null when the manifest does not name it.
    const Asset* find(std::string_view name) const;
    const Section* section(std::string_view name) const;
    // The atlas that holds a frame, or null.
    const Asset* atlasOfFrame(std::string_view frame) const;
    // What a screen needs: its own assets and those of the sections it uses (transitively),
    // each once. Empty for an unknown section.
    std::vector<const Asset*> assetsFor(std::string_view section) const;

  private:
    std::vector<Asset> assets_;
    std::vector<Section> sections_;
};

// File names the placeholder pack derives from the manifest: an atlas's texture sits next to
// it under the atlas's name with ".png" ("stoyoneImages.plist" -> "stoyoneImages.png"), and a
// particle description's texture under "<name>_particle.png".
std::string atlasTextureName(std::string_view atlas);
std::string particleTextureName(std::string_view particle);

}  // namespace assetpack
