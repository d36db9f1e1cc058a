// Whole-game benchmarks through the real cycle (start-up, menu, level, result): heap
// allocations in steady frames of each scene, and the headless cycle against real time.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/autoplay/autoplayer.h"
#include "app/game.h"
#include "app/options.h"
#include "app/scenario/scenario.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_settings.h"
#include "engine/services/services.h"
#include "level/level_timer.h"

namespace {

// The game as `familyday --headless` runs it, in a data folder of its own.
class HeadlessGame {
public:
    explicit HeadlessGame(benchmark::State& state) : state_(state) {
        fd::Log::set_terminal(false);
        fd::world().reset();
        fd::Application::reset();
        fd::RenderSettings::reset();
        fd::Log::clear_capture();
        char dir[] = "/tmp/fd-bench-XXXXXX";
        if (mkdtemp(dir)) data_dir_ = dir;
        fd::Options opt;
        opt.headless = true;
        opt.data_dir = data_dir_;
        ok_ = !data_dir_.empty() && game_.init(opt);
        if (!ok_) state_.SkipWithError("the game did not start");
    }
    ~HeadlessGame() {
        game_.shutdown();
        std::error_code ec;
        if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_, ec);
        fd::Log::clear_capture();
    }

    bool ok() const { return ok_; }
    fd::Game& game() { return game_; }

    // Plays scenario steps; any failed step or expectation ends the benchmark.
    bool play(const std::string& steps) {
        if (!ok_) return false;
        fd::Scenario sc;
        std::vector<std::string> errors;
        if (!sc.parse(steps, "bench.fds", errors)) return fail(errors.empty() ? "script not parsed" : errors.front());
        if (sc.run(game_) != 0) {
            std::string why = "a step failed";
            for (const auto& line : fd::Log::captured())
                if (line.level == fd::LogLevel::Error) {
                    why = line.text;
                    break;
                }
            return fail(why);
        }
        fd::Log::clear_capture();
        return true;
    }

    bool fail(const std::string& why) {
        ok_ = false;
        state_.SkipWithError(why.c_str());
        return false;
    }

private:
    benchmark::State& state_;
    fd::Game game_;
    std::string data_dir_;
    bool ok_ = false;
};

// ---- the steps of the cycle, as a player meets them ---------------------------------------

const char* kToStartup = "prefs clear\nads consent obtained\nads showtime 0.5\nload startup\nframes 1\n";
const char* kToMenu = "press Canvas/PolicyPanel/Accept\nframes 1\nexpect scene mainMenu\nseconds 2\n";

std::string to_level(int level) {
    return "press Canvas/Parts/Part0\npress Canvas/Part0Panel/Levels/Level" + std::to_string(level) +
           "\nseconds 3\nexpect scene gameplay\nseconds 4\n";
}

// The rest of the level in play, played by the autoplayer's level player, until the
// result screen shows (twenty minutes of game time at most).
bool finish_level(HeadlessGame& g, int level) {
    fd::LevelPlayer player;
    player.begin(level);
    const float dt = g.game().dt();
    for (float t = 0; t < 1200 && fd::world().scenes().active_scene_name() == "gameplay"; t += dt) {
        player.think(dt);
        g.game().frame();
        player.observe();
        if (player.gave_up()) return g.fail("the level player gave up on level " + std::to_string(level) + " at \"" +
                                            player.run().stuck_step + "\"");
    }
    return g.play("seconds 4\nexpect scene result\nseconds 1\n");
}

// ---- 1. steady frames of each scene allocate nothing ------------------------------------

constexpr int kSettleFrames = 300;
constexpr int kSteadyFrames = 3000;

// Frames of the scene the game is in, nothing pressed, after five seconds in which the
// scene's own start-up events (ad networks answering, first analytics) have passed; the
// scene must still be there after.
bool count_steady(HeadlessGame& g, const char* scene, benchmark::State& state) {
    for (int i = 0; i < kSettleFrames; ++i) g.game().frame();
    fd_bench::AllocationCount count;
    for (int i = 0; i < kSteadyFrames; ++i) g.game().frame();
    const uint64_t allocations = count.stop();
    if (fd::world().scenes().active_scene_name() != scene)
        return g.fail(std::string("left ") + scene + " while counting, for " + fd::world().scenes().active_scene_name());
    state.counters[std::string(scene) + "_allocs_per_frame"] = static_cast<double>(allocations) / kSteadyFrames;
    return true;
}

void BM_SteadyFrameAllocations(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessGame g(state);
        if (!g.play(kToStartup) || !count_steady(g, "startup", state)) return;
        if (!g.play(kToMenu) || !count_steady(g, "mainMenu", state)) return;
        if (!g.play(to_level(0))) return;
        // Long enough for every counted frame, so the countdown never ends the level.
        if (LevelTimer* timer = LevelTimer::instance().get()) timer->time_remaining = 1e9f;
        if (!count_steady(g, "gameplay", state)) return;
        if (!finish_level(g, 0) || !count_steady(g, "result", state)) return;
    }
}
BENCHMARK(BM_SteadyFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- 2. the headless cycle against real time ---------------------------------------------

// From a first start through the privacy gate and the menu into level 0, its result,
// "next" into level 1 and its result, each level played by the autoplayer's level player
// as a player plays it: simulated seconds per wall-clock second.
void BM_HeadlessCycle(benchmark::State& state) {
    HeadlessGame g(state);
    if (!g.ok()) return;
    fd::Options opt;
    opt.headless = true;
    opt.autoplay = "0-1";
    opt.cycle = true;
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        fd::AutoplaySummary sum;
        const int status = fd::autoplay(g.game(), opt, [&] {
            g.game().frame();
            return true;
        }, &sum);
        if (status != 0 || !sum.all_passed) {
            g.fail("the cycle through levels 0 and 1 did not pass (autoplay status " + std::to_string(status) + ")");
            return;
        }
        simulated += sum.simulated_seconds;
        wall += sum.wall_seconds;
    }
    state.counters["simulated_s_per_cycle"] = simulated / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_HeadlessCycle)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
