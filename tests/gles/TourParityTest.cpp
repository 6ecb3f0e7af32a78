// The driver's tour run twice, drawn by SDL's software renderer and by the GL ES backend in an
// offscreen EGL context (`--renderer gles`): the same app, the same script and seed, so every
// screenshot must show the same picture within the tolerance, and the traces must agree.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Headless.hpp"
#include "Options.hpp"
#include "Pictures.hpp"
#include "support/EngineFixture.hpp"

using namespace desk;
using namespace pbtest;

namespace {

struct TourRun {
    int status = -1;
    std::string messages;
    std::vector<std::string> screenshots;  // in the order taken
    std::string trace;
};

// Runs the tour with the driver in `dir`, as `./run.sh` does without a display.
TourRun runTour(const std::string& dir, const char* renderer) {
    const std::string trace = dir + "trace.jsonl";
    const std::vector<std::string> args = {"picturebook", "--headless", "--script", PB_TOUR, "--trace", trace,
                                           "--assets",    assetDir(),   "--seed",   "1",     "--renderer",
                                           renderer};
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    Options options;
    std::string error;
    EXPECT_TRUE(parseOptions(int(argv.size()), argv.data(), options, error)) << error;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::ostringstream messages;
    TourRun run;
    run.status = runHeadless(options, messages);
    std::filesystem::current_path(cwd);
    run.messages = messages.str();
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        run.trace += line + "\n";
        const auto at = line.find("\"ev\":\"screenshot\"");
        if (at == std::string::npos) continue;
        const auto file = line.find("\"file\":\"");
        run.screenshots.push_back(line.substr(file + 8, line.find('"', file + 8) - file - 8));
    }
    return run;
}

TEST(GlesTour, EveryScreenLooksTheSameAsWithTheSoftwareRenderer) {
    TempDir sdlDir, glesDir;
    const TourRun sdl = runTour(sdlDir.path(), "sdl");
    const TourRun gles = runTour(glesDir.path(), "gles");
    ASSERT_EQ(sdl.status, kExitOk) << sdl.messages;
    ASSERT_EQ(gles.status, kExitOk) << gles.messages;
    EXPECT_EQ(gles.trace, sdl.trace) << "the backend changes nothing the app does";
    ASSERT_FALSE(sdl.screenshots.empty());
    ASSERT_EQ(gles.screenshots, sdl.screenshots);
    for (const auto& name : sdl.screenshots) {
        const eng::Image soft = eng::loadImageFile(sdlDir.path() + name);
        const eng::Image gl = eng::loadImageFile(glesDir.path() + name);
        ASSERT_EQ(gl.width, 1280) << name;
        ASSERT_EQ(gl.height, 768) << name;
        const Difference d = compare(soft, gl, kChannelTolerance);
        EXPECT_LE(d.differing, kDifferingShare) << name << ": " << describe(d) << "; pictures in "
                                                << keepPictures(soft, gl);
        RecordProperty(name, describe(d));
    }
}

}  // namespace
