// Fuzz target: WAV sound files.
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/audio/audio.h"
#include "fuzz/fuzz_support.h"

// Decodes the input straight from memory; a refusal must carry an error text, and an accepted clip
// must hold exactly data_size samples and have a finite length that is not negative.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    std::string error;
    auto clip = fd::AudioClip::from_bytes(std::span<const uint8_t>(data, size), "fuzz.wav", error);
    if (!clip) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (clip->samples.size() != clip->format.data_size) std::abort();
    if (!std::isfinite(clip->length()) || clip->length() < 0) std::abort();
    return 0;
}
