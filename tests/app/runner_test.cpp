// The familyday binary as a user runs it: exit status and messages of scripts and start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/run_binary.h"

namespace fd::test {
namespace {

// Runs the built binary as a child process and judges it only by its exit status and its captured
// output. In these tests status 0 is a run that ended well, 1 a script or start-up scene with
// errors, and 2 a refused command line, a refused start-up or a report that could not be written.
// Tests that need unusable paths build them in a temporary folder and remove it at the end.
// Expected messages are matched as substrings, so rewording one in the program breaks its test
// here.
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
    // All four mistakes must show up in the one run, so parsing has to carry on past the first bad
    // line.
    for (const char* want : {":2: expected \"frames N\"", ":3: expected \"expect pref KEY INT\"",
                             ":5: Slider has no operation \"fly\"", ":6: unterminated quote"})
        EXPECT_NE(r.output.find(f + want), std::string::npos) << want << "\n" << r.output;
    EXPECT_EQ(r.output.find("steps,"), std::string::npos);  // nothing ran
}

TEST(Runner, StartUpSceneWithErrorsExitsNonZeroWithTheMessages) {
    Outcome r = run_binary("--headless --frames 3 --assets " + fixture_file("badassets"));
    EXPECT_EQ(r.status, 1);
    // The position reads file, line, column. The misspelt field is what the fixture is for, so
    // correcting it there would break this test.
    EXPECT_NE(r.output.find("scenes/startup.yaml:4:25: unknown field \"interactible\" on Button"),
              std::string::npos)
        << r.output;
}

TEST(Runner, CommandLineMistakesAreExplained) {
    for (const char* args : {"--frames -3", "--dt 0", "--frames 3 --seconds 2", "--bogus"}) {
        Outcome r = run_binary(args);
        // Status 2 tells a mistake in the arguments from a script that ran and failed, which gives
        // 1.
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.output.find("Try 'familyday --help'."), std::string::npos) << args;
    }
    EXPECT_EQ(run_binary("--version").status, 0);
}

// Start-up refuses what it cannot use, with the real reason, never an abort.
TEST(Runner, StartUpRefusalsSayWhy) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const std::string dir = testing::TempDir() + "fd-runner-env-" + std::to_string(::getpid());
    // Leftovers of an earlier run under the same id would make mkfifo below fail, as it refuses an
    // existing path.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/familyday.log");  // a log that cannot be opened, even by root
    std::filesystem::create_directories(dir + "/fifo");
    ASSERT_EQ(::mkfifo((dir + "/fifo/familyday.log").c_str(), 0600), 0);  // would block an open for writing
    // The XDG variables go too: one inherited from the tester's environment could name a folder
    // and hide the missing HOME.
    const std::string no_home = "-u HOME -u XDG_DATA_HOME -u XDG_STATE_HOME";
    struct Case {
        std::string env, args, says;
    } cases[] = {
        {no_home, "--headless --frames 1", "no folder for saved progress: HOME is unset"},
        {"-u XDG_DATA_HOME -u XDG_STATE_HOME HOME=", "--headless --frames 1", "no folder for saved progress"},
        {"-u XDG_DATA_HOME -u XDG_STATE_HOME HOME=relative/home", "--headless --frames 1", "no folder for saved progress"},
        {"", "--headless --frames 1 --data-dir " + dir, "cannot write the log in " + dir + ": Is a directory"},
        {"", "--headless --frames 1 --data-dir " + dir + "/fifo",
         "cannot write the log in " + dir + "/fifo: is a pipe (FIFO), not a file"},
        {"", "--headless --frames 1 --data-dir " + dir + "/d --assets /tmp/" + std::string(300, 'a'),
         "--assets /tmp/" + std::string(300, 'a') + " is not an asset folder"},
    };
    for (const Case& c : cases) {
        Outcome r = run_command("env " + c.env + " " + std::string(FD_BINARY) + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // "Success" is the system's text for error number 0, which a message would carry if it
        // were built after the real error was lost.
        EXPECT_EQ(r.output.find("Success"), std::string::npos) << r.output;
    }
    // Checks the case with HOME=relative/home, which would otherwise leave its folder in the
    // directory the tests run from.
    EXPECT_FALSE(std::filesystem::exists("relative")) << "nothing is written relative to the current folder";
    std::filesystem::remove_all(dir);
}

// A run that plays without saving says so, and says nothing after it that claims a save.
TEST(Runner, ARunWithoutSavingDoesNotClaimToSave) {
    const std::string dir = testing::TempDir() + "fd-runner-nosave-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A pipe stands where the progress file belongs: the path exists but is no regular file, and a
    // plain blocking open would wait for the other end.
    ASSERT_EQ(::mkfifo((dir + "/prefs.txt").c_str(), 0600), 0);
    Outcome r = run_command(std::string(FD_BINARY) + " --headless --frames 1 --data-dir " + dir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("this run plays without saving"), std::string::npos) << r.output;
    // This wording differs from the "saved progress read from" line required next, so the two
    // checks do not collide.
    EXPECT_EQ(r.output.find("saved progress in"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("saved progress read from " + dir + "/prefs.txt (not saved this run)"), std::string::npos)
        << r.output;
    std::filesystem::remove_all(dir);
}

// The report of an autoplay run that cannot be written is not silently lost.
TEST(Runner, AReportThatCannotBeWrittenEndsTheRunNonZero) {
    // On Linux /dev/full opens normally and fails each write with "No space left on device", so
    // the error appears only once buffered text is really written out.
    Outcome r = run_binary("--autoplay 0 --report /dev/full");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("cannot write the report /dev/full: No space left on device"), std::string::npos)
        << r.output;
}

}  // namespace
}  // namespace fd::test
