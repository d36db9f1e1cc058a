// Tests for the event logger: names and parameters handed to the SDK, log lines, failures.
#include "analytics/level_analytics.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/sdk/analytics_sdk.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

using Lines = std::vector<std::string>;
using Params = std::vector<AnalyticsParameter>;

class CustomAnalyticsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The screens get their names and numbers here; the screen view rows and the table of nine
        // screens both depend on it.
        LevelAnalytics::init();
    }
};

// One row of expectations, shared by the test with a working SDK and the one with a failing SDK.
// The call is stored rather than made, so each test can first set up the SDK and clear the log.
// The event and the lines are kept apart because the SDK gets a cleaned name while the log keeps
// more of the text.
struct Case {
    const char* what;
    std::function<void()> call;
    std::string event;  // as the SDK receives it
    Params params;
    Lines lines;
};

const char* kView = AnalyticsSdk::kScreenViewEvent;
const char* kName = AnalyticsSdk::kScreenNameParameter;
const char* kLevel = AnalyticsSdk::kLevelParameter;

std::vector<Case> cases() {
    using CA = LevelAnalytics;
    // The log turns spaces into underscores; the SDK's name also loses colons, dots and other
    // characters, one underscore for each character, so the two bytes of the multi-byte letter
    // give one. The SDK's name stops at 40: "level_completed_" is 16, "levelCompleted" 14, the
    // colon, space and minus 3, which leaves room for the 7 digits "2147483". A screen sent with a
    // level adds the level to its number: 7 + 3 gives "010.01_GamePlay_3", and 1 - 5 gives
    // "0-4.0Splash_-5". 7 + INT_MAX wraps to -2147483642, while the level parameter keeps its real
    // value.
    return {
        {"level started", [] { CA::log_level_started("levelStarted: 3"); }, "level_started_levelStarted__3", {},
         {"level  levelStarted: 3", "Analytics: level_started_levelStarted: 3",
          "Analytics: logLevelStarted::levelStarted: 3"}},
        {"level started, empty", [] { CA::log_level_started(""); }, "level_started_", {},
         {"level  ", "Analytics: level_started_", "Analytics: logLevelStarted::"}},
        {"level picked in the menu", [] { CA::log_level_started("LevelSelected: 0"); },
         "level_started_LevelSelected__0", {},
         {"level  LevelSelected: 0", "Analytics: level_started_LevelSelected: 0",
          "Analytics: logLevelStarted::LevelSelected: 0"}},
        {"level failed", [] { CA::log_level_failed("levelFailed: 12"); }, "level_failed_levelFailed__12", {},
         {"Analytics: level_failed__levelFailed: 12"}},
        {"level completed", [] { CA::log_level_completed("levelCompleted: 15"); },
         "level_completed_levelCompleted__15", {}, {"Analytics: level_completed__levelCompleted: 15"}},
        {"long name cut to 40 for the SDK only", [] { CA::log_level_completed("levelCompleted: -2147483648"); },
         "level_completed_levelCompleted___2147483", {}, {"Analytics: level_completed__levelCompleted: -2147483648"}},
        {"design event, spaces doubled", [] { CA::log_design_event("Shop  opened: v1.2"); }, "Shop__opened__v1_2", {},
         {"Analytics: Shop__opened:_v1.2"}},
        {"design event, a multi-byte character", [] { CA::log_design_event("Car \xc3\x9c done"); }, "Car___done", {},
         {"Analytics: Car_\xc3\x9c_done"}},
        {"screen view by text", [] { CA::log_screen_view_event("MainMenu"); }, kView, {{kName, "MainMenu"}}, {}},
        {"screen view text kept as is", [] { CA::log_screen_view_event("SkipLevel: 4"); }, kView,
         {{kName, "SkipLevel: 4"}}, {}},
        {"splash", [] { CA::log_screen_view_event(CA::splash()); }, kView, {{kName, "01_Splash"}}, {}},
        {"game play", [] { CA::log_screen_view_event(CA::game_play()); }, kView, {{kName, "07_1_GamePlay"}}, {}},
        {"win screen", [] { CA::log_screen_view_event(CA::win_screen()); }, kView, {{kName, "07_2_WinScreen"}}, {}},
        {"fail screen", [] { CA::log_screen_view_event(CA::fail_screen()); }, kView, {{kName, "07_3_FailScreen"}}, {}},
        {"text and level text", [] { CA::log_screen_view_event("Gameplay", "3"); }, kView,
         {{kName, "Gameplay"}, {kLevel, "3"}}, {}},
        {"screen and level", [] { CA::log_screen_view_event(CA::game_play(), 3); }, kView,
         {{kName, "010.01_GamePlay_3"}, {kLevel, 3}}, {"010.01_GamePlay_3"}},
        {"screen and negative level", [] { CA::log_screen_view_event(CA::splash(), -5); }, kView,
         {{kName, "0-4.0Splash_-5"}, {kLevel, -5}}, {"0-4.0Splash_-5"}},
        {"screen number wraps as a 32-bit sum", [] { CA::log_screen_view_event(CA::game_play(), INT_MAX); }, kView,
         {{kName, "0-2147483642.01_GamePlay_2147483647"}, {kLevel, INT_MAX}}, {"0-2147483642.01_GamePlay_2147483647"}},
    };
}

