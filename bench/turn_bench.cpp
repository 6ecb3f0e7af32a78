// The transitions' drawing alone, on the software renderer at 1280 x 768: two full-window
// pictures, the page-turn forwards and backwards and the slide-in from below, each frame of a
// whole transition drawn and timed (unpaced; the screens' change/ benchmarks pace theirs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/render/SdlRenderer.hpp"
#include "engine/render/TransitionPainter.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Fills an opaque picture from a linear congruential sequence, so equal seeds give identical
// pixels in each run. Blue holds the seed itself and tints the whole picture.
eng::Image noise(int w, int h, uint8_t seed) {
    eng::Image image{w, h, eng::PixelBuffer(size_t(w) * size_t(h) * 4)};
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        // Unsigned arithmetic wraps modulo 2^32. The low bits of such a sequence repeat quickly,
        // so the colours come from the top two bytes.
        x = x * 1664525u + 1013904223u;
        image.rgba[i] = uint8_t(x >> 24);
        image.rgba[i + 1] = uint8_t(x >> 16);
        image.rgba[i + 2] = uint8_t(seed);
        image.rgba[i + 3] = 255;
    }
    return image;
}

eng::Ptr<eng::Scene> page(uint8_t seed) {
    auto scene = eng::Scene::create();
    scene->setContentSize(eng::Size(1280, 768));
    auto sprite = eng::Sprite::createWithTexture(eng::Texture::create(noise(1280, 768, seed), "p"));
    // Anchored at its corner, the 1280 x 768 sprite fills the scene from the origin instead of
    // being centred on it.
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    return scene;
}

enum class Kind { Forwards, Backwards, Slide };

void transition(benchmark::State& state, Kind kind) {
    eng::Engine engine;
    auto out = eng::SdlRenderer::createOffscreen(1280, 768);
    // Both pages are built before the loop, which keeps picture generation out of the samples.
    auto a = page(40), b = page(200);
    const eng::DrawState base;
    std::vector<double> times;
    for (auto _ : state) {
        // Counts 0 to 60 inclusive, 61 frames, so p reaches exactly 0 and 1.
        for (int f = 0; f <= 60; ++f) {
            const float p = float(f) / 60.0f;
            const auto start = Clock::now();
            out->beginFrame();
            // Backwards swaps the scenes and runs progress down: at f = 15 it passes 0.75 where
            // forwards passes 0.25.
            if (kind == Kind::Slide)
                eng::drawSlideInB(*out, base, b.get(), a.get(), p, eng::Size(1280, 768));
            else if (kind == Kind::Backwards)
                eng::drawPageTurn(*out, base, b.get(), a.get(), 1 - p, eng::Size(1280, 768));
            else
                eng::drawPageTurn(*out, base, a.get(), b.get(), p, eng::Size(1280, 768));
            out->endFrame();
            // The clock is read before push_back runs, so growth of the vector stays outside the
            // sample.
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    std::sort(times.begin(), times.end());
    // 20 iterations of 61 frames give 1220 sorted samples: the median is index 610, the 99th
    // percentile index 1207.
    state.counters["med_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[size_t(double(times.size()) * 0.99)];
    state.counters["max_us"] = times.back();
}

BENCHMARK_CAPTURE(transition, forwards, Kind::Forwards)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(transition, backwards, Kind::Backwards)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(transition, slide, Kind::Slide)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
