// Fuzz target: prefab and level files as they arrive, instanced by a scene, then played a few frames.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "fuzz/fuzz_support.h"

namespace {

// An asset folder of our own: the shipped folders by link, and fuzz/input.yaml for the input.
const std::string& asset_root() {
    static const std::string* root = [] {
        auto* r = new std::string(fd::fuzz::scratch_dir() + "/assets");
        namespace fs = std::filesystem;
        fs::create_directories(*r + "/fuzz");
        for (const auto& e : fs::directory_iterator(FD_DEFAULT_ASSET_DIR))
            if (e.is_directory()) fs::create_directory_symlink(e.path(), *r + "/" + e.path().filename().string());
        return r;
    }();
    return *root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    if (fd::Assets::root() != asset_root()) fd::Assets::set_root(asset_root());
    fd::fuzz::fresh_world();
    const std::string file = asset_root() + "/fuzz/input.yaml";
    std::filesystem::remove(file);
    std::filesystem::copy_file(fd::fuzz::scratch_file(data, size, ".yaml"), file);
    std::vector<std::string> errors;
    const std::string scene = "objects:\n  - { prefab: fuzz/input.yaml, name: Fuzzed }\n";
    if (fd::world().scenes().load_text(scene, "fuzz.yaml", errors)) {
        for (int i = 0; i < 5; ++i) fd::world().step(1.0f / 60.0f);
    } else if (errors.empty()) {
        std::abort();
    }
    return 0;
}
