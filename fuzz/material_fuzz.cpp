// Fuzz target: material files.
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/material.h"
#include "fuzz/fuzz_support.h"

// Loads the input through a scratch file; a refusal must carry an error text, and a material that
// loads must hold no infinite or NaN float.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    const std::string file = fd::fuzz::scratch_file(data, size, ".yaml");
    std::string error;
    auto m = fd::Material::load(file, error);
    if (!m) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& [name, v] : m->floats)
        if (!std::isfinite(v)) std::abort();
    return 0;
}
