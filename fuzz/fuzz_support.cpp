// Engine set-up and scratch files for the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"

namespace fd::fuzz {

// Gives the fuzz targets one engine set-up per process, a reset between inputs and a scratch
// folder with the process id in its name, so processes running side by side do not overwrite each
// other's input. setup_engine does its work on the first call and returns at once after that, so a
// target can call it for every input.
const std::string& scratch_dir() {
    // Never destroyed: the clean-up at exit still needs the name.
    static const std::string* dir = [] {
        auto* d = new std::string(
            (std::filesystem::temp_directory_path() / ("fd-fuzz-" + std::to_string(::getpid()))).string());
        std::filesystem::create_directories(*d);
        // The handler runs after the static is set, so it only reads the name; the error code
        // keeps a failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch_dir(), ec);
        });
        return d;
    }();
    return *dir;
}

void setup_engine() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::set_terminal(false);
    Assets::set_root(FD_DEFAULT_ASSET_DIR);
    std::vector<std::string> errors;
    if (!Settings::global().load(std::string(FD_DEFAULT_ASSET_DIR) + "/settings.yaml", errors)) {
        std::fprintf(stderr, "fuzz: the shipped settings do not load\n");
        std::abort();
    }
    world().scenes().set_build_table(Game::build_table());
}

void fresh_world() {
    Engine::get().reset();  // headless, scripted network, an empty store in memory
    Random::seed(1);
}

// The file is truncated and reused for each suffix, so the path holds this input only until the
// next call.
std::string scratch_file(const uint8_t* data, size_t size, const char* suffix) {
    std::string path = scratch_dir() + "/input" + suffix;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fd::fuzz
