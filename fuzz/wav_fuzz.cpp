// Fuzz target: the audio folder's files, WAV clips and MIDI scores (each input read as both).
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/audio/audio.h"
#include "fuzz/fuzz_support.h"

// Gives the same bytes to the MIDI reader and then the WAV reader, and aborts when a refusal
// carries no reason or an accepted clip breaks the rules on its length and sample size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    std::string error;
    auto score = fd::AudioClip::midi_from_bytes(std::span<const uint8_t>(data, size), "fuzz.mid", error);
    if (!score && error.empty()) std::abort();
    if (score && (!std::isfinite(score->length()) || score->length() <= 0 || score->samples.size() != size)) std::abort();
    // A message left by the MIDI refusal would hide a WAV refusal that gives no reason.
    error.clear();
    auto clip = fd::AudioClip::from_bytes(std::span<const uint8_t>(data, size), "fuzz.wav", error);
    if (!clip) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (clip->samples.size() != clip->format.data_size) std::abort();
    if (!std::isfinite(clip->length()) || clip->length() < 0) std::abort();
    return 0;
}
