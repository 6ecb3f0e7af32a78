// Particle emitter costs: one simulation step per live particle (the figure that bounds
// how many sparkles a page can afford), a system at capacity that keeps emitting and
// dying (the shape of the book's sparkle bursts), and building the draw batch.
#include <benchmark/benchmark.h>

#include <span>

#include "engine/Engine.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/widgets/ParticleSystem.hpp"

namespace {

// A gravity system like the book's sparkles: rising, spreading, fading.
eng::Ptr<eng::ParticleSystem> sparkles(unsigned capacity, float life) {
    auto p = eng::ParticleSystem::createWithCapacity(capacity);
    auto& q = p->params();
    q.life = {life, life * 0.3f};
    q.angle = {90, 180};
    q.speed = {140, 60};
    q.gravity = {0, -120};
    q.radialAccel = {10, 5};
    q.tangentialAccel = {5, 5};
    q.sourceVariance = {20, 20};
    q.startSize = {28, 10};
    q.endSize = {6, 4};
    q.startSpin = {0, 90};
    q.endSpin = {180, 90};
    q.startColor = {{1, 0.8f, 0.5f, 1}, {0.1f, 0.1f, 0.1f, 0}};
    q.endColor = {{1, 1, 1, 0}, {}};
    return p;
}

class CountingRenderer : public eng::Renderer {
  public:
    void drawTriangles(const eng::Texture*, std::span<const eng::Vertex> v, std::span<const int>) override {
        vertices += v.size();
    }
    void pushClip(const eng::Rect&) override {}
    void popClip() override {}
    size_t vertices = 0;
};

// Update cost with N live particles and no births or deaths during the measurement.
void BM_ParticleUpdatePerLiveParticle(benchmark::State& state) {
    eng::Engine engine;
    engine.random().seed(1);
    const auto n = unsigned(state.range(0));
    auto p = sparkles(n, 1e6f);     // they outlive the benchmark
    p->update(eng::Seconds{3e6f});  // emits all n at once (capacity caps it)
    p->stopSystem();
    if (p->particleCount() != n) state.SkipWithError("system not full");
    for (auto _ : state) {
        p->update(eng::Seconds{1.0f / 60.0f});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(state.iterations()) * double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleUpdatePerLiveParticle)->Arg(60)->Arg(1000)->Arg(10000);

// A burst system at capacity: every frame some particles die and as many are born.
void BM_ParticleSteadyState(benchmark::State& state) {
    eng::Engine engine;
    engine.random().seed(1);
    const auto n = unsigned(state.range(0));
    auto p = sparkles(n, 0.8f);
    for (int i = 0; i < 120; ++i) p->update(eng::Seconds{1.0f / 60.0f});  // reach the steady state
    size_t live = 0;
    for (auto _ : state) {
        p->update(eng::Seconds{1.0f / 60.0f});
        live += p->particleCount();
    }
    state.SetItemsProcessed(int64_t(live));
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(live), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleSteadyState)->Arg(60)->Arg(1000);

// Building the vertex batch the renderer is handed (one call per frame).
void BM_ParticleDrawBatch(benchmark::State& state) {
    eng::Engine engine;
    engine.random().seed(1);
    const auto n = unsigned(state.range(0));
    auto p = sparkles(n, 1e6f);
    p->update(eng::Seconds{3e6f});
    p->stopSystem();
    p->update(eng::Seconds{0.5f});
    CountingRenderer r;
    for (auto _ : state) p->draw(r, eng::DrawState{});
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.counters["ns_per_particle"] = benchmark::Counter(
        double(state.iterations()) * double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleDrawBatch)->Arg(60)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
