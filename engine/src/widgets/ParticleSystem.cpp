/*
 * Loads a particle emitter from a property-list description, then emits, moves, ages and draws its
 * particles. Loading validates the description into a temporary, finds a texture, and only then
 * fills the emitter's parameters and starts it; a failure leaves an empty emitter that never
 * becomes active. Each update first ages and moves the living particles, then emits new ones at a
 * rate derived from capacity and lifespan, then checks the duration. Drawing reads the same
 * particle list and builds one batch of textured quads in the emitter's own coordinates,
 * transformed by the node's matrix. Stopping only ends emission, so living particles still run out
 * their time.
 */
#include "engine/widgets/ParticleSystem.hpp"

#include <plist/plist.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"
#include "engine/render/Renderer.hpp"
#include "resources/PlistReader.hpp"

namespace eng {

namespace {

constexpr float kDegToRad = float(std::numbers::pi / 180.0);
// An embedded picture larger than this once inflated is refused (a corrupt or hostile file).
constexpr size_t kMaxInflatedBytes = size_t(64) << 20;

using PlistPtr = plistv::Ptr;

std::optional<double> number(plist_t dict, const char* key) {
    return plistv::number(plist_dict_get_item(dict, key));
}

// An absent value becomes an empty string, so readDescription can test for a texture with empty()
// alone.
std::string text(plist_t dict, const char* key) {
    return plistv::text(plist_dict_get_item(dict, key)).value_or("");
}

// Collects 6 bits a character in acc and emits a byte whenever 8 are ready. For "TWFu", T (19) and
// W (22) give 12 bits, 1238; shifted right by the 4 spare bits that is 77, the letter M.
// Whitespace is skipped, since property lists wrap long data, and any other character outside the
// alphabet fails the whole decode.
std::optional<std::vector<uint8_t>> base64Decode(const std::string& in) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[uint8_t(alphabet[i])] = int8_t(i);
        return t;
    }();
    std::vector<uint8_t> out;
    out.reserve(in.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        if (c == '=') break;
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        const int v = table[c];
        if (v < 0) return std::nullopt;
        // Old bits fall off the top of acc without harm, because only the low bits + 8 bits are
        // ever read back.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// Inflates gzip or zlib data; nullopt when it is corrupt or too large.
std::optional<std::vector<uint8_t>> inflateBytes(const std::vector<uint8_t>& in) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;  // +32: gzip or zlib header
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    int rc = Z_OK;
    // Only Z_STREAM_END counts as success. Each break leaves rc at some other value unless the
    // stream has really ended, so the test after inflateEnd turns corrupt and truncated input into
    // nullopt while the zlib state is still released on every path.
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        // avail_out is what inflate left unused, so the difference is the number of bytes written
        // to this chunk.
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        if (out.size() > kMaxInflatedBytes) break;
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

// Tells compressed data from a plain picture by its first two bytes. A zlib header has 8 in the
// low four bits and is a multiple of 31 when read as a big-endian number: 0x78 0x9C is 30876, or
// 31 * 996. A PNG starts with 0x89, whose low four bits are 9, so it is not mistaken for zlib.
bool looksCompressed(const std::vector<uint8_t>& b) {
    if (b.size() < 2) return false;
    if (b[0] == 0x1f && b[1] == 0x8b) return true;                          // gzip
    return (b[0] & 0x0f) == 8 && ((unsigned(b[0]) << 8 | b[1]) % 31) == 0;  // zlib
}

// A value in [-1, 1) from the engine's random source.
float spread() {
    if (Engine* e = Engine::currentOrNull()) return float(e->random().unit() * 2.0 - 1.0);
    // Without an engine, a static generator steps from a fixed seed, so the sequence is the same
    // in each run. Its top 53 bits are used because that is what a double holds exactly.
    static uint64_t state = 0x9E3779B97F4A7C15ull;
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return float(double(state >> 11) / double(1ull << 53) * 2.0 - 1.0);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color4F varied(const ParticleSystem::ColorRange& c) {
    return {clamp01(c.value.r + c.variance.r * spread()), clamp01(c.value.g + c.variance.g * spread()),
            clamp01(c.value.b + c.variance.b * spread()), clamp01(c.value.a + c.variance.a * spread())};
}

// Keeps the trailing slash so a file name can be appended directly: "fx/fire.plist" gives "fx/",
// and "fire.plist" gives an empty string.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Returns an emitter even when loading fails. The result of initWithFile is dropped here, and
// makeEmpty has by then logged the reason and left the object inert, so callers get something they
// can still add to a scene.
Ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    Ptr<ParticleSystem> system = make<ParticleSystem>();
    system->initWithFile(plistFile);
    return system;
}

// Skips the description entirely: only the capacity is set, and the other parameters keep their
// defaults.
Ptr<ParticleSystem> ParticleSystem::createWithCapacity(unsigned maxParticles) {
    Ptr<ParticleSystem> system = make<ParticleSystem>();
    system->params_.maxParticles = maxParticles;
    system->particles_.reserve(maxParticles);
    return system;
}

// Scheduling in the constructor serves both factories, so neither has to remember it.
ParticleSystem::ParticleSystem() {
    setAnchorPoint({0.5f, 0.5f});
    scheduleUpdate();
}

// The common exit for each loading failure. Setting empty_ matters beyond this call: resetSystem
// derives active_ from it, so a later reset cannot start an emitter that has no usable
// description. Default parameters and a cleared list also leave draw with nothing to do.
void ParticleSystem::makeEmpty(const std::string& file, const std::string& why) {
    log("ParticleSystem: \"%s\": %s; the emitter stays empty", file.c_str(), why.c_str());
    empty_ = true;
    active_ = false;
    params_ = Params{};
    particles_.clear();
    texture_ = nullptr;
}

// Goes from base64 to optional decompression to image decoding. A failure at any stage ends as an
// empty image, so one check covers them all; data without a gzip or zlib header goes straight to
// decodeImage.
Image ParticleSystem::decodeEmbeddedTexture(const std::string& base64, std::string& error) {
    auto decoded = base64Decode(base64);
    if (decoded && looksCompressed(*decoded)) decoded = inflateBytes(*decoded);
    Image image = decoded ? decodeImage(*decoded) : Image{};
    if (image.empty()) error = "the embedded texture (textureImageData) is corrupt";
    return image;
}

namespace {

// What a description may ask for: far beyond any real effect, so only absurd values (a
// particle the size of a continent, a lifespan of a century) are refused, before an emitter
// sized by them draws or allocates anything.
constexpr float kMaxSize = 4096;       // points, start and end size and their variances
constexpr float kMaxLife = 3600;       // seconds
constexpr float kMaxExtent = 100000;   // positions, speeds, accelerations, radii
// That is 100 full turns, used both for angles and for turning speeds.
constexpr float kMaxTurn = 360 * 100;  // degrees, and degrees a second
constexpr float kMaxColour = 10;       // colour components and their variances
constexpr double kMaxDuration = 1e6;   // seconds; -1 emits for ever

// The first value outside its range, as "startParticleSize 1e+30 is outside 0..4096", or empty.
std::string outOfRange(const ParticleSystem::Params& p, float duration) {
    struct Check {
        const char* name;
        float value, low, high;
    };
    // An end size or radius equal to kSameAsStart is a marker, not a measurement, so the table
    // checks 0 in its place. Otherwise a description that merely leaves the key out could be
    // refused.
    const bool sameEnd = p.endSize.value == ParticleSystem::kSameAsStart;
    const bool sameRadius = p.endRadius.value == ParticleSystem::kSameAsStart;
    // The names are the keys of the description, so the message points to the entry to correct.
    // Variances may be negative because spread() is symmetric about zero and the sign changes
    // nothing about the range of results.
    const Check checks[] = {
        {"particleLifespan", p.life.value, 0, kMaxLife},
        {"particleLifespanVariance", p.life.variance, -kMaxLife, kMaxLife},
        {"startParticleSize", p.startSize.value, 0, kMaxSize},
        {"startParticleSizeVariance", p.startSize.variance, -kMaxSize, kMaxSize},
        {"finishParticleSize", sameEnd ? 0 : p.endSize.value, 0, kMaxSize},
        {"finishParticleSizeVariance", p.endSize.variance, -kMaxSize, kMaxSize},
        {"angle", p.angle.value, -kMaxTurn, kMaxTurn},
        {"angleVariance", p.angle.variance, -kMaxTurn, kMaxTurn},
        {"sourcePositionVariancex", p.sourceVariance.x, -kMaxExtent, kMaxExtent},
        {"sourcePositionVariancey", p.sourceVariance.y, -kMaxExtent, kMaxExtent},
        {"rotationStart", p.startSpin.value, -kMaxTurn, kMaxTurn},
        {"rotationStartVariance", p.startSpin.variance, -kMaxTurn, kMaxTurn},
        {"rotationEnd", p.endSpin.value, -kMaxTurn, kMaxTurn},
        {"rotationEndVariance", p.endSpin.variance, -kMaxTurn, kMaxTurn},
        {"startColorRed", p.startColor.value.r, -kMaxColour, kMaxColour},
        {"startColorGreen", p.startColor.value.g, -kMaxColour, kMaxColour},
        {"startColorBlue", p.startColor.value.b, -kMaxColour, kMaxColour},
        {"startColorAlpha", p.startColor.value.a, -kMaxColour, kMaxColour},
        {"startColorVarianceRed", p.startColor.variance.r, -kMaxColour, kMaxColour},
        {"startColorVarianceGreen", p.startColor.variance.g, -kMaxColour, kMaxColour},
        {"startColorVarianceBlue", p.startColor.variance.b, -kMaxColour, kMaxColour},
        {"startColorVarianceAlpha", p.startColor.variance.a, -kMaxColour, kMaxColour},
        {"finishColorRed", p.endColor.value.r, -kMaxColour, kMaxColour},
        {"finishColorGreen", p.endColor.value.g, -kMaxColour, kMaxColour},
        {"finishColorBlue", p.endColor.value.b, -kMaxColour, kMaxColour},
        {"finishColorAlpha", p.endColor.value.a, -kMaxColour, kMaxColour},
        {"finishColorVarianceRed", p.endColor.variance.r, -kMaxColour, kMaxColour},
        {"finishColorVarianceGreen", p.endColor.variance.g, -kMaxColour, kMaxColour},
        {"finishColorVarianceBlue", p.endColor.variance.b, -kMaxColour, kMaxColour},
        {"finishColorVarianceAlpha", p.endColor.variance.a, -kMaxColour, kMaxColour},
        {"gravityx", p.gravity.x, -kMaxExtent, kMaxExtent},
        {"gravityy", p.gravity.y, -kMaxExtent, kMaxExtent},
        {"speed", p.speed.value, -kMaxExtent, kMaxExtent},
        {"speedVariance", p.speed.variance, -kMaxExtent, kMaxExtent},
        {"radialAcceleration", p.radialAccel.value, -kMaxExtent, kMaxExtent},
        {"radialAccelVariance", p.radialAccel.variance, -kMaxExtent, kMaxExtent},
        {"tangentialAcceleration", p.tangentialAccel.value, -kMaxExtent, kMaxExtent},
        {"tangentialAccelVariance", p.tangentialAccel.variance, -kMaxExtent, kMaxExtent},
        {"maxRadius", p.startRadius.value, -kMaxExtent, kMaxExtent},
        {"maxRadiusVariance", p.startRadius.variance, -kMaxExtent, kMaxExtent},
        {"minRadius", sameRadius ? 0 : p.endRadius.value, -kMaxExtent, kMaxExtent},
        {"minRadiusVariance", p.endRadius.variance, -kMaxExtent, kMaxExtent},
        {"rotatePerSecond", p.rotatePerSecond.value, -kMaxTurn, kMaxTurn},
        {"rotatePerSecondVariance", p.rotatePerSecond.variance, -kMaxTurn, kMaxTurn},
    };
    // The comparison is written in the negative so that NaN, which fails both tests, is reported
    // too.
    for (const Check& c : checks)
        if (!(c.value >= c.low && c.value <= c.high)) {
            char text[160];
            std::snprintf(text, sizeof text, "%s %g is outside %g..%g", c.name, double(c.value),
                          double(c.low), double(c.high));
            return text;
        }
    // Negative durations pass, as readDescription turns them into endless emission.
    if (duration >= 0 && duration > kMaxDuration)
        return "duration " + std::to_string(duration) + " is too long";
    return {};
}

}  // namespace

// Checks in a fixed order: file, dictionary, missing keys, non-finite values, ranges, capacity,
// lifespan, texture. Parameters are gathered in a local, and out is written only after the numeric
// checks. The texture check comes after that, so out may be partly filled when this returns false;
// callers must go by the result.
bool ParticleSystem::readDescription(const std::vector<uint8_t>& bytes, Description& out,
                                     std::string& error) {
    if (bytes.empty()) {
        error = "the file cannot be read";
        return false;
    }
    std::string why;
    PlistPtr root = plistv::parse(bytes, why);
    plist_t raw = static_cast<plist_t>(root.get());
    if (!raw || plist_get_node_type(raw) != PLIST_DICT) {
        error = raw || why == "not a property list" ? "not a property-list dictionary" : why;
        return false;
    }

    std::string missing;
    // Records a bad key and carries on with 0, so one message can list the required keys that are
    // missing. The 0 cannot leak out, because a non-empty list ends the function before out is
    // touched.
    auto need = [&](const char* key) -> float {
        auto v = number(raw, key);
        if (!v || !std::isfinite(*v)) {
            missing += missing.empty() ? key : std::string(", ") + key;
            return 0;
        }
        return float(*v);
    };
    std::string absurd;
    // An absent key quietly takes the fallback, while a value that is present but infinite or NaN
    // is recorded as an error.
    auto opt = [&](const char* key, float fallback = 0) -> float {
        auto v = number(raw, key);
        if (v && !std::isfinite(*v)) absurd += absurd.empty() ? key : std::string(", ") + key;
        return v && std::isfinite(*v) ? float(*v) : fallback;
    };

    Params p;
    const float capacity = need("maxParticles");
    const float duration = need("duration");
    p.life = {need("particleLifespan"), opt("particleLifespanVariance")};
    p.startSize = {need("startParticleSize"), opt("startParticleSizeVariance")};
    p.endSize = {opt("finishParticleSize", kSameAsStart), opt("finishParticleSizeVariance")};
    // Anything other than 1, including an absent key, selects gravity mode. The mode must be known
    // before the branch below, which decides whether speed or maxRadius is required and leaves the
    // other mode's keys unread.
    p.mode = opt("emitterType") == 1 ? Mode::Radius : Mode::Gravity;
    p.angle = {opt("angle"), opt("angleVariance")};
    p.sourceVariance = {opt("sourcePositionVariancex"), opt("sourcePositionVariancey")};
    p.startSpin = {opt("rotationStart"), opt("rotationStartVariance")};
    p.endSpin = {opt("rotationEnd"), opt("rotationEndVariance")};
    p.startColor = {
        {opt("startColorRed"), opt("startColorGreen"), opt("startColorBlue"), opt("startColorAlpha")},
        {opt("startColorVarianceRed"), opt("startColorVarianceGreen"), opt("startColorVarianceBlue"),
         opt("startColorVarianceAlpha")}};
    p.endColor = {
        {opt("finishColorRed"), opt("finishColorGreen"), opt("finishColorBlue"), opt("finishColorAlpha")},
        {opt("finishColorVarianceRed"), opt("finishColorVarianceGreen"), opt("finishColorVarianceBlue"),
         opt("finishColorVarianceAlpha")}};
    if (p.mode == Mode::Gravity) {
        p.gravity = {opt("gravityx"), opt("gravityy")};
        p.speed = {need("speed"), opt("speedVariance")};
        p.radialAccel = {opt("radialAcceleration"), opt("radialAccelVariance")};
        p.tangentialAccel = {opt("tangentialAcceleration"), opt("tangentialAccelVariance")};
    } else {
        p.startRadius = {need("maxRadius"), opt("maxRadiusVariance")};
        p.endRadius = {opt("minRadius", kSameAsStart), opt("minRadiusVariance")};
        p.rotatePerSecond = {opt("rotatePerSecond"), opt("rotatePerSecondVariance")};
    }
    if (!missing.empty()) {
        error = "missing or unreadable keys: " + missing;
        return false;
    }
    if (!absurd.empty()) {
        error = "values that are not numbers: " + absurd;
        return false;
    }
    if (std::string range = outOfRange(p, duration); !range.empty()) {
        error = range;
        return false;
    }
    // Also refuses fractions below one, such as 0.5, which would become a capacity of zero when
    // converted to unsigned.
    if (capacity < 1) {
        error = "maxParticles is " + std::to_string(capacity);
        return false;
    }
    // Refused only when both are non-positive. A lifespan of 0 with a variance of 2 passes:
    // emitOne then draws from -2 to 2 seconds and raises negative results to 0.
    if (p.life.value <= 0 && p.life.variance <= 0) {
        error = "particles have no lifespan";
        return false;
    }
    out.askedParticles = double(capacity);
    // The cap is applied before the conversion, since a float too large for unsigned has no
    // defined result. The uncapped figure stays in askedParticles so initWithFile can report it.
    p.maxParticles = unsigned(std::min(capacity, float(kMaxParticlesPerEmitter)));
    out.params = p;
    out.duration = duration < 0 ? kDurationInfinity : double(duration);
    out.textureFileName = text(raw, "textureFileName");
    out.textureImageData = text(raw, "textureImageData");
    if (out.textureFileName.empty() && out.textureImageData.empty()) {
        error = "no texture";
        return false;
    }
    return true;
}

// Parameters, texture and duration are assigned together at the end, once nothing else can fail.
// Each earlier failure goes through makeEmpty, so the emitter never holds half of a description.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    Engine* engine = Engine::currentOrNull();
    if (!engine) {
        makeEmpty(plistFile, "no engine");
        return false;
    }
    Description description;
    std::string error;
    auto bytes = engine->files().readBytes(plistFile);
    // An unreadable file is passed on as an empty buffer, which readDescription reports as an
    // error of its own.
    if (!readDescription(bytes ? *bytes : std::vector<uint8_t>{}, description, error)) {
        makeEmpty(plistFile, error);
        return false;
    }
    if (description.askedParticles > kMaxParticlesPerEmitter)
        log("ParticleSystem: \"%s\": maxParticles %.0f is more than an emitter may hold; capped at %u",
            plistFile.c_str(), description.askedParticles, kMaxParticlesPerEmitter);

    // The texture: a file next to the description or in the assets, else the embedded picture.
    const std::string& textureName = description.textureFileName;
    Ptr<Texture> texture;
    if (!textureName.empty()) {
        const std::string besides = folderOf(plistFile) + textureName;
        // When the description has no folder, this path would equal the plain texture name, so the
        // lookup is left to the next step.
        if (!folderOf(plistFile).empty() && engine->files().isFileExist(besides))
            texture = engine->textures().addImage(besides, error);
        if (!texture && engine->files().isFileExist(textureName))
            texture = engine->textures().addImage(textureName, error);
    }
    if (!texture && !description.textureImageData.empty()) {
        // The key lets emitters share one decoded picture. Without a texture name it is built from
        // the description's full path, so unnamed pictures from different files do not collide in
        // the cache.
        const std::string key = textureName.empty()
                                    ? engine->files().fullPathForFilename(plistFile) + "#textureImageData"
                                    : textureName;
        // Asking the cache first avoids decoding and inflating the same picture again.
        texture = engine->textures().textureForKey(key);
        if (!texture) {
            Image image = decodeEmbeddedTexture(description.textureImageData, error);
            if (image.empty()) {
                makeEmpty(plistFile, error);
                return false;
            }
            texture = Texture::create(std::move(image), key);
            if (texture) engine->textures().addTexture(key, texture);
        }
    }
    if (!texture) {
        makeEmpty(plistFile, "the texture \"" + textureName + "\" cannot be loaded");
        return false;
    }

    params_ = description.params;
    texture_ = texture;
    duration_ = description.duration;
    particles_.reserve(params_.maxParticles);
    resetSystem();
    return true;
}

// Spreads the capacity over one average lifespan, so births balance deaths with the system about
// full: 500 particles living 2 seconds give 250 a second. The floor of 1e-3 avoids dividing by
// zero when the lifespan is 0 and only its variance is set.
float ParticleSystem::emissionRate() const {
    if (params_.maxParticles == 0) return 0;
    return float(params_.maxParticles) / std::max(params_.life.value, 1e-3f);
}

// Clears the emission time carried over but leaves particles_ alone, so the effect fades out as
// update ages them.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = emitCounter_ = 0;
    active_ = !empty_;
}

