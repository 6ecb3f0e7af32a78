// Every registered screen, run on the generated pack for the length of its timeline, finds
// every picture, frame, font and particle description it asks for, and every sound it plays
// is one its manifest section names: the manifest and the code agree.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScreenRegistry.hpp"
#include "assetpack/Manifest.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;

namespace {

// The log lines the engine writes for an asset it could not use.
bool isMissingAsset(const std::string& line) {
    for (const char* needle :
         {"cannot load", "no frame", "is not in the assets", "the emitter stays empty", "no such screen"}) {
        if (line.find(needle) != std::string::npos) return true;
    }
    return false;
}

class ScreenAssets : public pbtest::AppTest, public ::testing::WithParamInterface<std::string> {};

}  // namespace

TEST_P(ScreenAssets, FindsEverythingItNames) {
    const std::string screen = GetParam();
    const assetpack::Manifest& manifest = assetpack::Manifest::builtIn();
    ASSERT_NE(manifest.section(screen), nullptr) << "the manifest has no section " << screen;
    std::set<std::string> listed;
    for (const auto* a : manifest.assetsFor(screen)) listed.insert(a->name);

    // startAt() by hand, forgetting what the main menu did before the screen's set-up.
    launchToMenu();
    events().clear();
    ASSERT_TRUE(ScreenRegistry::replaceScene(screen)) << screen << " could not be set up";
    // Long enough for every screen's own timeline: the self-playing pages and the games' opening
    // narration run well under a minute.
    run(45s);

    for (const eng::Event& e : events().events()) {
        if (auto* log = std::get_if<eng::LogEvent>(&e)) {
            EXPECT_FALSE(isMissingAsset(log->text)) << log->text;
        }
        std::string file;
        if (auto* m = std::get_if<eng::MusicEvent>(&e); m && (m->op == "play" || m->op == "preload")) {
            file = m->file;
        }
        if (auto* fx = std::get_if<eng::EffectEvent>(&e); fx && (fx->op == "play" || fx->op == "preload")) {
            file = fx->file;
        }
        if (file.empty()) continue;
        EXPECT_TRUE(listed.count(file))
            << screen << " plays " << file << ", which its manifest section does not list";
        EXPECT_TRUE(std::filesystem::exists(pbtest::assetDir() + "/" + file)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Registered, ScreenAssets, ::testing::ValuesIn(ScreenRegistry::names()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });
