// The motion steps of scenario scripts as a tester meets them: failures and malformed lines.
#include <gtest/gtest.h>

#include <string>

#include "support/run_binary.h"

namespace fd::test {
namespace {

TEST(MotionSteps, FailuresSayWhatWasWrongAndTheRunGoesOn) {
    std::string f = fixture_file("scripts/motion_failing.fds");
    auto [status, out] = run_binary("--headless --script " + f);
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
    std::string f = fixture_file("scripts/motion_malformed.fds");
    auto [status, out] = run_binary("--headless --script " + f);
    EXPECT_EQ(status, 1);
    // All six complaints must come from one run, so the parser has to carry on past the first bad
    // line. Each is looked for right behind the script's own path, as path:line: message.
    for (const char* want : {":2: expected \"input move X Y\" with X and Y from -1 to 1",
                             ":3: expected \"input key action|sprint|up|down|left|right|pause|back down|up\"",
                             ":4: expected \"input key action|sprint|up|down|left|right|pause|back down|up\"",
                             ":5: expected \"input tap action|sprint|up|down|left|right|pause|back|screen\"",
                             ":6: expected \"teleport TARGET\"",
                             ":7: expected \"expect position TARGET X Y Z [TOLERANCE]\""})
        EXPECT_NE(out.find(f + want), std::string::npos) << want << "\n" << out;
    // The closing count, such as "6 steps, 3 failures", belongs to a run, so its absence shows
    // that no step started.
    EXPECT_EQ(out.find("steps,"), std::string::npos);
}

}  // namespace
}  // namespace fd::test
