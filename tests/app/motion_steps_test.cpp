// The motion steps of scenario scripts as a tester meets them: failures and malformed lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string run_script(const std::string& script, int& status) {
    std::string dir = testing::TempDir() + "fd-motion-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::string cmd = std::string(FD_BINARY) + " --headless --script " + script + " --data-dir " + dir + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int st = pclose(p);
    std::filesystem::remove_all(dir);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

std::string fixture(const std::string& rel) { return std::string(FD_TEST_DIR) + "/fixtures/" + rel; }

TEST(MotionSteps, FailuresSayWhatWasWrongAndTheRunGoesOn) {
    int status;
    std::string f = fixture("scripts/motion_failing.fds");
    std::string out = run_script(f, status);
    EXPECT_EQ(status, 1);
    for (const char* want :
         {":3: no object named \"Nowhere\" under Poses",
          ":6: nothing to teleport: teleport moves the controlled character (the most recently enabled active "
          "ThirdPersonInput) or, when no character is under control, the active car (VehicleController); neither "
          "is there",
          ":7: expected Mother at [1, 2, 3] within 0.01, found [0, 0, 0]", "6 steps, 3 failures"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}

TEST(MotionSteps, MalformedLinesAreReportedBeforeAnythingRuns) {
    int status;
    std::string f = fixture("scripts/motion_malformed.fds");
    std::string out = run_script(f, status);
    EXPECT_EQ(status, 1);
    for (const char* want : {":2: expected \"input move X Y\" with X and Y from -1 to 1",
                             ":3: expected \"input key action|sprint|up|down|left|right|pause down|up\"",
                             ":4: expected \"input key action|sprint|up|down|left|right|pause down|up\"",
                             ":5: expected \"input tap action|sprint|up|down|left|right|pause\"",
                             ":6: expected \"teleport TARGET\"",
                             ":7: expected \"expect position TARGET X Y Z [TOLERANCE]\""})
        EXPECT_NE(out.find(f + want), std::string::npos) << want << "\n" << out;
    EXPECT_EQ(out.find("steps,"), std::string::npos);
}

}  // namespace
