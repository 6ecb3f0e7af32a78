// Picture decoding (libpng, libjpeg) of what the launch shows and of a story page, from the
// placeholder pack's files already in memory: on one thread, and split over the texture
// cache's two loader threads, which decode side by side.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ScreenRegistry.hpp"
#include "engine/resources/Texture.hpp"

namespace {

std::string assets() {
#ifdef PB_BINARY_DIR
    return PB_BINARY_DIR "/assets/";
#else
    return std::filesystem::absolute("assets").string() + "/";
#endif
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The files of the screens' pictures and of their atlases' textures (the plist's name with
// ".png", as the placeholder pack writes them).
std::vector<std::vector<uint8_t>> picturesOf(const std::vector<std::string>& screens) {
    std::vector<std::vector<uint8_t>> files;
    for (const auto& screen : screens) {
        const auto listed = ScreenRegistry::assetsOf(screen);
        std::vector<std::string> names = listed.pictures;
        for (const auto& atlas : listed.atlases)
            names.push_back(std::filesystem::path(atlas).replace_extension(".png").string());
        for (const auto& name : names) {
            auto bytes = readFile(assets() + name);
            if (bytes.empty()) return {};  // a missing file would make the figure meaningless
            files.push_back(std::move(bytes));
        }
    }
    return files;
}

void decodeAll(benchmark::State& state, const std::vector<std::string>& screens) {
    const auto files = picturesOf(screens);
    const int threads = int(state.range(0));
    if (files.empty()) {
        state.SkipWithError("no pictures: build the placeholder pack first");
        return;
    }
    size_t bytes = 0, pixels = 0;
    for (const auto& f : files) {
        bytes += f.size();
        const eng::Image image = eng::decodeImage(f);
        if (image.empty()) {
            state.SkipWithError("a picture does not decode");
            return;
        }
        pixels += size_t(image.width) * size_t(image.height);
    }
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (size_t i = size_t(t); i < files.size(); i += size_t(threads))
                    benchmark::DoNotOptimize(eng::decodeImage(files[i]));
            });
        for (auto& w : workers) w.join();
    }
    state.counters["pictures"] = double(files.size());
    state.counters["Mpixels"] = double(pixels) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The launch: the main menu's pictures (and the frames it uses).
void BM_DecodeLaunchMenu(benchmark::State& state) {
    decodeAll(state, {"TzMainMenuScene"});
}
// A busy story page.
void BM_DecodeStoryPage(benchmark::State& state) {
    decodeAll(state, {"YStoy_four"});
}

BENCHMARK(BM_DecodeLaunchMenu)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DecodeStoryPage)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
