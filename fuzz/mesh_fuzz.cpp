// Fuzz target: mesh files; a mesh that loads must be one the renderer and the merge can use.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/mesh.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    const std::string file = fd::fuzz::scratch_file(data, size, ".yaml");
    std::string error;
    auto mesh = fd::Mesh::load(file, error);
    if (!mesh) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (std::string why = mesh->check(); !why.empty()) {
        std::fprintf(stderr, "a loaded mesh fails its own check: %s\n", why.c_str());
        std::abort();
    }
    return 0;
}
