// The driver's tour run twice, drawn by SDL's software renderer and by the GL ES backend in an
// offscreen EGL context (`--renderer gles`): the same app, the same script and seed, so every
// screenshot must show the same picture within the tolerance, and the traces must agree.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "Headless.hpp"
#include "Options.hpp"
#include "Pictures.hpp"
#include "support/EngineFixture.hpp"
#include "support/TourRun.hpp"

using namespace desk;
using namespace pbtest;

namespace {

// Both runs share the assets and the fixed seed; the renderer argument is the only option that
// differs. Each gets its own directory, because screenshots carry the same names in both runs and
// would overwrite each other.
TourRun runTour(const std::string& dir, const char* renderer) {
    return pbtest::runTour(dir, {"--assets", assetDir(), "--seed", "1", "--renderer", renderer});
}

TEST(GlesTour, EveryScreenLooksTheSameAsWithTheSoftwareRenderer) {
    TempDir sdlDir, glesDir;
    const TourRun sdl = runTour(sdlDir.path(), "sdl");
    const TourRun gles = runTour(glesDir.path(), "gles");
    // The exit status comes first, with the messages of the run attached: after a failed run the
    // trace and screenshot checks would only repeat the failure less clearly.
    ASSERT_EQ(sdl.status, kExitOk) << sdl.messages;
    ASSERT_EQ(gles.status, kExitOk) << gles.messages;
    EXPECT_EQ(gles.trace, sdl.trace) << "the backend changes nothing the app does";
    // An empty list would make the two lists equal and the loop run zero times, so the test would
    // pass without comparing a picture.
    ASSERT_FALSE(sdl.screenshots.empty());
    // The names must match before the loop, which takes them from the SDL run and opens each one
    // in both directories.
    ASSERT_EQ(gles.screenshots, sdl.screenshots);
    for (const auto& name : sdl.screenshots) {
        const eng::Image soft = eng::loadImageFile(sdlDir.path() + name);
        const eng::Image gl = eng::loadImageFile(glesDir.path() + name);
        // Fixes the size at 1280x768 before the pixels are compared, so a wrong size is reported
        // as such and not as a difference in the picture.
        ASSERT_EQ(gl.width, 1280) << name;
        ASSERT_EQ(gl.height, 768) << name;
        const Difference d = compare(soft, gl, kChannelTolerance);
        EXPECT_LE(d.differing, kDifferingShare)
            << name << ": " << describe(d) << "; pictures in " << keepPictures(soft, gl);
        // Kept in the test report for passing screens too, which shows how near to the limit each
        // one is.
        RecordProperty(name, describe(d));
    }
}

}  // namespace

namespace {

TEST(GlesDriver, RendererOptionIsCheckedAndTheScreenshotFollowsTheSize) {
    // Takes its arguments by value, so the program name can be put in front as argv[0] without
    // touching the caller's list. A refused command line comes back as nullopt, with the reason
    // left in the error string.
    const auto parse = [](std::vector<const char*> argv, std::string& error) {
        argv.insert(argv.begin(), "picturebook");
        Options options;
        const bool ok = parseOptions(int(argv.size()), argv.data(), options, error);
        return ok ? std::optional<Options>(options) : std::nullopt;
    };
    std::string error;
    EXPECT_FALSE(parse({"--headless", "--script", "s", "--trace", "t", "--renderer", "vulkan"}, error));
    EXPECT_NE(error.find("--renderer"), std::string::npos) << error;
    EXPECT_TRUE(parse({"--renderer", "gles"}, error)) << error;
    auto sdl = parse({"--headless", "--script", "s", "--trace", "t"}, error);
    ASSERT_TRUE(sdl);
    EXPECT_EQ(sdl->renderer, Options::Renderer::Sdl) << "the default stays";

    TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the whole script is on
    // disk before runHeadless reads it.
    std::ofstream(dir.path() + "script.txt")
        << "movie-end\nwait 1\nscreenshot " << dir.path() << "small.png\n";
    // The argument list holds bare pointers, so these strings need names that outlive the parse
    // call.
    const std::string script = dir.path() + "script.txt", trace = dir.path() + "trace.jsonl",
                      assets = assetDir();
    auto gles = parse({"--headless", "--script", script.c_str(), "--trace", trace.c_str(), "--assets",
                       assets.c_str(), "--size", "640x384", "--renderer", "gles"},
                      error);
    ASSERT_TRUE(gles) << error;
    std::ostringstream messages;
    ASSERT_EQ(runHeadless(*gles, messages), kExitOk) << messages.str();
    const eng::Image shot = eng::loadImageFile(dir.path() + "small.png");
    // 640x384 is half of 1280x768 each way: the same shape, but a size that only the option can
    // have produced.
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 384);
}

}  // namespace
