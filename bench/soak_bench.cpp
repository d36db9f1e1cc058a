// Soak: hundreds of menu -> level -> result cycles played headless, as a player would,
// with the memory in use after warm-up and at the end (goal: under 1 MB of growth over
// 400 cycles). FD_SOAK_CYCLES sets the number of cycles.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/scenario/scenario.h"
#include "engine/core/log.h"
#include "engine/sdk/analytics_sdk.h"

namespace {

// Start-up as a new player meets it, once: the privacy gate accepted, the main menu.
constexpr const char* kStart = R"(prefs clear
ads consent obtained
ads showtime 0.5
load startup
frames 1
press Canvas/PolicyPanel/Accept
frames 1
expect scene mainMenu
)";

// One cycle: level 0 chosen from the menu and played through its chain, the result
// screen, and home to the menu again.
constexpr const char* kCycle = R"(seconds 2
press Canvas/Parts/Part0
press Canvas/Part0Panel/Levels/Level0
seconds 3
expect scene gameplay
seconds 3.5
teleport Triggers/Level_00/Trigger_0
frames 2
teleport Triggers/Level_00/Trigger_1
frames 2
teleport Triggers/Level_00/Trigger_2
frames 2
teleport Triggers/Level_00/Trigger_3
frames 2
teleport Triggers/Level_00/Trigger_4
frames 2
teleport Triggers/Level_00/Trigger_5
frames 2
expect scene result
seconds 1
press Canvas/Buttons/Home
seconds 3
expect scene mainMenu
)";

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
    const int cycles = env ? std::atoi(env) : 400;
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
    fd::Scenario start, cycle;
    std::vector<std::string> errors;
    if (!start.parse(kStart, "soak-start.fds", errors) || !cycle.parse(kCycle, "soak.fds", errors)) {
        state.SkipWithError(("soak script: " + errors.front()).c_str());
        return;
    }
    if (start.run(game) != 0) {
        state.SkipWithError("the start-up did not reach the main menu");
        return;
    }
    Memory warm{}, end{};
    uint64_t lines_at_warm = 0, events_at_warm = 0;
    for (auto _ : state) {
        for (int i = 0; i < cycles; ++i) {
            if (cycle.run(game) != 0) {
                state.SkipWithError(("cycle " + std::to_string(i) + " failed an expectation").c_str());
                break;
            }
            if (i + 1 == warm_up) {
                warm = memory_now();
                lines_at_warm = fd::Log::capture_count();
                events_at_warm = fd::AnalyticsSdk::accepted_count();
            }
        }
        end = memory_now();
    }
    for (const auto& line : fd::Log::captured())
        if (line.level == fd::LogLevel::Error) std::printf("soak: error line: %s\n", line.text.c_str());
    const double played = std::max(1, cycles - warm_up);
    const double per_cycle_lines = double(fd::Log::capture_count() - lines_at_warm) / played;
    const double per_cycle_events = double(fd::AnalyticsSdk::accepted_count() - events_at_warm) / played;
    std::printf("soak: %d cycles; after %d: RSS %.2f MB, heap %.2f MB; at the end: RSS %.2f MB, heap %.2f MB; "
                "growth RSS %.0f KB, heap %.0f KB (%.1f log lines and %.1f analytics events a cycle)\n",
                cycles, warm_up, warm.rss_mb, warm.heap_mb, end.rss_mb, end.heap_mb, (end.rss_mb - warm.rss_mb) * 1024,
                (end.heap_mb - warm.heap_mb) * 1024, per_cycle_lines, per_cycle_events);
    state.counters["rss_growth_kb"] = (end.rss_mb - warm.rss_mb) * 1024;
    state.counters["heap_growth_kb"] = (end.heap_mb - warm.heap_mb) * 1024;
    game.shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SoakMenuLevelResult)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
