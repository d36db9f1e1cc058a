// familyday: the game, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/game.h"
#include "app/options.h"
#include "platform/services.h"

int main(int argc, char** argv) {
    // Line by line, so ordinary and error lines keep their order in a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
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
    if (!opt.headless) {
        // The window front-end is not built yet: play the same frames headless.
        std::cerr << "familyday: no window front-end in this build; running headless\n";
        opt.headless = true;
    }
    return fd::run_headless(opt);
}
