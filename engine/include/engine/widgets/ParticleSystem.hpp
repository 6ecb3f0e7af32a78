#pragma once
// A particle emitter made from a property-list description (".plist"), the format particle
// editors write: "maxParticles", "duration" (-1 = endless), "emitterType" (0 gravity,
// 1 radius), "gravityx"/"gravityy", "speed", "angle" (degrees, 0 = right, 90 = up),
// "particleLifespan", "startParticleSize"/"finishParticleSize" (-1 = keep the start size),
// start and finish colours (0-1), their variances, "sourcePositionVariancex/y",
// radial and tangential accelerations, "maxRadius"/"minRadius"/"rotatePerSecond" in radius
// mode, and the texture as "textureFileName" (resolved next to the description first, then
// as an asset name) or as "textureImageData" (base64 of a gzipped picture). Required:
// "maxParticles", "duration", "particleLifespan", "startParticleSize", and "speed" in
// gravity mode or "maxRadius" in radius mode; other missing keys read as 0 ("finishParticleSize"
// and "minRadius" as -1).
//
// Particles live in the emitter's own space: a particle starts at the node's origin plus
// the source variance. The simulation runs in the per-frame update on the engine's clock,
// so it stops while the director is paused. Emission goes on for the duration, at
// maxParticles / particleLifespan particles per second; once it is over and no particle
// is alive the system is finished, and an emitter set to remove itself on finish then
// leaves its parent.
//
// A bad description (unreadable, a required key missing, no capacity, a texture that
// cannot be loaded or decoded) gives an empty emitter: a node that never emits and counts
// as finished, with one log line naming the file and the fault. A capacity above
// kMaxParticlesPerEmitter is capped there, with one log line.
#include <string>
#include <vector>

#include "engine/base/Time.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/resources/Texture.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

class ParticleSystem : public Node {
  public:
    enum class Mode { Gravity = 0, Radius = 1 };
    static constexpr double kDurationInfinity = -1;
    static constexpr float kSameAsStart = -1;  // finish size / min radius: keep the start value
    // The most particles one emitter holds, whatever its description asks: a picture book's
    // sparkles, snow and fireworks need a few hundred; each particle costs memory and time
    // every frame.
    static constexpr unsigned kMaxParticlesPerEmitter = 5000;

    // Never null (see above).
    static Ptr<ParticleSystem> create(const std::string& plistFile);
    // A system of the given capacity with every parameter 0 and no texture (for code that
    // sets the parameters itself, and for benchmarks); it draws plain squares.
    static Ptr<ParticleSystem> createWithCapacity(unsigned maxParticles);
    ParticleSystem();

    // --- emission ---------------------------------------------------------------------
    // Seconds of emission from the start (or the last reset); kDurationInfinity = endless.
    // Settable at any time; a shorter duration than already run ends emission at once.
    void setDuration(Seconds d) { duration_ = d.count(); }
    Seconds duration() const { return Seconds(duration_); }
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Emitting (not yet past the duration, not stopped).
    bool isActive() const { return active_; }
    // Emission over and no particle alive; always true for an empty emitter.
    bool isFinished() const { return !active_ && particles_.empty(); }
    // Ends emission; live particles run out their lives.
    void stopSystem();
    // Kills every particle and starts emission afresh.
    void resetSystem();
    // The description could not be used: the emitter stays empty.
    bool isEmpty() const { return empty_; }

    // --- parameters (as read from the description) ------------------------------------
    struct Range {
        float value = 0, variance = 0;
    };
    struct ColorRange {
        Color4F value{0, 0, 0, 0}, variance{0, 0, 0, 0};
    };
    struct Params {
        Mode mode = Mode::Gravity;
        unsigned maxParticles = 0;
        Point sourceVariance;
        Range life, angle, startSize, endSize{kSameAsStart, 0}, startSpin, endSpin;
        ColorRange startColor, endColor;
        // gravity mode
        Point gravity;
        Range speed, radialAccel, tangentialAccel;
        // radius mode
        Range startRadius, endRadius{kSameAsStart, 0}, rotatePerSecond;
    };
    const Params& params() const { return params_; }
    Params& params() { return params_; }
    // Particles per second.
    float emissionRate() const;

    // --- particles --------------------------------------------------------------------
    struct Particle {
        Point pos, dir;  // emitter space; dir is the velocity (gravity mode)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;  // degrees, clockwise
        float timeToLive = 0;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode (radians)
    };
    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }
    const Ptr<Texture>& texture() const { return texture_; }
    void setTexture(const Ptr<Texture>& texture) { texture_ = texture; }

    // --- reading descriptions ------------------------------------------------------------
    // What a description file says, read without an engine (the asset checker reads files
    // with this too, so it accepts exactly what the emitter does). The texture is not loaded.
    struct Description {
        Params params;              // maxParticles already capped at kMaxParticlesPerEmitter
        double askedParticles = 0;  // "maxParticles" as written
        double duration = kDurationInfinity;
        std::string textureFileName, textureImageData;  // at least one is not empty
    };
    // False with `error` saying why for a description the emitter refuses.
    static bool readDescription(const std::vector<uint8_t>& bytes, Description& out, std::string& error);
    // The picture of a "textureImageData" text (base64 of a picture, gzipped or not); empty,
    // with `error` set, when it is corrupt or inflates beyond 64 MiB.
    static Image decodeEmbeddedTexture(const std::string& base64, std::string& error);

    // Emits and moves the particles by dt seconds (the scheduler calls it every frame).
    void update(Seconds dt) override;
    void draw(Renderer& renderer, const DrawState& state) override;

  private:
    bool initWithFile(const std::string& plistFile);
    void makeEmpty(const std::string& file, const std::string& why);
    void emitOne();

    Params params_;
    std::vector<Particle> particles_;
    Ptr<Texture> texture_;
    double duration_ = kDurationInfinity;
    double elapsed_ = 0, emitCounter_ = 0;
    bool active_ = true, autoRemove_ = false, empty_ = false;
    std::vector<Vertex> vertices_;  // draw buffers, kept between frames
    std::vector<int> indices_;
};

}  // namespace eng
