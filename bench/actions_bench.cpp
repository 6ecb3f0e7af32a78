// Cost of one scheduler step for N nodes on the stage, each running an endless sequence of
// eased moves, scales and rotations (the kind of timeline every screen runs). One iteration
// is one frame of 1/60 s; "per_node" is the frame time divided by N, and the complexity fit
// over N = 1,000 .. 100,000 shows whether the cost grows linearly.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Engine.hpp"
#include "engine/actions/Action.hpp"
#include "engine/scene/Node.hpp"

namespace {

using namespace std::chrono_literals;

eng::Ptr<eng::Action> timeline(int i) {
    // Slightly different lengths per node, so that nodes finish their steps on different frames.
    const eng::Seconds d{0.4 + 0.01 * (i % 7)};
    return eng::repeatForever(eng::sequence(
        eng::ease(eng::Ease::SineInOut, eng::moveBy(d, {40, 10})),
        eng::spawn(eng::ease(eng::Ease::BounceOut, eng::scaleTo(d, 1.2f)), eng::rotateBy(d, 30)),
        eng::ease(eng::Ease::SineOut, eng::moveBy(d, {-40, -10})), eng::scaleTo(d, 1.0f),
        eng::ease(eng::Ease::SineIn, eng::rotateTo(d, 0)), eng::delay(d / 2)));
}

void BM_StepNodes(benchmark::State& state) {
    const int n = int(state.range(0));
    eng::Engine engine;
    auto stage = eng::Node::create();
    stage->onEnter();
    for (int i = 0; i < n; ++i) {
        auto node = eng::Node::create();
        node->setPosition(float(i % 1280), float(i % 768));
        stage->addChild(node);
        node->runAction(timeline(i));
    }
    engine.scheduler().step(eng::kFrame);  // first steps: start values read, nothing allocated later
    for (auto _ : state) engine.scheduler().step(eng::kFrame);
    state.SetComplexityN(n);
    state.counters["per_node"] = benchmark::Counter(
        double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    stage->onExit();
    stage->cleanup();
}

BENCHMARK(BM_StepNodes)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
