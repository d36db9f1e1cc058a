// Scenario scripts refuse numbers that would run no frames, or forever, and text that is not UTF-8.
#include <gtest/gtest.h>

#include "app/scenario/scenario.h"

namespace fd {
namespace {

TEST(ScenarioInput, NumbersOutOfRangeOrNotDecimalAreRefusedWithTheLine) {
    using namespace std::string_literals;
    // Columns count from 1: "seconds 2" fills nine, so the NUL after it is at 10, and "prefs set
    // currLevel " fills twenty, so the bad byte is at 21. The s suffix makes a std::string that
    // keeps the NUL; a plain literal would end there.
    struct Case {
        std::string line, error;
    } cases[] = {
        {"seconds 1e300", "s.fds:1: expected \"seconds S\", from 0 to 1000000"},
        {"seconds 0x7fffffff", "s.fds:1: expected \"seconds S\", from 0 to 1000000"},
        {"seconds inf", "s.fds:1: expected \"seconds S\", from 0 to 1000000"},
        {"seconds -1", "s.fds:1: expected \"seconds S\", from 0 to 1000000"},
        {"frames 0x10", "s.fds:1: expected \"frames N\", from 0 to 2147483647"},
        {"timescale 1e9", "s.fds:1: expected \"timescale X\", from 0 to 100"},
        {"seconds 2\0"s, "s.fds:1:10: a NUL character"},
        {"prefs set currLevel \xff", "s.fds:1:21: text that is not UTF-8"},
    };
    for (const Case& c : cases) {
        Scenario sc;
        std::vector<std::string> errors;
        EXPECT_FALSE(sc.parse(c.line + "\n", "s.fds", errors)) << c.line;
        // Comparing the whole list also demands that a bad line gives exactly one error.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
    // The upper limit itself is allowed: 1000000 seconds passes here, 1e300 above does not.
    Scenario good;
    std::vector<std::string> errors;
    EXPECT_TRUE(good.parse("seconds 2.5\nseconds 1000000\nframes 10\ntimescale 0.5\n", "s.fds", errors))
        << errors[0];
}

// A 7 MB word is quoted by its start and its length, not echoed whole into the log.
TEST(ScenarioInput, AHugeLineIsQuotedCut) {
    const std::string word(7 << 20, 'w');
    for (const std::string& line : {word, "press " + word + "/x", "prefs set " + word + " 1"}) {
        Scenario sc;
        std::vector<std::string> errors;
        sc.parse(line + "\n", "s.fds", errors);
        for (const std::string& e : errors) EXPECT_LT(e.size(), 1000u) << e.substr(0, 200);
    }
}

}  // namespace
}  // namespace fd
