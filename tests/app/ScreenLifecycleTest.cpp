// Every screen in the table, built, run for a while and left for an empty scene: its page views
// end, the atlases it held while shown are released, the textures it brought are freed when it
// frees textures, and nothing keeps it alive. A screen added to the table is covered here
// without a test of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ScreenLayer.hpp"
#include "ScreenRegistry.hpp"
#include "support/AppHarness.hpp"

using namespace std::chrono_literals;

namespace {

class ScreenLifecycle : public pbtest::AppTest, public testing::WithParamInterface<std::string> {};

TEST_P(ScreenLifecycle, LeavesNothingBehind) {
    const std::string& name = GetParam();
    launchToMenu();
    auto& textures = engine().textures();
    auto& frames = engine().frames();
    const auto before = textures.keys();
    const std::set<std::string> known(before.begin(), before.end());

    ASSERT_TRUE(ScreenRegistry::replaceScene(name)) << name;
    this->frames(1);  // the screen it replaced is gone now
    const size_t sentBefore = analytics().size();
    auto* layer = dynamic_cast<ScreenLayer*>(screenLayer());
    ASSERT_NE(layer, nullptr) << name << " is not built on the screen toolkit";
    EXPECT_EQ(layer->typeName(), name);
    const auto atlases = layer->atlasesWhileShown();
    const auto pageViews = layer->pageViews();
    const bool freesTextures = layer->freesTexturesWhenDone();
    std::vector<int> holdsWhileShown;
    for (const auto& plist : atlases) holdsWhileShown.push_back(frames.atlasHolds(plist));

    run(8s);
    auto empty = eng::Scene::create();
    empty->addChild(eng::Layer::create());
    engine().director().replaceScene(empty);
    this->frames(3);

    EXPECT_EQ(ScreenLayer::liveScreens(), 0) << name << " (or something it made) is still alive";
    for (size_t i = 0; i < atlases.size(); ++i)
        EXPECT_EQ(frames.atlasHolds(atlases[i]), holdsWhileShown[i] - 1) << name << ": " << atlases[i];
    for (const auto& view : pageViews) {
        const auto sent = analytics();
        const auto ends = std::count_if(sent.begin() + long(sentBefore), sent.end(),
                                        [&](const auto& a) { return a.text == view && a.type == 2; });
        EXPECT_EQ(ends, 1) << name << ": page view " << view;
    }
    if (freesTextures) {
        // An atlas a screen keeps loaded for the rest of the run (AtlasUse::Keep) keeps its
        // texture, "x.png" beside "x.plist".
        auto keptAtlasTexture = [&](const std::string& key) {
            const std::string file = key.substr(key.find_last_of('/') + 1);
            return file.ends_with(".png") && frames.isLoaded(file.substr(0, file.size() - 4) + ".plist");
        };
        for (const auto& key : textures.keys())
            EXPECT_TRUE(known.count(key) || keptAtlasTexture(key))
                << name << " left its texture " << key << " behind";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenLifecycle, testing::ValuesIn(ScreenRegistry::names()),
                         [](const auto& param) { return param.param; });

}  // namespace
