// Fuzz target: the settings file; every link it accepts is one the link opener may be given.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/services/services.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fd::fuzz::setup_engine();
    const std::string file = fd::fuzz::scratch_file(data, size, ".yaml");
    fd::Settings s;
    std::vector<std::string> errors;
    if (!s.load(file, errors)) {
        if (errors.empty()) std::abort();
        return 0;
    }
    for (const auto& [name, url] : s.links()) {
        bool plain = url.rfind("https://", 0) == 0 && url.size() > 8;
        for (unsigned char c : url) plain &= c > 0x20 && c != 0x7f;
        if (!plain) {
            std::fprintf(stderr, "link %s accepted with a space, a control character or no https://\n", name.c_str());
            std::abort();
        }
    }
    return 0;
}
