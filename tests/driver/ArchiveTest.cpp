// The player and the driver reading the assets from an archive laid out as an APK (`--assets
// FILE.zip`, entries under "assets/"), as a device reads them from its package.
#include <fstream>
#include <iterator>
#include <sstream>

#include "Headless.hpp"
#include "Startup.hpp"
#include "support/EngineFixture.hpp"
#include "support/TourRun.hpp"
#include "support/ZipWriter.hpp"

namespace {

using pbtest::TempDir;

// Returns the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// build/assets.apk is the placeholder pack build/assets zipped by the build.
TEST(ArchiveTour, RunsFromTheArchiveAsFromTheFolder) {
    // Separate folders, so the second run cannot overwrite the first one's screenshots. Both use
    // seed 1, so that their traces can be compared.
    TempDir folderRun, archiveRun;
    const auto fromFolder =
        pbtest::runTour(folderRun.path(), {"--assets", PB_BINARY_DIR "/assets", "--seed", "1"});
    const auto fromArchive = pbtest::runTour(archiveRun.path(), {"--assets", PB_ASSET_APK, "--seed", "1"});
    ASSERT_EQ(fromFolder.status, desk::kExitOk) << fromFolder.messages;
    ASSERT_EQ(fromArchive.status, desk::kExitOk) << fromArchive.messages;
    EXPECT_EQ(fromArchive.trace, fromFolder.trace);
    // Equal traces alone would also pass if both runs missed the same file.
    EXPECT_EQ(fromArchive.trace.find("file not found"), std::string::npos);
    // Without a screenshot the loop below would compare nothing and still pass.
    ASSERT_FALSE(fromFolder.screenshots.empty());
    ASSERT_EQ(fromArchive.screenshots, fromFolder.screenshots);
    // Compared inside EXPECT_TRUE so that a failure names the picture instead of printing its
    // bytes.
    for (const auto& name : fromFolder.screenshots)
        EXPECT_TRUE(slurp(archiveRun.path() + name) == slurp(folderRun.path() + name)) << name << " differs";
}

// The start-up check opens the archive and looks for the first screen's pictures in it.
TEST(ArchiveStartup, AnArchiveThatDoesNotOpenOrLacksTheFirstScreensPicturesStopsTheRun) {
    TempDir dir;
    const std::string garbage = dir.path() + "garbage.zip", flat = dir.path() + "flat.apk",
                      half = dir.path() + "half.apk";
    pbtest::writeBytes(garbage, pbtest::bytesOf("PK, but no archive"));
    // A real picture, but at the archive's root, so nothing lies under "assets/".
    pbtest::writeZip(
        flat, {{.name = "main_bj.png", .data = pbtest::bytesOf(slurp(PB_BINARY_DIR "/assets/main_bj.png"))}});
    // The right folder with one of the four pictures, which leaves three to be reported.
    pbtest::writeZip(half, {{.name = "assets/main_bj.png",
                             .data = pbtest::bytesOf(slurp(PB_BINARY_DIR "/assets/main_bj.png"))}});
    struct Case {
        std::string archive;
        std::string says;
    };
    for (const Case& c :
         {Case{dir.path() + "absent.apk", "does not exist"},
          Case{garbage, "cannot be opened (Not a zip archive)"},
          Case{flat, "cannot be opened (nothing under \"assets/\")"},
          Case{half, "lacks 3 of the 4 picture files the first screen (TzMainMenuScene) needs: "}}) {
        // The result holds the message, or nothing when the archive will do.
        const auto problem = desk::checkAssetFolder(c.archive, desk::kFirstScreen);
        ASSERT_TRUE(problem) << c.archive;
        // A position of 0 means the message starts with this text; what follows, such as the names
        // of the lacking pictures, is left open.
        EXPECT_EQ(problem->find("the asset archive \"" + c.archive + "\" " + c.says), 0u) << *problem;
        // The player must stop with the same message the direct check gave, and before it traces
        // anything.
        const auto run = pbtest::runTour(dir.path(), {"--assets", c.archive});
        EXPECT_EQ(run.status, desk::kExitScript) << c.archive;
        EXPECT_NE(run.messages.find(*problem), std::string::npos) << run.messages;
        EXPECT_TRUE(run.trace.empty()) << "nothing ran";
    }
    // The complete archive raises no problem, neither for the usual first screen nor for another
    // one, so the check does not simply refuse archives.
    EXPECT_FALSE(desk::checkAssetFolder(PB_ASSET_APK, desk::kFirstScreen));
    EXPECT_FALSE(desk::checkAssetFolder(PB_ASSET_APK, "TzParentReadScene"));
}

}  // namespace
