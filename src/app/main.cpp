// familyday: the game, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/frontend/frontend.h"
#include "app/autoplay/autoplayer.h"
#include "app/frontend/content_check.h"
#include "app/game.h"
#include "app/options.h"
#include "engine/services/services.h"

namespace {

int play(int argc, char** argv) {
    fd::Options opt;
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!fd::parse_options(args, opt, error)) {
        std::cerr << "familyday: " << error << "\nTry 'familyday --help'.\n";
        return 2;
    }
    if (opt.help) {
        std::cout << fd::usage();
        return 0;
    }
    if (opt.version) {
        std::cout << "familyday " << fd::Application::version() << "\n";
        return 0;
    }
    if (opt.check) return fd::run_check(opt);
    // The machine plays headless as fast as the frames run; in a window it is a demo.
    if (!opt.autoplay.empty() && (opt.headless || !fd::frontend::display_available())) return fd::run_autoplay(opt);
    if (!opt.headless) {
        // Pictures and timings can be drawn off screen; play needs someone to see it.
        if (fd::frontend::display_available() || opt.draws_off_screen()) return fd::frontend::run_window(opt);
        std::cerr << "familyday: no display found; running headless\n";
        opt.headless = true;
    }
    return fd::run_headless(opt);
}

}  // namespace

int main(int argc, char** argv) {
    // Line by line, so ordinary and error lines keep their order in a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int status = fd::run_within_memory([&] { return play(argc, argv); });
    // Out of memory: no destructor runs (they would need memory and may save half a state).
    if (status == fd::kOutOfMemoryStatus) std::_Exit(status);
    return status;
}
