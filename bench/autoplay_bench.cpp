// The whole game played by the autoplayer, headless: game seconds per wall second.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/autoplay/autoplayer.h"
#include "app/game.h"
#include "app/options.h"
#include "engine/core/engine_state.h"

namespace {

// The library's timer covers the whole loop body, folder clean-up and engine reset included, while
// the speed ratio rests on the wall seconds that the autoplayer reports.
void BM_AutoplayWholeGame(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fd_bench_autoplay";
    double simulated = 0, level_seconds = 0, wall = 0;
    for (auto _ : state) {
        // Each pass starts from an empty folder, so no file left there by an earlier run carries
        // over.
        std::filesystem::remove_all(dir);
        fd::Options opt;
        opt.headless = true;
        opt.autoplay = "0-15";
        opt.data_dir = dir.string();
        opt.report = (dir / "report.jsonl").string();
        std::filesystem::create_directories(dir);
        fd::AutoplaySummary sum;
        if (fd::run_autoplay(opt, &sum) != 0) state.SkipWithError("a level failed");
        simulated += sum.simulated_seconds;
        level_seconds += sum.level_seconds;
        wall += sum.wall_seconds;
        fd::Engine::get().reset();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_seconds"] = simulated / n;   // every frame: menus, cut-scenes and levels
    state.counters["level_seconds"] = level_seconds / n;
    // A ratio of sums, so longer runs weigh more: 5400 simulated over 90 wall seconds gives 60. No
    // wall time gives 0 instead of a division by zero.
    state.counters["x_real_time"] = wall > 0 ? simulated / wall : 0;
    std::filesystem::remove_all(dir);
}
// A fixed count stops the library from choosing its own number of playthroughs.
BENCHMARK(BM_AutoplayWholeGame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
