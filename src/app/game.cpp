// Start-up of the engine services and the headless frame loop.
#include "app/game.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>

#include "app/asset_folder.h"
#include "app/scenario/scenario.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/core/scene_store.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "progress/game_settings.h"

namespace fd {

Folders resolve_folders(const std::string& data_dir) {
    if (!data_dir.empty()) return {data_dir, data_dir, (std::filesystem::path(data_dir) / "cache").string()};
    // Without an absolute HOME there is no user folder: guessing one (/tmp, the current
    // folder) would put saved progress where it is lost or found by others.
    auto base = [](const char* var, const char* fallback) -> std::string {
        const char* v = std::getenv(var);
        if (v && v[0] == '/') return (std::filesystem::path(v) / "familyday").string();
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        return (std::filesystem::path(home) / fallback / "familyday").string();
    };
    Folders f{base("XDG_DATA_HOME", ".local/share"), base("XDG_STATE_HOME", ".local/state"),
              base("XDG_CACHE_HOME", ".cache")};
    if (f.data.empty() || f.state.empty() || f.cache.empty()) return {};
    return f;
}

// Order matters: load_start_scene takes entry 0 and passes 0 as its build index, so the start-up
// scene must stay first.
std::vector<BuildEntry> Game::build_table() {
    return {{"startup", "scenes/startup.yaml"},
            {"mainMenu", "scenes/mainMenu.yaml"},
            {"gameplay", "scenes/gameplay.yaml"},
            {"result", "scenes/result.yaml"}};
}

bool Game::init(const Options& opt) {
    dt_ = opt.dt;
    folders_ = resolve_folders(opt.data_dir);
    if (folders_.data.empty()) {
        std::cerr << "familyday: no folder for saved progress: HOME is unset, empty or not an absolute "
                     "path (set HOME or XDG_DATA_HOME and XDG_STATE_HOME, or use --data-dir DIR)\n";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folders_.state, ec);
    std::string why = ec.message();
    if (ec || !Log::open_file((std::filesystem::path(folders_.state) / "familyday.log").string(), &why)) {
        std::cerr << "familyday: cannot write the log in " << folders_.state << ": " << why
                  << " (choose another folder with --data-dir)\n";
        return false;
    }
    AssetFolder assets = find_asset_folder(opt.asset_dir, executable_dir(), FD_INSTALLED_ASSETS_FROM_BINARY,
                                           FD_DEFAULT_ASSET_DIR);
    if (assets.dir.empty()) {
        std::cerr << "familyday: " << assets.error << "\n";
        return false;
    }
    Assets::set_root(assets.dir);
    // The first run after an install makes the stores as it reads each scene.
    SceneStore::set_folder(folders_.cache);
    Log::engine(LogLevel::Info, "familyday: assets from " + assets.dir + " (" + assets.from + ")");
    std::vector<std::string> errors;
    std::string settings = (std::filesystem::path(Assets::root()) / "settings.yaml").string();
    if (!Settings::global().load(settings, errors)) {
        for (auto& e : errors) std::cerr << "familyday: " << e << "\n";
        return false;
    }
    if (!PrefsStore::global().open((std::filesystem::path(folders_.data) / "prefs.txt").string())) {
        std::cerr << "familyday: cannot keep saved progress in " << folders_.data
                  << " (choose another folder with --data-dir)\n";
        return false;
    }
    GameSettings::current().load();
    AnalyticsSdk::set_output_file((std::filesystem::path(folders_.data) / "analytics.jsonl").string());
    Application::set_headless(opt.headless);
    // A script decides the network, window or not, so its network and ping steps hold.
    if (opt.headless || !opt.script.empty()) Application::set_network(std::make_unique<ScriptedNetwork>());
    else Application::set_network(std::make_unique<SystemNetwork>());
    world().scenes().set_build_table(build_table());
    world().add_end_of_frame_hook([] { PrefsStore::global().flush(); });
    // A store that said it plays without saving does not then claim to save.
    Log::engine(LogLevel::Info, "familyday " + Application::version() +
                                    (PrefsStore::global().saving() ? ": saved progress in " : ": saved progress read from ") +
                                    PrefsStore::global().path() +
                                    (PrefsStore::global().saving() ? "" : " (not saved this run)"));
    return true;
}

bool Game::load_start_scene() {
    std::vector<std::string> errors;
    std::string file = (std::filesystem::path(Assets::root()) / build_table()[0].file).string();
    if (world().scenes().load_now(file, 0, errors)) {
        // In a window the level's scene is read while the start-up and the menus show, so
        // the level button finds it read. Headless runs read it when they load it.
        if (!Application::headless()) world().scenes().prefetch("gameplay");
        return true;
    }
    std::cerr << "familyday: the start-up scene has errors:\n";
    for (auto& e : errors) std::cerr << "  " << e << "\n";
    return false;
}

// Game time advances by dt_ per call, however long the frame really took.
void Game::frame() { world().step(dt_); }

void Game::shutdown() {
    // Objects hear on_disable and on_destroy, as when a player closes the game.
    world().reset();
    PrefsStore::global().flush();
    // The folder was this game's: a later game in the same process (benchmarks) names its own.
    SceneStore::set_folder("");
    Log::close_file();
}

int run_within_memory(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        Log::emergency("familyday: out of memory: the game stops here; the saved progress is kept as it was "
                       "last saved");
        return kOutOfMemoryStatus;
    }
}

// A partial frame rounds up: 0.11 s at 1/60 s is about 6.6 steps, giving 7 frames. Zero seconds
// gives 0.
long frames_for_seconds(double seconds, float dt) {
    // The small allowance keeps 1 s at 1/60 s from becoming 61 frames through rounding.
    return static_cast<long>(std::ceil(seconds / dt - 1e-6));
}

int run_headless(const Options& opt) {
    Game game;
    if (!game.init(opt)) return 2;
    int status = 0;
    if (!opt.script.empty()) {
        Scenario sc;
        std::vector<std::string> errors;
        if (!sc.parse_file(opt.script, errors)) {
            for (auto& e : errors) std::cerr << e << "\n";
            game.shutdown();
            return 1;
        }
        // Every non-zero result becomes 1, keeping 2 for a failed init.
        status = sc.run(game) == 0 ? 0 : 1;
    } else {
        if (!game.load_start_scene()) {
            game.shutdown();
            return 1;
        }
        // An explicit frame count wins over seconds. With neither, the run lasts 10 s, or 600
        // frames at 1/60 s.
        long frames = opt.frames ? *opt.frames : frames_for_seconds(opt.seconds ? *opt.seconds : 10.0, game.dt());
        // Quit is tested between frames, so a frame that requests it still finishes, and the
        // status stays 0.
        for (long i = 0; i < frames && !Application::quit_requested(); ++i) game.frame();
    }
    game.shutdown();
    return status;
}

}  // namespace fd