// Picks the random start and end values once, at birth, and stores the difference as a rate per
// second; update then only adds rate times dt. Alpha going from 1 to 0 over 2 seconds is stored as
// -0.5. Positions are relative to the emitter, since draw applies the node's transform.
void ParticleSystem::emitOne() {
    const Params& p = params_;
    Particle q;
    q.timeToLive = std::max(0.0f, p.life.value + p.life.variance * spread());
    q.pos = {p.sourceVariance.x * spread(), p.sourceVariance.y * spread()};
    // Used only as a divisor, so a particle born with no time left does not divide by zero;
    // timeToLive itself stays 0.
    const float life = std::max(q.timeToLive, 1e-6f);

    q.color = varied(p.startColor);
    const Color4F end = varied(p.endColor);
    q.deltaColor = {(end.r - q.color.r) / life, (end.g - q.color.g) / life, (end.b - q.color.b) / life,
                    (end.a - q.color.a) / life};

    q.size = std::max(0.0f, p.startSize.value + p.startSize.variance * spread());
    // With the marker set, deltaSize is not assigned and keeps its default. Spin has no such
    // marker: an absent rotationEnd reads as 0, so a particle starting at 90 degrees turns back to
    // 0 over its life.
    if (p.endSize.value != kSameAsStart) {
        const float endSize = std::max(0.0f, p.endSize.value + p.endSize.variance * spread());
        q.deltaSize = (endSize - q.size) / life;
    }
    q.rotation = p.startSpin.value + p.startSpin.variance * spread();
    const float endSpin = p.endSpin.value + p.endSpin.variance * spread();
    q.deltaRotation = (endSpin - q.rotation) / life;

    const float angle = (p.angle.value + p.angle.variance * spread()) * kDegToRad;
    if (p.mode == Mode::Gravity) {
        const float speed = p.speed.value + p.speed.variance * spread();
        q.dir = {std::cos(angle) * speed, std::sin(angle) * speed};
        q.radialAccel = p.radialAccel.value + p.radialAccel.variance * spread();
        q.tangentialAccel = p.tangentialAccel.value + p.tangentialAccel.variance * spread();
    } else {
        q.radius = p.startRadius.value + p.startRadius.variance * spread();
        const float endRadius = p.endRadius.value == kSameAsStart
                                    ? q.radius
                                    : p.endRadius.value + p.endRadius.variance * spread();
        q.deltaRadius = (endRadius - q.radius) / life;
        q.angle = angle;
        // Converted here, so despite its name the field holds radians a second, matching q.angle.
        q.degreesPerSecond = (p.rotatePerSecond.value + p.rotatePerSecond.variance * spread()) * kDegToRad;
        // Replaces the source position chosen above, because in this mode position follows from
        // angle and radius alone. The minus signs put angle 0 with radius 10 at (-10, 0); update
        // must use the same formula or particles would jump on their first step.
        q.pos = {-std::cos(q.angle) * q.radius, -std::sin(q.angle) * q.radius};
    }
    particles_.push_back(q);
}

