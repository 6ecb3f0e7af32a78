// HTTP client overhead per request on the loopback: small GETs to the test server, with 1
// and 8 requests kept in flight. Replies are taken on this thread through the task queue, as
// the main loop does. The figure is requests per second (wall clock).
#include <benchmark/benchmark.h>

#include <thread>

#include "engine/base/EventBus.hpp"
#include "engine/base/TaskQueue.hpp"
#include "engine/net/HttpClient.hpp"
#include "support/HttpTestServer.hpp"

namespace {

void BM_HttpGetLoopback(benchmark::State& state) {
    pbtest::HttpTestServer server;
    server.serve("/small", 200, std::string(256, 'x'));
    eng::TaskQueue tasks;
    eng::EventBus bus;
    eng::HttpClient client(tasks, bus);
    const int inFlight = int(state.range(0));
    const std::string url = server.url("/small");

    int done = 0, failed = 0;
    auto send = [&] {
        eng::HttpRequest r;
        r.url = url;
        r.onComplete = [&](const eng::HttpResponse& resp) {
            ++done;
            if (!resp.succeeded) ++failed;
        };
        client.send(std::move(r));
    };
    for (int i = 0; i < inFlight; ++i) send();
    for (auto _ : state) {
        // One iteration is one reply: wait for it and send the next one.
        const int target = done + 1;
        while (done < target) {
            if (tasks.pending())
                tasks.runPending();
            else
                std::this_thread::yield();
        }
        // runPending may have delivered several: keep exactly `inFlight` outstanding.
        while (int(client.inFlight()) < inFlight) send();
    }
    state.counters["requests/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (failed) state.SkipWithError("some requests failed");
}

BENCHMARK(BM_HttpGetLoopback)->Arg(1)->Arg(8)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
