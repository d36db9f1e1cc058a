// Fuzz target: scene, prefab and level files — parse, build, then a few frames of play.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    fd::fuzz::fresh_world();
    std::vector<std::string> errors;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (fd::world().scenes().load_text(text, "fuzz.yaml", errors)) {
        for (int i = 0; i < 5; ++i) fd::world().step(1.0f / 60.0f);
    } else {
        // A refusal always says where and why.
        if (errors.empty()) std::abort();
        for (const std::string& e : errors)
            if (e.rfind("fuzz.yaml:", 0) != 0) {
                std::fprintf(stderr, "error without its file: %s\n", e.c_str());
                std::abort();
            }
    }
    return 0;
}
