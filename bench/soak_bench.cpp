// Soak: hundreds of menu -> level -> result cycles played headless by the machine player,
// as a player would, with the memory in use after warm-up and at the end (goal: under 1 MB
// of growth over 400 cycles). FD_SOAK_CYCLES sets the number of cycles; no figure is
// printed unless every cycle was played through and passed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/autoplay/autoplayer.h"
#include "app/game.h"
#include "app/options.h"
#include "engine/core/log.h"
#include "engine/sdk/analytics_sdk.h"

namespace {

struct Memory {
    double rss_mb, heap_mb;
};

Memory memory_now() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    const struct mallinfo2 mi = mallinfo2();
    return {double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20), double(mi.uordblks) / (1 << 20)};
}

void BM_SoakMenuLevelResult(benchmark::State& state) {
    const char* env = std::getenv("FD_SOAK_CYCLES");
    const int cycles = env ? std::max(4, std::atoi(env)) : 400;
    // The bounded records (log capture, analytics) fill within the first quarter.
    const int warm_up = cycles / 4;
    const std::string dir = (std::filesystem::temp_directory_path() / ("fd-soak-" + std::to_string(::getpid()))).string();

    fd::Options opt;
    opt.headless = true;
    opt.data_dir = dir;
    fd::Game game;
    if (!game.init(opt)) {
        state.SkipWithError("the game did not start");
        return;
    }
    fd::Log::set_terminal(false);
    Memory warm{}, end{};
    uint64_t lines_at_warm = 0, events_at_warm = 0;
    std::string failed;
    double level_seconds = 0;
    for (auto _ : state) {
        const bool whole = fd::play_menu_cycles(
            game, 0, cycles,
            [&] {
                game.frame();
                return true;
            },
            [&](int i, const fd::LevelRun& run) {
                level_seconds += run.time_used;
                if (!run.passed) {
                    failed = "cycle " + std::to_string(i) + ": level 0 not passed (" +
                             (run.stuck ? "stuck on \"" + run.stuck_step + "\"" : std::string("it ended failed")) + ")";
                    return false;
                }
                if (i + 1 == warm_up) {
                    warm = memory_now();
                    lines_at_warm = fd::Log::capture_count();
                    events_at_warm = fd::AnalyticsSdk::accepted_count();
                }
                return true;
            },
            failed);
        end = memory_now();
        if (!whole) break;
    }
    for (const auto& line : fd::Log::captured())
        if (line.level == fd::LogLevel::Error) std::printf("soak: error line: %s\n", line.text.c_str());
    game.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!failed.empty()) {
        // Figures of cycles that were not played mean nothing.
        state.SkipWithError(("soak: " + failed + "; no figures").c_str());
        return;
    }
    const double played = cycles - warm_up;
    const double per_cycle_lines = double(fd::Log::capture_count() - lines_at_warm) / played;
    const double per_cycle_events = double(fd::AnalyticsSdk::accepted_count() - events_at_warm) / played;
    std::printf("soak: %d cycles of level 0 passed (%.0f s of countdown a cycle); after %d: RSS %.2f MB, heap %.2f MB; "
                "at the end: RSS %.2f MB, heap %.2f MB; growth RSS %.0f KB, heap %.0f KB (%.1f log lines and %.1f "
                "analytics events a cycle)\n",
                cycles, level_seconds / cycles, warm_up, warm.rss_mb, warm.heap_mb, end.rss_mb, end.heap_mb,
                (end.rss_mb - warm.rss_mb) * 1024, (end.heap_mb - warm.heap_mb) * 1024, per_cycle_lines,
                per_cycle_events);
    state.counters["rss_growth_kb"] = (end.rss_mb - warm.rss_mb) * 1024;
    state.counters["heap_growth_kb"] = (end.heap_mb - warm.heap_mb) * 1024;
}
BENCHMARK(BM_SoakMenuLevelResult)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
