// Fuzz target: cut-scene files.
#include <cstdlib>
#include <string>

#include "engine/animation/cutscene.h"
#include "fuzz/fuzz_support.h"

// Parses the raw input in memory, with no scratch file, and aborts when a refusal's error does not
// begin with the file name passed in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    std::string error;
    auto cut = fd::Cutscene::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.yaml", error);
    if (!cut && error.rfind("fuzz.yaml:", 0) != 0) std::abort();
    return 0;
}
