// familyday --check: every content file of an asset folder read and checked, as the game
// would load it, and every mistake reported at once.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"

namespace fd {

struct CheckReport {
    std::vector<std::string> mistakes;  // "file:line:col: what", in the order found
    std::vector<std::string> unbuilt;   // scenes with mistakes: the paths into them wait
    int scenes = 0, prefabs = 0, levels = 0, cutscenes = 0, views = 0;
};

// Reads the scenes (and the prefabs and levels they instance), the prefabs, levels and
// world files no scene instances, the cut-scenes (their paths bound in each scene that
// names them) and the named views (their objects looked up in their scene) of `dir`, the
// asset folder, which becomes the engine's asset root.
CheckReport check_assets(const std::string& dir);

// The report as the command line prints it; returns the exit status (1 on any mistake).
int print_check(const std::string& dir, const CheckReport& report, std::ostream& out, std::ostream& err);

// familyday --check [DIR]: DIR, else the folder the game would read (--assets, installed,
// source tree). Exit status 0, 1 on a mistake, 2 when there is no such folder.
int run_check(const Options& opt);

}  // namespace fd
