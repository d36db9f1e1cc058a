// The autoplayer's command line: which levels, and what it refuses.
#include <gtest/gtest.h>

#include "app/autoplay/autoplayer.h"
#include "app/options.h"

namespace fd {
namespace {

TEST(Autoplay, LevelListsReadAsAPlayerWritesThem) {
    struct Case {
        const char* text;
        std::vector<int> levels;
    } cases[] = {{"0-15", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                 {"3", {3}},
                 {"0,4,8", {0, 4, 8}},
                 {"2-4,9", {2, 3, 4, 9}}};
    for (const Case& c : cases) {
        std::vector<int> out;
        std::string error;
        EXPECT_TRUE(parse_levels(c.text, out, error)) << c.text << ": " << error;
        EXPECT_EQ(out, c.levels) << c.text;
    }
    for (const char* bad : {"", "16", "4-2", "a", "1,,2", "-3", "0-99", "1.5", "007"}) {
        std::vector<int> out;
        std::string error;
        EXPECT_FALSE(parse_levels(bad, out, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(Autoplay, OptionsThatDoNotGoWithItAreRefused) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {{{"--autoplay", "0-15", "--report", "r.jsonl"}, true},
                 {{"--autoplay", "3", "--cycle"}, true},
                 {{"--cycle"}, false},
                 {{"--report", "r.jsonl"}, false},
                 {{"--autoplay", "3", "--seconds", "5"}, false},
                 {{"--autoplay", "3", "--script", "x.fds"}, false},
                 {{"--autoplay"}, false}};
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(parse_options(c.args, o, error), c.ok) << c.args[0] << " " << error;
    }
}

}  // namespace
}  // namespace fd
