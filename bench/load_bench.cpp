// The level's load as a player meets it: from the level button's click in the menu to the
// first frame of the level, with frames paced as a window's go on meanwhile, read afresh
// (no store), on the first run after an install (the store made), and from a warm store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/game.h"
#include "app/options.h"
#include "app/scenario/scenario.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/scene_cache.h"
#include "engine/core/scene_store.h"
#include "engine/core/scenes.h"
#include "engine/render/render_settings.h"
#include "engine/services/services.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16667);  // a window's frame at 60 Hz
constexpr int kMostFrames = 600;                           // ten seconds: then the load failed

enum class Store { None, Cold, Warm };

// One process's worth of game, in a data folder of its own: nothing loaded or kept yet.
class MenuGame {
  public:
    MenuGame(const std::string& dir, Store store) {
        fd::Log::set_terminal(false);
        fd::world().reset();
        fd::Application::reset();
        fd::RenderSettings::reset();
        fd::Log::clear_capture();
        fd::Options opt;
        opt.headless = true;
        opt.data_dir = dir;
        std::error_code ec;
        if (store == Store::Cold) std::filesystem::remove_all(dir + "/cache", ec);
        ok_ = game_.init(opt);
        if (store == Store::None) fd::SceneStore::set_folder("");
        // A fresh process has read nothing yet.
        fd::SceneCache::clear();
        fd::Assets::clear_cache();
    }
    ~MenuGame() {
        game_.shutdown();
        fd::Log::clear_capture();
    }

    bool play(const std::string& steps, std::string& why) {
        fd::Scenario sc;
        std::vector<std::string> errors;
        if (!sc.parse(steps, "load_bench.fds", errors)) {
            why = errors.empty() ? "script not parsed" : errors.front();
            return false;
        }
        if (sc.run(game_) == 0) return true;
        why = "a step failed";
        for (const auto& line : fd::Log::captured())
            if (line.level == fd::LogLevel::Error) why = line.text;
        return false;
    }

    // Milliseconds from the click to the level's first frame; negative when it never came.
    // `ready_ms` is when the worker had it read and built, waiting for the loading
    // screen's next look (once a second) to let it in.
    double click_to_first_frame(std::string& why, double& ready_ms) {
        if (!ok_) {
            why = "the game did not start";
            return -1;
        }
        if (!play("prefs clear\nprefs set PrivacyPolicy 1\nload mainMenu\nseconds 1\npress "
                  "Canvas/Parts/Part0\n",
                  why))
            return -1;
        // As in the window: frames go on while the worker reads.
        fd::world().scenes().set_frames_run_during_reads(true);
        const Clock::time_point click = Clock::now();
        if (!play("press Canvas/Part0Panel/Levels/Level0\n", why)) return -1;
        ready_ms = -1;
        for (int i = 0; i < kMostFrames; ++i) {
            const Clock::time_point start = Clock::now();
            if (ready_ms < 0 && fd::world().scenes().load_waiting())
                ready_ms = std::chrono::duration<double, std::milli>(start - click).count();
            const bool arrived = fd::world().scenes().active_scene_name() == "gameplay";
            game_.frame();
            if (arrived)
                return std::chrono::duration<double, std::milli>(Clock::now() - click).count();
            std::this_thread::sleep_until(start + kFrame);
        }
        why = "the level did not load within " + std::to_string(kMostFrames) + " frames";
        for (const auto& line : fd::Log::captured())
            if (line.level == fd::LogLevel::Error) why += ": " + line.text;
        return -1;
    }

  private:
    fd::Game game_;
    bool ok_ = false;
};

// Each iteration times the three in one go, so each ratio is of one moment of the machine.
void BM_ClickToFirstFrame(benchmark::State& state) {
    char tmp[] = "/tmp/fd-load-bench-XXXXXX";
    if (!mkdtemp(tmp)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = tmp;
    double fresh = 0, cold = 0, warm = 0, fresh_ready = 0, cold_ready = 0, warm_ready = 0;
    std::string why;
    for (auto _ : state) {
        double ms[3], ready[3];
        const Store order[3] = {Store::None, Store::Cold, Store::Warm};
        for (int i = 0; i < 3; ++i) {
            MenuGame g(dir, order[i]);
            ms[i] = g.click_to_first_frame(why, ready[i]);
            if (ms[i] >= 0 && ready[i] < 0) ms[i] = -1, why = "the level came in without waiting ready";
            if (ms[i] < 0) {
                state.SkipWithError(why.c_str());
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
                return;
            }
        }
        state.SetIterationTime((ms[0] + ms[1] + ms[2]) / 1000.0);
        fresh += ms[0];
        cold += ms[1];
        warm += ms[2];
        fresh_ready += ready[0];
        cold_ready += ready[1];
        warm_ready += ready[2];
    }
    const double n = double(state.iterations());
    state.counters["fresh_ms"] = fresh / n;
    state.counters["cold_store_ms"] = cold / n;
    state.counters["warm_store_ms"] = warm / n;
    state.counters["x_cold_of_fresh"] = cold / fresh;
    state.counters["x_warm_of_fresh"] = warm / fresh;
    state.counters["fresh_ready_ms"] = fresh_ready / n;
    state.counters["cold_store_ready_ms"] = cold_ready / n;
    state.counters["warm_store_ready_ms"] = warm_ready / n;
    state.counters["x_warm_ready_of_fresh"] = warm_ready / fresh_ready;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
// The gameplay scene's checked form alone, no frames: read and checked from its YAML,
// against decoded from its store (its inputs hashed on helper threads meanwhile); the
// assets both name are loaded once, before.
void BM_GameplayFromStore(benchmark::State& state) {
    char tmp[] = "/tmp/fd-store-bench-XXXXXX";
    if (!mkdtemp(tmp)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = tmp;
    fd::Log::set_terminal(false);
    fd::Engine::get().reset();
    fd::Assets::set_root(FD_DEFAULT_ASSET_DIR);
    const std::string file = std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/gameplay.yaml";
    auto read = [&](const std::string& folder, double& ms) {
        fd::SceneStore::set_folder(folder);
        fd::SceneCache::clear();
        std::vector<std::string> errors, notes;
        const Clock::time_point t0 = Clock::now();
        const bool ok = fd::SceneCache::read(file, "assets/scenes/gameplay.yaml", errors, notes) != nullptr;
        ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!ok) state.SkipWithError(errors.empty() ? "gameplay not read" : errors.front().c_str());
        else if (!notes.empty() && !folder.empty()) state.SkipWithError(notes.front().c_str());
        return ok && (notes.empty() || folder.empty());
    };
    double parse = 0, store = 0, ms = 0;
    bool ok = read(dir, ms) && read(dir, ms);  // the store made, then served once
    for (auto _ : state) {
        if (!ok) break;
        double p = 0, s = 0;
        ok = read("", p) && read(dir, s);
        state.SetIterationTime((p + s) / 1000.0);
        parse += p;
        store += s;
    }
    fd::SceneStore::set_folder("");
    fd::SceneCache::clear();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ok) return;
    const double n = double(state.iterations());
    state.counters["parse_ms"] = parse / n;
    state.counters["store_ms"] = store / n;
    state.counters["x_store_of_parse"] = store / parse;
}
BENCHMARK(BM_GameplayFromStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(BM_ClickToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
