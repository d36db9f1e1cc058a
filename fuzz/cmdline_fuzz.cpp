// Fuzz target: the command line (arguments separated by NUL bytes).
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(arg);
    fd::Options opt;
    std::string error;
    if (!fd::parse_options(args, opt, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (opt.dt < static_cast<float>(fd::kMinFrameStep) || opt.dt > 1) std::abort();
    if (opt.seconds) {
        // What the headless run would play: a countable number of frames, at least one.
        const long frames = fd::frames_for_seconds(*opt.seconds, opt.dt);
        if (frames < 0 || frames > 20'000'000'000L || (*opt.seconds >= opt.dt && frames == 0)) std::abort();
    }
    return 0;
}
