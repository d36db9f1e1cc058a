// --frame-stats in a window drawn off screen: a line per shown frame with its time first,
// then the processor time and the scene, and a line per scene load.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_binary.h"

namespace {

TEST(FrontendPacing, FrameStatsListEveryShownFrameAndTheLoad) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string dir = testing::TempDir() + "fd-pacing-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string stats = dir + "/frames.txt";
    // SDL's offscreen and dummy drivers need no display or sound device. Leak detection is off so
    // that a leak report at exit cannot fail the status check. The quotes keep a path with spaces
    // in one piece.
    fd::test::Outcome run = fd::test::run_command(
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" + std::string(FD_BINARY) +
        "' --windowed --mute --size 320x240 --frames 20 --frame-stats '" + stats + "' --data-dir '" + dir + "/data'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(stats);
    ASSERT_TRUE(in) << "no " << stats;
    int frames = 0, loads = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, scene;
        // Stays negative if the line ends early, which fails the check for a time above zero.
        double ms = -1;
        words >> first;
        if (first == "load") {
            words >> ms >> scene;
            EXPECT_EQ(scene, "startup") << line;
            ++loads;
        } else {
            double cpu = -1;
            // Throws when the first word is not a number, which fails the test.
            ms = std::stod(first);
            words >> cpu >> scene;
            EXPECT_GE(cpu, 0) << line;
            // An unreadable processor time also stops the scene from being read, so it shows up
            // here.
            EXPECT_FALSE(scene.empty()) << line;
            ++frames;
        }
        EXPECT_GT(ms, 0) << line;
        EXPECT_LT(ms, 60000) << line;
    }
    EXPECT_EQ(loads, 1);
    // A lower bound only, not tied to the 20 frames asked for.
    EXPECT_GE(frames, 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