// Existing particles are aged before new ones are emitted, so a newborn is first drawn at its
// starting state and freed slots can be refilled in the same frame.
void ParticleSystem::update(Seconds frame) {
    const float dt = float(frame.count());
    const bool gravityMode = params_.mode == Mode::Gravity;
    const Point gravity = params_.gravity;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles_.back();  // order does not matter; swap-remove keeps this O(1)
            particles_.pop_back();
            // The index stays put because the slot now holds the former last particle, which has
            // not been updated yet.
            continue;
        }
        if (gravityMode) {
            Point radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly at the emitter's centre has no outward direction; radial keeps
            // its default instead of being divided by zero.
            if (len > 0) radial = {p.pos.x / len, p.pos.y / len};
            // The outward direction turned a quarter turn counter-clockwise: (1, 0) becomes (0,
            // 1).
            const Point tangential = Point(-radial.y, radial.x) * p.tangentialAccel;
            const Point accel = radial * p.radialAccel + tangential + gravity;
            // Velocity is updated before position, so this frame's acceleration already affects
            // this frame's movement.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (active_) {
        const float rate = emissionRate();
        if (rate > 0) {
            const double interval = 1.0 / rate;
            emitCounter_ += dt;
            // Emits as many particles as the elapsed time pays for and keeps the remainder. With a
            // capacity of 100 and a lifespan of 2 seconds the interval is 0.02, so a 0.05 second
            // frame emits 2 and carries 0.01 over. The epsilon accepts a sum that rounding left
            // just short of an interval.
            while (particles_.size() < params_.maxParticles && emitCounter_ + kTimeEpsilon >= interval) {
                emitOne();
                emitCounter_ -= interval;
            }
            // A full system does not bank emissions for later.
            if (particles_.size() >= params_.maxParticles) emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        // A negative duration never stops the emitter. The test follows emission, so a duration of
        // 0 still gets one frame of it.
        if (duration_ >= 0 && elapsed_ + kTimeEpsilon >= duration_) stopSystem();
    }

    // Comes last so that no member is used once the node has left its parent.
    if (autoRemove_ && isFinished() && parent()) removeFromParent();
}

