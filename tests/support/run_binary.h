// The familyday binary run as a user runs it: its exit status and everything it printed.
#pragma once

#include <string>

namespace fd::test {

struct Outcome {
    int status = -1;  // the exit status; -1 when the process did not exit by itself
    std::string output;  // standard output and error together
};

// Runs a shell command line and collects what it printed.
Outcome run_command(const std::string& command);
// Runs the binary with `args` and a fresh data folder of its own, removed afterwards.
Outcome run_binary(const std::string& args);

// A file under tests/fixtures/.
std::string fixture_file(const std::string& rel);

}  // namespace fd::test
