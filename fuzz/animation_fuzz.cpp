// Fuzz target: animation set files.
#include <cstdlib>
#include <string>

#include "engine/animation/animator.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    const std::string file = fd::fuzz::scratch_file(data, size, ".yaml");
    std::string error;
    auto set = fd::AnimationSet::load(file, error);
    if (!set && error.empty()) std::abort();
    // The animator plays the first clip: a set that loads has one.
    if (set && (set->name.empty() || set->clips.empty())) std::abort();
    return 0;
}
