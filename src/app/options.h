// Command line of familyday.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fd {

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60.0f;
    std::string script;
    std::string data_dir;  // empty: the XDG folders
    std::string asset_dir;  // empty: the build's asset folder
    bool help = false;
    bool version = false;
};

// Returns false with a message for the user (and the usage hint) on bad input.
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage();

}  // namespace fd
