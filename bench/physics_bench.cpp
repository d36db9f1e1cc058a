// Physics benchmark: the logic frame of a walker going round among 0 to 20,000 static colliders, and its ratio to none.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/actors/character.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "alloc_count.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Bullet's own allocations, counted while the timed frames run.
std::atomic<bool> g_bullet_counting{false};
std::atomic<uint64_t> g_bullet_allocations{0};
void* counted_alloc(size_t size) {
    if (g_bullet_counting.load(std::memory_order_relaxed)) g_bullet_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void counted_free(void* p) { std::free(p); }

// Boxes 1 × 2 × 1 on a 4 m grid around a clear square of 16 m; in it a small room where
// the walker goes round, sliding along a wall for part of each circle, and a trigger so
// the contact pass has a pair to keep.
std::string scene_with(int statics) {
    std::string y = R"(
objects:
  - name: Camera
    components: [{ type: ThirdPersonCamera, pitch: 10 }]
  - name: Floor
    transform: { position: [0, -0.5, 0] }
    components: [{ type: BoxCollider, size: [2000, 1, 2000] }]
  - name: Zone
    components: [{ type: BoxCollider, isTrigger: true, size: [4, 2, 4] }]
  - name: Room
    components:
      - { type: BoxCollider, center: [1.6, 1.25, 0], size: [0.2, 2.5, 3.4] }
      - { type: BoxCollider, center: [-1.6, 1.25, 0], size: [0.2, 2.5, 3.4] }
      - { type: BoxCollider, center: [0, 1.25, 1.6], size: [3.4, 2.5, 0.2] }
      - { type: BoxCollider, center: [0, 1.25, -1.6], size: [3.4, 2.5, 0.2] }
  - name: Walker
    transform: { position: [0.7, 0, 0] }
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement }
)";
    int side = static_cast<int>(std::ceil(std::sqrt(statics + 25.0)));
    int placed = 0;
    for (int i = 0; i < side && placed < statics; ++i)
        for (int j = 0; j < side && placed < statics; ++j) {
            int gx = i - side / 2, gz = j - side / 2;
            if (std::abs(gx) <= 2 && std::abs(gz) <= 2) continue;  // the clear square
            y += "  - { name: S" + std::to_string(placed++) + ", transform: { position: [" + std::to_string(gx * 4) +
                 ", 1, " + std::to_string(gz * 4) + "] }, components: [{ type: BoxCollider, size: [1, 2, 1] }] }\n";
        }
    return y;
}

std::map<int64_t, double> g_best;  // by static count: the fastest frame seen, seconds

void BM_WalkAmongStatics(benchmark::State& state) {
    static bool hooked = (btAlignedAllocSetCustom(counted_alloc, counted_free), true);
    (void)hooked;
    const int statics = static_cast<int>(state.range(0));
    fd::Log::set_terminal(false);
    fd::world().reset();
    fd::Log::clear_capture();
    std::vector<std::string> errors;
    if (!fd::world().scenes().load_text(scene_with(statics), "bench.yaml", errors)) {
        state.SkipWithError(errors.empty() ? "scene did not load" : errors.front().c_str());
        return;
    }
    auto* cam = fd::world().find_object_of_type<fd::ThirdPersonCamera>();
    fd::Input::set_axis(0, 1);
    // Settle: the broadphase moves the new statics into its fixed tree over the first frames.
    for (int i = 0; i < 240; ++i) {
        cam->yaw += 3;
        fd::world().step(kStep);
    }
    g_bullet_allocations = 0;
    const uint64_t heap_before = fd_bench::g_allocations.load();
    fd_bench::g_counting = true;
    g_bullet_counting = true;
    double best = 1e9;
    for (auto _ : state) {
        cam->yaw = std::fmod(cam->yaw + 3, 360.0f);  // the walker goes round in a circle
        auto t0 = std::chrono::steady_clock::now();
        fd::world().step(kStep);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    g_bullet_counting = false;
    fd_bench::g_counting = false;
    const uint64_t heap = fd_bench::g_allocations.load() - heap_before;
    fd::Input::reset();
    if (!fd::Log::captured().empty()) {
        state.SkipWithError(("engine logged: " + fd::Log::captured().front().text).c_str());
        return;
    }
    g_best[statics] = best;
    state.counters["best_us"] = best * 1e6;
    state.counters["heap_allocs_per_frame"] = static_cast<double>(heap) / static_cast<double>(state.iterations());
    state.counters["bullet_allocs_per_frame"] =
        static_cast<double>(g_bullet_allocations.load()) / static_cast<double>(state.iterations());
    if (g_best.count(0)) state.counters["ratio_to_0"] = best / g_best[0];
}
BENCHMARK(BM_WalkAmongStatics)->Arg(0)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
