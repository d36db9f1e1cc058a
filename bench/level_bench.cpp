// Level benchmarks: one frame of the gameplay scene in play against an empty frame, a
// check that the level director's and the timer's per-frame work never allocates, the
// family walking and the car rolling against the same figures standing, and reloading the
// gameplay scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "engine/actors/vehicle.h"
#include "level/level_director.h"
#include "level/level_timer.h"
#include "engine/core/assets.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/object_path.h"
#include "engine/services/prefs.h"
#include "engine/render/render_settings.h"
#include "engine/core/scene_cache.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "progress/keys.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

using Counting = fd_bench::AllocationCount;

void fresh_world() {
    fd::Log::set_terminal(false);
    fd::Engine::get().reset();
}

// A fresh engine whose build table names the game's scenes, as the game's start sets it.
void fresh_world_with_the_games_scenes() {
    fresh_world();
    fd::Assets::set_root(FD_DEFAULT_ASSET_DIR);
    fd::world().scenes().set_build_table({{"startup", "scenes/startup.yaml"},
                                          {"mainMenu", "scenes/mainMenu.yaml"},
                                          {"gameplay", "scenes/gameplay.yaml"},
                                          {"result", "scenes/result.yaml"}});
}

// Level 4 in play: its play set-up done, the fader gone, the countdown running (and
// long enough never to run out while the benchmark repeats).
bool start_level_in_play(benchmark::State& state) {
    fresh_world_with_the_games_scenes();
    fd::PlayerPrefs::SetInt(fd::keys::curr_level, 4);
    std::vector<std::string> errors;
    if (!fd::world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/gameplay.yaml", 2, errors)) {
        state.SkipWithError(("gameplay scene not loaded: " + (errors.empty() ? "" : errors.front())).c_str());
        return false;
    }
    for (int i = 0; i < 120; ++i) fd::world().step(kStep);
    LevelTimer* timer = LevelTimer::instance().get();
    if (!LevelDirector::instance() || !timer || !timer->timer_is_running) {
        state.SkipWithError("the level is not in play");
        return false;
    }
    timer->time_remaining = 1e9f;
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
    // Timed with the whole furnished world in play, not an empty set.
    for (const char* path : {"Environment/House/LivingRoom/Sofa", "Environment/Garden/Shed"}) {
        fd::PathMiss miss;
        const fd::GameObject* o = fd::find_object(path, {fd::world().scenes().active_scene()}, miss);
        if (!o || !o->active_in_hierarchy()) {
            state.SkipWithError((std::string(path) + " is not in play").c_str());
            return;
        }
    }

    // The level director's and the timer's own per-frame work, called as the frame does.
    LevelDirector& director = *LevelDirector::instance();
    LevelTimer& timer = *LevelTimer::instance();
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

// The family's figures and the car, instanced from their prefabs: walking (each member
// moved at its walking pace) and rolling, set against the same scene standing still, so
// the ratio is what their animation costs. Nothing of it may allocate.
void BM_FamilyFrame(benchmark::State& state, bool moving) {
    fresh_world();
    fd::Assets::set_root(FD_DEFAULT_ASSET_DIR);
    std::string scene = "objects:\n";
    for (const char* m : {"father", "mother", "daughter"})
        scene += std::string("  - prefab: prefabs/people/") + m + ".yaml\n    name: " + char(m[0] - 32) + (m + 1) +
                 "\n    overrides: [{ type: ThirdPersonInput, enabled: false }, { type: CharacterMovement, enabled: false }]\n";
    scene += "  - { prefab: prefabs/car.yaml, name: Car }\n";
    std::vector<std::string> errors;
    if (!fd::world().scenes().load_text(scene, "family.yaml", errors)) {
        state.SkipWithError(("family scene not loaded: " + (errors.empty() ? "" : errors.front())).c_str());
        return;
    }
    std::vector<fd::GameObject*> members;
    for (fd::GameObject* r : fd::world().roots(fd::world().scenes().active_scene())) {
        if (r->name() == "Car" && moving) r->get_component<fd::VehicleController>()->speed = 30;
        if (r->name() == "Father" || r->name() == "Mother" || r->name() == "Daughter") members.push_back(r);
    }
    auto step = [&] {
        if (moving)
            for (fd::GameObject* m : members) m->transform().local_position.z += 2.0f * kStep;
        fd::world().step(kStep);
    };
    for (int i = 0; i < 60; ++i) step();  // into the walking clip, past its blend

    Counting allocations;
    auto t0 = Clock::now();
    for (auto _ : state) step();
    double per_frame = seconds_since(t0) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["frame_allocs"] =
        static_cast<double>(allocations.stop()) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    static double standing = 0;
    if (!moving && (standing == 0 || per_frame < standing)) standing = per_frame;
    if (moving && standing > 0) state.counters["vs_standing"] = per_frame / standing;
    for (const auto& line : fd::Log::captured())
        if (line.level == fd::LogLevel::Error) state.SkipWithError(("error in the family scene: " + line.text).c_str());
}
BENCHMARK_CAPTURE(BM_FamilyFrame, standing, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FamilyFrame, walking_and_rolling, true)->Unit(benchmark::kMicrosecond);

// ---- reloading the gameplay scene: parsed again, and built from the kept form ----------

double g_parsed_reload = 0;

void BM_GameplayReload(benchmark::State& state, bool kept) {
    fresh_world_with_the_games_scenes();
    fd::PlayerPrefs::SetInt("currLevel", 4);
    const std::string file = std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/gameplay.yaml";
    std::vector<std::string> errors;
    fd::SceneCache::clear();
    double timed = 0;
    for (auto _ : state) {
        if (!kept) fd::SceneCache::clear();
        auto t0 = Clock::now();
        bool ok = fd::world().scenes().load_now(file, 2, errors);
        timed += seconds_since(t0);
        if (!ok) {
            state.SkipWithError(errors.empty() ? "gameplay not loaded" : errors.front().c_str());
            return;
        }
    }
    const double per_load = timed / static_cast<double>(state.iterations());
    if (!kept) g_parsed_reload = per_load;
    else if (g_parsed_reload > 0) state.counters["x_faster_than_parsing"] = g_parsed_reload / per_load;
    fd::Log::clear_capture();
}
BENCHMARK_CAPTURE(BM_GameplayReload, parsed_again, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_GameplayReload, from_kept_form, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
