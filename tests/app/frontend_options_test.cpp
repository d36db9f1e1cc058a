// Command-line options: what they set, and what they refuse and why.
#include <gtest/gtest.h>

#include "app/options.h"

namespace fd {
namespace {

// Each command line is parsed into an Options of its own, so a value set by one cannot satisfy or
// clash with a check on the next. The error string is shared, because it is only printed when a
// parse fails.
TEST(FrontendOptions, WindowOptionsSetWhatTheySay) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({"--fullscreen", "--size", "1920x1080", "--mute"}, o, error)) << error;
    EXPECT_TRUE(o.fullscreen);
    // The size is cut at the x: 1920x1080 gives width 1920 and height 1080.
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_TRUE(o.mute);
    // Fullscreen and a size still mean a real window; naming a screenshot, as below, is what turns
    // drawing off screen.
    EXPECT_FALSE(o.draws_off_screen());

    Options shot;
    // The frame count has to be there: without --frames or --script, a plain --screenshot is
    // refused, as the next test checks.
    ASSERT_TRUE(parse_options({"--windowed", "--screenshot", "menu.png", "--frames", "30"}, shot, error)) << error;
    EXPECT_EQ(shot.screenshot, "menu.png");
    EXPECT_EQ(shot.frames, 30);
    EXPECT_TRUE(shot.draws_off_screen());
    EXPECT_EQ(shot.width, 1280);  // the default size
    EXPECT_EQ(shot.height, 720);

    Options bench;
    ASSERT_TRUE(parse_options({"--bench-frames", "300"}, bench, error)) << error;
    EXPECT_EQ(bench.bench_frames, 300);
    Options view;
    // --views is accepted here because --bench-view comes with it; given with --bench-frames alone
    // it is an error.
    ASSERT_TRUE(parse_options({"--bench-frames", "60", "--bench-view", "market", "--views", "v.yaml"}, view, error))
        << error;
    EXPECT_EQ(view.bench_view, "market");
    EXPECT_EQ(view.views_file, "v.yaml");
    Options view_shot;
    // Picturing a view needs no --frames, unlike a plain screenshot, and adding one is refused.
    EXPECT_TRUE(parse_options({"--bench-view", "market", "--screenshot", "m.png"}, view_shot, error)) << error;
    Options scripted;
    // A script takes the place of --frames in saying which frame is written.
    EXPECT_TRUE(parse_options({"--script", "s.fds", "--screenshot", "end.png"}, scripted, error)) << error;
}

// Every row must fail to parse and give exactly the text beside it, so rewording a message in the
// parser means changing its rows here too. Rows with several options pin down which complaint is
// reported for that combination.
TEST(FrontendOptions, BadValuesAndClashesAreRefusedWithTheReason) {
    struct Case {
        // The words after the program name. At least one is needed, since the loop prints the
        // first when a row is wrongly accepted.
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--size", "1280"}, "--size needs WIDTHxHEIGHT in pixels, each from 64 to 16384, such as 1280x720, not \"1280\""},
        {{"--size", "10x720"}, "--size needs WIDTHxHEIGHT in pixels, each from 64 to 16384, such as 1280x720, not \"10x720\""},
        {{"--size", "1280x720x3"}, "--size needs WIDTHxHEIGHT in pixels, each from 64 to 16384, such as 1280x720, not \"1280x720x3\""},
        {{"--size"}, "--size needs a value"},
        {{"--bench-frames", "0"}, "--bench-frames needs a whole number of frames, 1 or more, not \"0\""},
        {{"--bench-frames", "many"}, "--bench-frames needs a whole number of frames, 1 or more, not \"many\""},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames N (or --script FILE) to say which frame to write"},
        {{"--screenshot", "--frames"}, "--screenshot needs a value"},
        {{"--windowed", "--fullscreen"}, "--windowed and --fullscreen cannot be used together"},
        {{"--headless", "--screenshot", "a.png", "--frames", "1"},
         "--headless draws nothing: drop --windowed, --fullscreen, --screenshot, --bench-frames and --frame-stats"},
        {{"--headless", "--fullscreen"}, "--headless draws nothing: drop --windowed, --fullscreen, --screenshot, --bench-frames and --frame-stats"},
        {{"--headless", "--frame-stats", "f.txt"}, "--headless draws nothing: drop --windowed, --fullscreen, --screenshot, --bench-frames and --frame-stats"},
        {{"--bench-frames", "10", "--frames", "5"},
         "--bench-frames runs on its own: drop --screenshot, --script, --frames and --seconds"},
        {{"--bench-view", "market"},
         "--bench-view needs either --bench-frames N (to time the view) or --screenshot FILE (to picture it)"},
        {{"--bench-view", "market", "--bench-frames", "5", "--screenshot", "m.png"},
         "--bench-view needs either --bench-frames N (to time the view) or --screenshot FILE (to picture it)"},
        {{"--bench-view", "market", "--screenshot", "m.png", "--frames", "3"},
         "--bench-view runs on its own: drop --script, --frames and --seconds"},
        {{"--views", "v.yaml", "--bench-frames", "5"}, "--views names the views for --bench-view; give a view too"},
        {{"--frames", "3", "--mute", "--frames", "5"}, "--frames is given twice"},
        {{"--quality", "best"}, "--quality needs auto, high, medium or low, not \"best\""},
        // Run lengths must stay a countable number of frames.
        {{"--seconds", "1e300"}, "--seconds needs a number of seconds from 0 to 1000000, not \"1e300\""},
        {{"--seconds", "1e18"}, "--seconds needs a number of seconds from 0 to 1000000, not \"1e18\""},
        {{"--seconds", "0x10"}, "--seconds needs a number of seconds from 0 to 1000000, not \"0x10\""},
        {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 1000000, not \"nan\""},
        {{"--dt", "1e-300"}, "--dt needs a frame step in seconds, from 0.0001 to 1, not \"1e-300\""},
        {{"--dt", "0"}, "--dt needs a frame step in seconds, from 0.0001 to 1, not \"0\""},
        // An empty name would quietly mean the default folder or no script at all.
        {{"--data-dir", ""}, "--data-dir needs a folder name, not \"\""},
        {{"--assets", ""}, "--assets needs a folder name, not \"\""},
        {{"--script", ""}, "--script needs a file name, not \"\""},
        // A huge value is quoted by its start and its length, not whole.
        {{"--frames", std::string(5000, '7')},
         "--frames needs a whole number of frames, 0 or more, not \"" + std::string(120, '7') + "... (5000 bytes)\""},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so options taken in before one row's error cannot affect the
        // next row.
        Options o;
        std::string error;
        EXPECT_FALSE(parse_options(c.args, o, error)) << c.args[0];
        // The whole text is compared, not a part of it. For the row of 5000 sevens that means the
        // first 120 digits, then three dots and the full length in bytes. Many rows begin with the
        // same option, so a mismatch here is also what tells them apart.
        EXPECT_EQ(error, c.error);
    }
    // Both limits are inclusive, and the longest run with the smallest step must still parse:
    // 1000000 seconds at 0.0001 each is 10,000,000,000 frames, more than a 32-bit count can hold.
    // Nothing is run here, only parsed.
    Options longest;
    std::string error;
    EXPECT_TRUE(parse_options({"--seconds", "1000000", "--dt", "0.0001"}, longest, error)) << error;
}

}  // namespace
}  // namespace fd
