// Fuzz target: scenario scripts — parsed, then played with a small budget of frames.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/scenario/scenario.h"
#include "engine/core/engine.h"
#include "engine/services/services.h"
#include "fuzz/fuzz_support.h"

namespace {
int frames_left = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    fd::fuzz::fresh_world();
    // Once the budget is spent, quitting makes every later step run no frames. The reset
    // drops end-of-frame hooks, so each input adds it again.
    frames_left = 120;
    fd::world().add_end_of_frame_hook([] {
        if (--frames_left <= 0) fd::Application::quit();
    });
    const std::string file = fd::fuzz::scratch_dir() + "/script.fds";
    fd::Scenario sc;
    std::vector<std::string> errors;
    if (sc.parse(std::string(reinterpret_cast<const char*>(data), size), file, errors)) {
        fd::Game game;
        sc.run(game);
    } else if (errors.empty()) {
        std::abort();
    }
    return 0;
}
