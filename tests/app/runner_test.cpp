// The familyday binary as a user runs it: exit status and messages of scripts and start-up.
#include <gtest/gtest.h>

#include <string>

#include "support/run_binary.h"

namespace fd::test {
namespace {

TEST(Runner, FailedExpectationsNameFileLineAndRunToTheEnd) {
    Outcome r = run_binary("--headless --script " + fixture_file("scripts/failing.fds"));
    EXPECT_EQ(r.status, 1);
    std::string f = fixture_file("scripts/failing.fds");
    EXPECT_NE(r.output.find(f + ":3: expected pref \"currLevel\" = 3, found 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(f + ":4: expected text \"Wrong title\" on Canvas/Title, found \"Family Day\""),
              std::string::npos);
    EXPECT_NE(r.output.find(f + ":5: no object named \"Nowhere\" under Canvas"), std::string::npos);
    EXPECT_NE(r.output.find(f + ":7: expected the log line \"never written\""), std::string::npos);
    EXPECT_NE(r.output.find("6 steps, 4 failures"), std::string::npos);
}

TEST(Runner, MalformedLinesAreReportedBeforeAnythingRuns) {
    Outcome r = run_binary("--headless --script " + fixture_file("scripts/malformed.fds"));
    EXPECT_EQ(r.status, 1);
    std::string f = fixture_file("scripts/malformed.fds");
    for (const char* want : {":2: expected \"frames N\"", ":3: expected \"expect pref KEY INT\"",
                             ":5: Slider has no operation \"fly\"", ":6: unterminated quote"})
        EXPECT_NE(r.output.find(f + want), std::string::npos) << want << "\n" << r.output;
    EXPECT_EQ(r.output.find("steps,"), std::string::npos);  // nothing ran
}

TEST(Runner, StartUpSceneWithErrorsExitsNonZeroWithTheMessages) {
    Outcome r = run_binary("--headless --frames 3 --assets " + fixture_file("badassets"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("scenes/startup.yaml:4:25: unknown field \"interactible\" on Button"),
              std::string::npos)
        << r.output;
}

TEST(Runner, CommandLineMistakesAreExplained) {
    for (const char* args : {"--frames -3", "--dt 0", "--frames 3 --seconds 2", "--bogus"}) {
        Outcome r = run_binary(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("Try 'familyday --help'."), std::string::npos) << args;
    }
    EXPECT_EQ(run_binary("--version").status, 0);
}

}  // namespace
}  // namespace fd::test
