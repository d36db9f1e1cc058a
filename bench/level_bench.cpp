// Level benchmarks: one frame of the gameplay scene in play against an empty frame, and
// a check that the level director's and the timer's per-frame work never allocates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "level/gameMan.h"
#include "level/levelTimer.h"
#include "engine/core/assets.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/render/render_settings.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "progress/keys.h"
#include "alloc_count.h"

// ---- allocation counter for this binary -----------------------------------------------------
// Counts only while `g_counting` is set, so the other benchmarks pay one branch.

namespace fd_bench {
std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
}  // namespace fd_bench
using fd_bench::g_allocations;
using fd_bench::g_counting;

namespace {
void* counted_malloc(std::size_t size) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace

// Every plain form is replaced, so each allocation and its release meet the same pair.
void* operator new(std::size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted_malloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_malloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_malloc(size); }
// The replaced news take their memory from malloc, so free is the matching release;
// GCC cannot see that through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Counting {
    uint64_t start;
    Counting() : start(g_allocations.load()) { g_counting = true; }
    uint64_t stop() {
        g_counting = false;
        return g_allocations.load() - start;
    }
};

void fresh_world() {
    fd::Log::set_terminal(false);
    fd::Engine::get().reset();
}

// Level 4 in play: its play set-up done, the fader gone, the countdown running (and
// long enough never to run out while the benchmark repeats).
bool start_level_in_play(benchmark::State& state) {
    fresh_world();
    fd::Assets::set_root(FD_DEFAULT_ASSET_DIR);
    fd::world().scenes().set_build_table({{"startup", "scenes/startup.yaml"},
                                          {"mainMenu", "scenes/mainMenu.yaml"},
                                          {"gameplay", "scenes/gameplay.yaml"},
                                          {"result", "scenes/result.yaml"}});
    fd::PlayerPrefs::SetInt(fd::keys::currLevel, 4);
    std::vector<std::string> errors;
    if (!fd::world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/gameplay.yaml", 2, errors)) {
        state.SkipWithError(("gameplay scene not loaded: " + (errors.empty() ? "" : errors.front())).c_str());
        return false;
    }
    for (int i = 0; i < 120; ++i) fd::world().step(kStep);
    levelTimer* timer = levelTimer::instanceLevelTimer.get();
    if (!gameMan::instanceGameMan || !timer || !timer->timerIsRunning) {
        state.SkipWithError("the level is not in play");
        return false;
    }
    timer->timeRemaining = 1e9f;
    for (const auto& line : fd::Log::captured())
        if (line.level == fd::LogLevel::Error) {
            state.SkipWithError(("error while starting the level: " + line.text).c_str());
            return false;
        }
    return true;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Wall-clock seconds of one empty frame, for the gameplay frame's ratio.
double g_empty_frame = 0;

void BM_EmptyFrame(benchmark::State& state) {
    fresh_world();
    fd::world().step(kStep);
    auto t0 = Clock::now();
    for (auto _ : state) fd::world().step(kStep);
    double per_frame = seconds_since(t0) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    if (g_empty_frame == 0 || per_frame < g_empty_frame) g_empty_frame = per_frame;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_GameplayFrame(benchmark::State& state) {
    if (!start_level_in_play(state)) return;

    // The level director's and the timer's own per-frame work, called as the frame does.
    gameMan& director = *gameMan::instanceGameMan;
    levelTimer& timer = *levelTimer::instanceLevelTimer;
    constexpr int kChecked = 10000;
    Counting own;
    for (int i = 0; i < kChecked; ++i) {
        director.update();
        timer.update();
    }
    const uint64_t own_allocations = own.stop();
    if (own_allocations != 0) {
        state.SkipWithError(("gameMan and levelTimer allocated " + std::to_string(own_allocations) + " times in " +
                             std::to_string(kChecked) + " frames")
                                .c_str());
        return;
    }

    Counting whole;
    auto t0 = Clock::now();
    for (auto _ : state) fd::world().step(kStep);
    double per_frame = seconds_since(t0) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    const uint64_t frame_allocations = whole.stop();

    state.counters["gameMan_levelTimer_allocs"] = static_cast<double>(own_allocations);
    state.counters["frame_allocs"] =
        static_cast<double>(frame_allocations) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    if (g_empty_frame > 0) state.counters["vs_empty"] = per_frame / g_empty_frame;
    if (fd::world().scenes().active_build_index() != 2) state.SkipWithError("the gameplay scene ended during the run");
}
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
