// Stars by the share of the countdown left, the kept best time, and both across a
// restart of the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/services/prefs.h"
#include "progress/keys.h"
#include "progress/stars.h"
#include "support/fixture.h"
#include "support/run_binary.h"

namespace fd {
namespace {

TEST(Stars, TheShareOfTheCountdownLeftEarnsOneToThreeStars) {
    const struct {
        float left, countdown;
        int stars;
    } cases[] = {
        {200, 200, 3}, {100, 200, 3}, {99.9f, 200, 2}, {60, 200, 2}, {59.9f, 200, 1},
        {0.1f, 200, 1}, {0, 200, 1},  {-5, 200, 1},    {10, 0, 1},   // no countdown: a pass is a pass
    };
    for (const auto& c : cases)
        EXPECT_EQ(progress::stars_for(c.left, c.countdown), c.stars) << c.left << " of " << c.countdown;
}

class StarsKept : public test::WorldTest {};

TEST_F(StarsKept, APassKeepsTheBetterStarsAndTheBestTimeAndSaysWhenItIsNew) {
    const struct {
        float left;
        int stars, kept_stars, kept_tenths;
        bool new_best;
    } passes[] = {
        {40, 1, 1, 1300, true},    // 130 s of 170
        {100, 3, 3, 700, true},    // 70 s: better on both
        {60, 2, 3, 700, false},    // slower: nothing kept changes
        {99.95f, 3, 3, 700, false},  // 70.05 s rounds up to 70.1: no new best
    };
    for (const auto& p : passes) {
        SCOPED_TRACE(p.left);
        progress::PassRecord r = progress::record_pass(1, p.left, 170);
        EXPECT_EQ(r.stars, p.stars);
        EXPECT_EQ(r.new_best, p.new_best);
        EXPECT_EQ(progress::level_stars(1), p.kept_stars);
        EXPECT_EQ(progress::best_tenths(1), p.kept_tenths);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::result_stars), p.stars);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::result_new_best), p.new_best ? 1 : 0);
    }
    EXPECT_EQ(progress::total_stars(), 3);
    EXPECT_EQ(progress::clock_text(700), "1:10");
    EXPECT_EQ(progress::clock_text(701), "1:11");
    // A level outside the sixteen keeps nothing and reads as never passed.
    progress::record_pass(16, 100, 170);
    EXPECT_EQ(progress::level_stars(16), 0);
    EXPECT_EQ(progress::total_stars(), 3);
}

std::string write_script(const std::string& dir, const std::string& name, const std::string& text) {
    std::string file = dir + "/" + name;
    std::ofstream(file) << text;
    return file;
}

int saved(const std::string& dir, const std::string& key) {
    std::ifstream in(dir + "/prefs.txt");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + " = ", 0) == 0) return std::stoi(line.substr(key.size() + 3));
    return 0;
}

// The game played to the result screen, quit, and started again on the same data folder:
// the menu shows the stars and the best time the first run earned.
TEST(StarsAcrossARestart, TheMenuShowsWhatTheFirstRunEarned) {
    const std::string dir = testing::TempDir() + "fd-stars-" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string run = std::string(FD_BINARY) + " --headless --data-dir '" + dir + "' --script ";

    test::Outcome first = test::run_command(run + write_script(dir, "first.fds", R"(prefs set PrivacyPolicy 1
prefs set currLevel 1
load gameplay
frames 1
input tap screen
seconds 20
invoke GameManager gameMan._gotoSceneOfBuiltIndex 3
frames 2
expect scene result
expect pref levelStars1 3
expect pref resultStars 3
expect pref resultNewBest 1
seconds 3
expect active Canvas/Pass/NewBest true
)"));
    ASSERT_EQ(first.status, 0) << first.output;
    const int tenths = saved(dir, "levelBestTime1");
    ASSERT_GT(tenths, 0);
    ASSERT_LT(tenths, 600);

    test::Outcome second = test::run_command(run + write_script(dir, "second.fds", R"(load mainMenu
frames 2
expect text Canvas/StarTotal ")" "\xEE\xA0\xB8" R"( 3 / 48"
press Canvas/Parts/Part0
frames 1
expect text Canvas/Part0Panel/Levels/Level1/Face/Best "Best )" + progress::clock_text(tenths) + R"("
expect text Canvas/Part0Panel/Levels/Level0/Face/Best "Not played yet"
expect pref levelStars1 3
)"));
    EXPECT_EQ(second.status, 0) << second.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fd
