/*
 * Checks the particle emitter by writing small plist descriptions, loading them and comparing
 * particle counts and positions after known stretches of engine time. The usual path is steady()
 * for a good description, a change or two to it, write() to put it on disk, create() to load it,
 * and stage() to place the emitter in a running scene. Time then moves only through run() and
 * frames(), so the expected counts can be worked out from the birth times. The two encoders at the
 * top build textures embedded in a description.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <variant>

#include "engine/resources/PngWriter.hpp"
#include "engine/widgets/ParticleSystem.hpp"
#include "support/EngineFixture.hpp"
#include "widgets/WidgetTestSupport.hpp"

namespace {

using namespace std::chrono_literals;

using eng::ParticleSystem;
using Value = std::variant<double, std::string>;
using Description = std::map<std::string, Value>;

// Packs three bytes into a 24-bit number and cuts it into four 6-bit indices. Missing bytes at the
// end count as zero and their characters become '='. For the single byte 255, n is 0xFF0000, the
// indices are 63 and 48, and the result is "/w==".
std::string base64(const std::vector<uint8_t>& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        const uint32_t n = uint32_t(in[i]) << 16 | (i + 1 < in.size() ? uint32_t(in[i + 1]) << 8 : 0) |
                           (i + 2 < in.size() ? uint32_t(in[i + 2]) : 0);
        out += a[n >> 18 & 63];
        out += a[n >> 12 & 63];
        out += i + 1 < in.size() ? a[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? a[n & 63] : '=';
    }
    return out;
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& in) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // +16: gzip
    // The buffer is sized for the worst case up front, so a single deflate call with Z_FINISH can
    // write the whole stream.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(in.size())) + 32);
    // The cast is there because zlib may declare next_in without const; deflate only reads the
    // input.
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Trims the buffer to the bytes really written. The count lives in the stream state, so it is
    // read before deflateEnd.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

class ParticleSystemTest : public pbtest::EngineTest {
  protected:
    // The picture goes into the same folder as the descriptions and exists before a test body
    // runs, because steady() refers to it by its bare name.
    ParticleSystemTest() { widgettest::writePicture(writable_.path() + "spark.png", 8, 8); }

    // Straight up at 100 units/s, no spread: ten particles of one second, one every 0.1 s.
    static Description steady() {
        return {{"maxParticles", 10.0},
                {"duration", -1.0},
                {"emitterType", 0.0},
                {"gravityx", 0.0},
                {"gravityy", 0.0},
                {"speed", 100.0},
                {"angle", 90.0},
                {"particleLifespan", 1.0},
                {"startParticleSize", 10.0},
                {"finishParticleSize", 2.0},
                {"startColorRed", 1.0},
                {"startColorGreen", 1.0},
                {"startColorBlue", 1.0},
                {"startColorAlpha", 1.0},
                {"finishColorAlpha", 0.0},
                {"textureFileName", std::string("spark.png")}};
    }
    // Writes text values as string elements and numbers as real elements, and returns the path for
    // create(). A second call with the same name replaces the file, so a test that needs to tell
    // two descriptions apart in the log must give them different names.
    std::string write(const Description& d, const std::string& name = "test.plist") {
        const std::string path = writable_.path() + name;
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& [key, value] : d) {
            out << "<key>" << key << "</key>";
            if (auto* s = std::get_if<std::string>(&value))
                out << "<string>" << *s << "</string>\n";
            else
                out << "<real>" << std::get<double>(value) << "</real>\n";
        }
        out << "</dict></plist>\n";
        return path;
    }
    // A running scene with the emitter in it.
    eng::Node* stage(const eng::Ptr<ParticleSystem>& p) {
        auto scene = eng::Scene::create();
        scene->addChild(p);
        // The scene enters in the next frame, whose step already updates the emitter, so the
        // emitter's clock is the time run from here.
        if (engine().director().runningScene())
            engine().director().replaceScene(scene);
        else
            engine().director().runWithScene(scene);
        // The local pointer ends here, so the returned scene lives on through the director and is
        // good only until another scene takes its place.
        return scene.get();
    }
};

TEST_F(ParticleSystemTest, EmitsAtCapacityOverLifeAndMovesOnTheEnginesClock) {
    auto p = ParticleSystem::create(write(steady()));
    ASSERT_FALSE(p->isEmpty());
    EXPECT_FLOAT_EQ(p->emissionRate(), 10.0f);
    EXPECT_EQ(p->texture()->width(), 8);
    stage(p);
    run(0.5s);
    // Ten a second means births at 0.1, 0.2, 0.3, 0.4 and 0.5 s, and none has reached its one
    // second of life.
    EXPECT_EQ(p->particleCount(), 5u);
    float highest = 0;
    for (const auto& q : p->particles()) highest = std::max(highest, q.pos.y);
    EXPECT_NEAR(highest, 40.0f, 0.01f);  // emitted at 0.1 s, risen for 0.4 s
    run(2s);
    EXPECT_EQ(p->particleCount(), 10u);  // capacity reached: one dies as one is born
    for (const auto& q : p->particles()) {
        // At 90 degrees with no spread nothing moves sideways, and 100 units/s for at most one
        // second bounds the height. The margins are for float rounding.
        EXPECT_NEAR(q.pos.x, 0.0f, 1e-4f);
        EXPECT_LE(q.pos.y, 100.01f);
    }
}

TEST_F(ParticleSystemTest, DurationSetAfterCreationEndsEmissionAndAutoRemoveLeavesTheParent) {
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove);
        auto p = ParticleSystem::create(write(steady()));
        p->setDuration(0.35s);
        p->setAutoRemoveOnFinish(autoRemove);
        eng::Node* scene = stage(p);
        run(0.35s);
        EXPECT_FALSE(p->isActive());
        // Births fall at 0.1, 0.2 and 0.3 s; the next would be at 0.4 s, after the duration has
        // ended.
        EXPECT_EQ(p->particleCount(), 3u);
        run(0.5s);
        // The clock is at 0.85 s, and the first particle lives until 1.1 s, so the count can
        // neither grow nor shrink yet.
        EXPECT_EQ(p->particleCount(), 3u);  // no new ones
        run(0.6s);                          // the last one (born at 0.3 s) is gone
        EXPECT_TRUE(p->isFinished());
        // The local pointer keeps the emitter alive after it has left the scene, so its parent can
        // still be asked for in both rounds.
        EXPECT_EQ(p->parent() == scene, !autoRemove);
    }
}

// Page 2's sweet sparkle: only its parent holds it, so leaving the parent from inside its own
// update destroys it there (clean under AddressSanitizer).
TEST_F(ParticleSystemTest, ASparkleOwnedOnlyByItsParentGoesWhenItsParticlesHaveDied) {
    auto scene = eng::Scene::create();
    engine().director().runWithScene(scene);
    // Lets the scene enter first, so the sparkle is added to a scene that is already running.
    frames(1);
    {
        // The block ends the local pointer's life and leaves the scene's child list as the only
        // owner.
        auto sparkle = ParticleSystem::create("sugar.plist");
        sparkle->setPosition(300, 200);
        sparkle->setDuration(1.5s);
        sparkle->setAutoRemoveOnFinish(true);
        scene->addChild(sparkle, 100);
    }
    // A plain pointer, so that the test does not become a second owner. It must not be used once
    // the sparkle has left the scene.
    auto* sparkle = static_cast<ParticleSystem*>(scene->children().at(0).get());
    run(1.4s);
    EXPECT_TRUE(sparkle->isActive());  // the description's own 1 s was replaced
    run(0.2s);
    // At 1.6 s emission is over but particles are still alive, and the emitter has to stay until
    // the last one dies.
    ASSERT_EQ(scene->childrenCount(), 1u);
    EXPECT_FALSE(sparkle->isActive());
    EXPECT_GT(sparkle->particleCount(), 0u);
    // The longest life in the description is 0.8 + 0.3 s.
    run(1.2s);
    // The last birth is no later than 1.5 s and the longest life is 1.1 s, so everything is gone
    // by 2.6 s; the clock is now at 2.8 s.
    EXPECT_EQ(scene->childrenCount(), 0u);
    frames(2);
}

TEST_F(ParticleSystemTest, StandsStillWhileTheDirectorIsPaused) {
    auto p = ParticleSystem::create(write(steady()));
    stage(p);
    run(0.5s);
    const auto before = p->particles();
    engine().director().pause();
    run(1s);
    ASSERT_EQ(p->particleCount(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(p->particles()[i].pos, before[i].pos);
    engine().director().resume();
    run(0.5s);
    // The paused second does not count, so the emitter's clock stands at 1 s: ten births, from 0.1
    // to 1.0 s, and no death before 1.1 s.
    EXPECT_EQ(p->particleCount(), 10u);
}

TEST_F(ParticleSystemTest, TheBooksDescriptionsLoad) {
    for (const char* name : {"sugar.plist", "sticker.plist"}) {
        SCOPED_TRACE(name);
        auto p = ParticleSystem::create(name);
        // A description that fails to load still gives an emitter, so a null check would not
        // notice it; isEmpty() does.
        EXPECT_FALSE(p->isEmpty());
        EXPECT_NE(p->texture(), nullptr);
    }
}

TEST_F(ParticleSystemTest, EmbeddedGzippedTextureIsDecoded) {
    eng::Image image;
    // 5 x 3 differs from the 8 x 8 spark.png and is not square, so the size shows that the
    // embedded picture was used and that width and height were not swapped.
    image.width = 5;
    image.height = 3;
    image.rgba.assign(5 * 3 * 4, 255);
    Description d = steady();
    d.erase("textureFileName");
    // The layers are PNG, then gzip, then base64, and loading has to undo them in the opposite
    // order.
    d["textureImageData"] = base64(gzip(eng::encodePng(image)));
    auto p = ParticleSystem::create(write(d));
    ASSERT_FALSE(p->isEmpty());
    EXPECT_EQ(p->texture()->width(), 5);
    EXPECT_EQ(p->texture()->height(), 3);
}

TEST_F(ParticleSystemTest, BadDescriptionsGiveAWorkingEmptyEmitterAndALogLine) {
    // Each case spoils a good description in one respect and names a piece of text that the log
    // must then contain.
    struct Case {
        const char* name;
        std::function<void(Description&)> spoil;
        const char* logs;
    };
    const Case cases[] = {
        {"missing capacity", [](Description& d) { d.erase("maxParticles"); }, "maxParticles"},
        {"missing lifespan", [](Description& d) { d.erase("particleLifespan"); }, "particleLifespan"},
        {"zero capacity", [](Description& d) { d["maxParticles"] = 0.0; }, "maxParticles"},
        {"corrupt embedded texture",
         [](Description& d) {
             d.erase("textureFileName");
             // Valid base64 and valid gzip, but the unpacked bytes are no picture, so the failure
             // comes at the last step of decoding.
             d["textureImageData"] = base64(gzip({1, 2, 3, 4, 5, 6, 7, 8}));
         },
         "corrupt"},
        {"embedded data that is no gzip",
         [](Description& d) {
             d.erase("textureFileName");
             // The '!' characters are outside the base64 alphabet, so this one fails at an earlier
             // step and must be reported as corrupt too.
             d["textureImageData"] = std::string("H4sIAAAA!!notbase64");
         },
         "corrupt"},
        {"missing texture file", [](Description& d) { d["textureFileName"] = std::string("gone.png"); },
         "gone.png"},
        // Absurd values are refused before an emitter sized by them draws anything.
        {"a particle the size of a continent", [](Description& d) { d["startParticleSize"] = 1e30; },
         "startParticleSize 1e+30 is outside 0..4096"},
        {"a negative lifespan", [](Description& d) { d["particleLifespan"] = -5.0; },
         "particleLifespan -5 is outside"},
        {"an endless variance",
         [](Description& d) { d["angleVariance"] = std::numeric_limits<double>::infinity(); },
         "values that are not numbers: angleVariance"},
        {"a speed of light", [](Description& d) { d["speed"] = 3e8; }, "speed 3e+08 is outside"},
        {"a century of emission", [](Description& d) { d["duration"] = 3e9; }, "duration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh description each round, so that one case's damage does not reach the next.
        Description d = steady();
        c.spoil(d);
        auto p = ParticleSystem::create(write(d));
        // Bad input never gives null here, so a caller can position, stage and configure the
        // result as usual.
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isEmpty());
        EXPECT_TRUE(p->isFinished());
        EXPECT_TRUE(logged("test.plist")) << "no log line";
        EXPECT_TRUE(logged(c.logs));
        // Set before staging, so that the finished emitter can leave on its first updates in the
        // scene.
        p->setAutoRemoveOnFinish(true);
        eng::Node* scene = stage(p);
        run(0.5s);
        EXPECT_EQ(p->particleCount(), 0u);
        EXPECT_EQ(p->parent(), nullptr);  // finished from the start, so it removed itself
        EXPECT_EQ(scene->childrenCount(), 0u);
    }
    // An absent description is treated like a bad one: an empty emitter and a log line naming the
    // file.
    auto missing = ParticleSystem::create("no-such.plist");
    EXPECT_TRUE(missing->isEmpty());
    EXPECT_TRUE(logged("no-such.plist"));
}

// A description asking for a million particles gets the emitter's cap, with one log line.
TEST_F(ParticleSystemTest, ACapacityAboveTheCapIsCappedWithOneLogLine) {
    Description d = steady();
    d["maxParticles"] = 1e6;
    auto p = ParticleSystem::create(write(d));
    ASSERT_FALSE(p->isEmpty());
    EXPECT_EQ(p->params().maxParticles, ParticleSystem::kMaxParticlesPerEmitter);
    const auto lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find(
                                           "maxParticles 1000000 is more than an emitter may hold; "
                                           "capped at 5000") != std::string::npos;
                            }),
              1);
    stage(p);
    // Two seconds is twice the lifespan, so the emitter is full and births only replace deaths;
    // the count has to rest exactly on the cap.
    run(2s);
    EXPECT_EQ(p->particleCount(), ParticleSystem::kMaxParticlesPerEmitter);
    // Needs a file name of its own, since the check below looks for that name in the log to show
    // that a capacity within the cap is accepted silently.
    auto within = ParticleSystem::create(write(steady(), "small.plist"));
    EXPECT_EQ(within->params().maxParticles, 10u);
    EXPECT_FALSE(logged("small.plist"));
}

TEST_F(ParticleSystemTest, RadiusModeCirclesTheOrigin) {
    Description d = steady();
    d["emitterType"] = 1.0;
    d["maxRadius"] = 50.0;
    // Equal radii take away any movement inwards or outwards, so turning is the only motion left.
    // At 0.6 s the oldest particle, born at 0.1 s, has turned 45 degrees and must still be 50 from
    // the origin.
    d["minRadius"] = 50.0;
    d["rotatePerSecond"] = 90.0;
    auto p = ParticleSystem::create(write(d));
    ASSERT_FALSE(p->isEmpty());
    stage(p);
    run(0.6s);
    ASSERT_GT(p->particleCount(), 0u);
    for (const auto& q : p->particles()) EXPECT_NEAR(q.pos.length(), 50.0f, 0.01f);
}

TEST_F(ParticleSystemTest, DrawsOneTexturedQuadPerParticleInOneCall) {
    auto p = ParticleSystem::create(write(steady()));
    p->setPosition(300, 200);
    stage(p);
    run(0.35s);
    ASSERT_EQ(p->particleCount(), 3u);
    auto r = widgettest::drawNode(*p);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].texture, p->texture().get());
    // Three particles with four corners each make 12 vertices, and two triangles each make 18
    // indices.
    EXPECT_EQ(r.calls[0].vertices.size(), 12u);
    EXPECT_EQ(r.calls[0].indices.size(), 18u);
    // The first quad surrounds its particle (emitter space -> design space).
    const auto& q = p->particles()[0];
    const auto& v = r.calls[0].vertices;
    // Vertices 0 and 2 are opposite corners, so their midpoint is the centre of the quad.
    const float cx = (v[0].position.x + v[2].position.x) / 2, cy = (v[0].position.y + v[2].position.y) / 2;
    EXPECT_NEAR(cx, 300 + q.pos.x, 0.01f);
    EXPECT_NEAR(cy, 200 + q.pos.y, 0.01f);
    // Particles shrink from 10 towards 2 as they age, so the width is compared with the particle's
    // present size and not with a fixed number.
    EXPECT_NEAR(v[1].position.x - v[0].position.x, q.size, 0.01f);
}

}  // namespace
