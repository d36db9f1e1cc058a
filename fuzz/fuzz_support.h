// What every fuzz target shares: a quiet headless engine and a scratch file per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fd::fuzz {

// Once per process: shipped assets, the game's build table, a scripted network, no terminal log.
void setup_engine();
// Before each input: no objects, an empty in-memory store, a fresh clock and services.
void fresh_world();
// Writes the input to this process's scratch file (named with `suffix`) and returns its path.
std::string scratch_file(const uint8_t* data, size_t size, const char* suffix);
// A folder of this process's own, created on first use.
const std::string& scratch_dir();

}  // namespace fd::fuzz