void ParticleSystem::draw(Renderer& renderer, const DrawState& state) {
    if (particles_.empty()) return;
    // The buffers are members so that their memory can be reused from frame to frame.
    vertices_.clear();
    indices_.clear();
    vertices_.reserve(particles_.size() * 4);
    indices_.reserve(particles_.size() * 6);
    const float opacity = std::clamp(state.opacity, 0.0f, 1.0f);
    const Color3B tint = color();
    const AffineTransform& m = state.transform;
    for (const Particle& p : particles_) {
        const float half = p.size / 2;
        if (half <= 0) continue;
        // Colours are clamped here rather than in update, which adds to them without limit. The
        // node's tint scales red, green and blue, while its opacity scales only alpha: 0.5 alpha
        // at 0.5 opacity is 63.75, stored as 64.
        const Color4B c{uint8_t(std::lround(clamp01(p.color.r) * float(tint.r))),
                        uint8_t(std::lround(clamp01(p.color.g) * float(tint.g))),
                        uint8_t(std::lround(clamp01(p.color.b) * float(tint.b))),
                        uint8_t(std::lround(clamp01(p.color.a) * opacity * 255.0f))};
        if (c.a == 0) continue;
        // Rotation is clockwise in a y-up space.
        const float r = -p.rotation * kDegToRad, cr = std::cos(r) * half, sr = std::sin(r) * half;
        // The axes have length half and stay perpendicular, so adding and subtracting them gives
        // the four corners. At a rotation of 90 degrees ax points straight down, which is the
        // clockwise turn.
        const Point ax(cr, sr), ay(-sr, cr);  // the quad's half axes
        // Taken from the vertex count, not the particle index, because particles with no size or
        // alpha are skipped and add no vertices.
        const int base = int(vertices_.size());
        // Corners run from bottom left counter-clockwise before the transform. The bottom ones
        // take texture coordinate 1 because it grows downwards while y grows upwards. The two
        // triangles share the diagonal from the first corner to the third.
        vertices_.push_back({m.apply(p.pos - ax - ay), {0, 1}, c});
        vertices_.push_back({m.apply(p.pos + ax - ay), {1, 1}, c});
        vertices_.push_back({m.apply(p.pos + ax + ay), {1, 0}, c});
        vertices_.push_back({m.apply(p.pos - ax + ay), {0, 0}, c});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (!indices_.empty()) renderer.drawTriangles(texture_.get(), vertices_, indices_);
}

}  // namespace eng
