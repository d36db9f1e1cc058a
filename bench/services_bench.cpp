// Services benchmark: what reading the network state costs a frame, against asking the
// system as each call did before the answer was kept.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/services/services.h"

namespace {

double g_ask_system = 0;

// Three controllers read the state every frame in the window.
constexpr int kReadsPerFrame = 3;

void BM_NetworkStatePerFrame(benchmark::State& state, bool kept) {
    fd::SystemNetwork net;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (int i = 0; i < kReadsPerFrame; ++i)
            benchmark::DoNotOptimize(kept ? net.reachability() : fd::SystemNetwork::desktop_monitor().reachability);
    const double per_frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                             static_cast<double>(state.iterations());
    if (!kept) g_ask_system = per_frame;
    else if (g_ask_system > 0) state.counters["x_cheaper_than_asking"] = g_ask_system / per_frame;
}
BENCHMARK_CAPTURE(BM_NetworkStatePerFrame, asking_the_system, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NetworkStatePerFrame, kept_answer, true)->Unit(benchmark::kMicrosecond);

}  // namespace
