// Runs the binary through the shell and reads its output to the end.
#include "support/run_binary.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>

namespace fd::test {

Outcome run_command(const std::string& command) {
    Outcome out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        out.output = "cannot run: " + command;
        return out;
    }
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.output.append(buf.data(), n);
    const int status = pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

Outcome run_binary(const std::string& args) {
    // A folder per run, so no run sees what an earlier one saved.
    static std::atomic<int> runs{0};
    const std::string dir =
        testing::TempDir() + "fd-run-" + std::to_string(::getpid()) + "-" + std::to_string(runs++);
    std::filesystem::remove_all(dir);
    Outcome out = run_command(std::string(FD_BINARY) + " " + args + " --data-dir '" + dir + "'");
    std::filesystem::remove_all(dir);
    return out;
}

std::string fixture_file(const std::string& rel) { return std::string(FD_TEST_DIR) + "/fixtures/" + rel; }

}  // namespace fd::test
