// Fuzz target: the preference file — read it, save what was read, read it again: the same values.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    const std::string dir = fd::fuzz::scratch_dir() + "/prefs";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/prefs.txt";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    fd::PrefsStore first;
    if (!first.open(path) || !first.saving()) std::abort();
    const auto read = first.values();
    // Written back whole, so the save is exercised even for a clean file.
    first.clear();
    for (const auto& [key, value] : read) first.set_int(key, value);
    if (!first.flush()) std::abort();

    fd::Log::clear_capture();
    fd::PrefsStore again;
    if (!again.open(path)) std::abort();
    if (again.values() != read) {
        std::fprintf(stderr, "saved values read back differently (%zu then %zu keys)\n", read.size(),
                     again.values().size());
        std::abort();
    }
    for (const auto& line : fd::Log::captured())
        if (line.level == fd::LogLevel::Error) {
            std::fprintf(stderr, "our own save reads as damaged: %s\n", line.text.c_str());
            std::abort();
        }
    return 0;
}