TEST_F(CustomAnalyticsTest, EachOperationSendsItsEventAndWritesItsLines) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Starts each row with no recorded events, so the count of one below belongs to this call
        // alone.
        AnalyticsSdk::reset();  // collection off: events are sent whether or not start-up is done
        Log::clear_capture();
        c.call();
        // Has to be fatal: the next two lines index the first event.
        ASSERT_EQ(AnalyticsSdk::events().size(), 1u);
        EXPECT_EQ(AnalyticsSdk::events()[0].name, c.event);
        EXPECT_EQ(AnalyticsSdk::events()[0].params, c.params);
        EXPECT_EQ(log_lines(), c.lines);  // also: no SDK error line
    }
}

// Runs the same rows with the SDK refusing each event. The failure must end inside the logger as
// one error line, and nothing may reach the game code that made the call.
TEST_F(CustomAnalyticsTest, AFailingSdkLeavesOnlyTheErrorLine) {
    const std::string error =
        "Analytics: Error in Analytics: fd::AnalyticsError: the analytics SDK failed to log an event (failing on "
        "request)";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        AnalyticsSdk::reset();
        // Set after the reset, so the reset cannot affect it.
        AnalyticsSdk::set_failing(true);
        Log::clear_capture();
        EXPECT_NO_THROW(c.call());
        EXPECT_TRUE(AnalyticsSdk::events().empty());
        Lines expected{error};
        // The "level  " line, with its two spaces, is written before the event is sent, so a level
        // start still shows it ahead of the error. The other lines, such as "010.01_GamePlay_3",
        // do not appear when the send fails.
        if (!c.lines.empty() && c.lines[0].starts_with("level  ")) expected.insert(expected.begin(), c.lines[0]);
        EXPECT_EQ(log_lines(), expected);
    }
}

TEST_F(CustomAnalyticsTest, InitNamesTheNineScreens) {
    // The three play screens share number 7 and carry their own sub-number in the value, so that 7
    // and "1_GamePlay" join to "07_1_GamePlay" in a screen view. Changing a value or a number here
    // changes the names that are sent.
    struct {
        const Screens& s;
        const char* value;
        int number;
    } table[] = {{LevelAnalytics::splash(), "Splash", 1},
                 {LevelAnalytics::main_menu(), "MainMenu", 2},
                 {LevelAnalytics::shop(), "Shop", 3},
                 {LevelAnalytics::mode_selection(), "ModeSelection", 4},
                 {LevelAnalytics::chapter_selection(), "ChapterSelection", 5},
                 {LevelAnalytics::level_selection(), "LevelSelection", 6},
                 {LevelAnalytics::game_play(), "1_GamePlay", 7},
                 {LevelAnalytics::win_screen(), "2_WinScreen", 7},
                 {LevelAnalytics::fail_screen(), "3_FailScreen", 7}};
    for (auto& row : table) {
        EXPECT_EQ(row.s.value, row.value);
        EXPECT_EQ(row.s.number, row.number) << row.value;
    }
}

}  // namespace
}  // namespace fd::test
