// Tests for the analytics start-up: delay, log switch, dependency check and collection.
#include "analytics/analytics_startup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "analytics/level_analytics.h"
#include "engine/sdk/analytics_sdk.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

using Lines = std::vector<std::string>;

// One analytics handler is all the scene needs. After two seconds of scaled time it turns the log
// switch on and starts a dependency check, whose answer one frame later decides on collection. The
// tests turn the log off after loading, so its return marks the frame of the start-up and lets
// them look between question and answer. SDK state is set apart from the world, so the table loops
// reset both before loading.
const char* kScene = R"(
objects:
  - name: Analytics
    components: [{ type: FirebaseHandler }]
)";

class AnalyticsStartupTest : public WorldTest {
protected:
    // The scene names the type FirebaseHandler, yet it is found as AnalyticsStartup. It is looked
    // up on every call because each reset and load makes a new object.
    AnalyticsStartup* handler() { return find("Analytics")->get_component<AnalyticsStartup>(); }

    // With the log switch off, the start-up shows itself by turning it back on: runs
    // frames until then and returns how many it took (-1 past `limit`).
    int frames_until_start_up(int limit) {
        for (int n = 1; n <= limit; ++n) {
            frames(1);
            // Returns on the very frame of the start-up, which leaves the caller one frame before
            // the answer arrives.
            if (Log::enabled()) return n;
        }
        return -1;
    }
};

TEST_F(AnalyticsStartupTest, TheCheckDecidesCollectionOneFrameAfterItStarts) {
    struct {
        const char* what;
        std::optional<DependencyStatus> result;
        DependencyStatus status;
        bool collecting;
        Lines lines;
    } cases[] = {
        {"checked for real", std::nullopt, DependencyStatus::Available, true, {"Analytics: enabling data collection."}},
        {"disabled", DependencyStatus::Disabled, DependencyStatus::Disabled, false,
         {"Analytics: could not resolve all dependencies: Disabled"}},
        {"unwritable", DependencyStatus::OutputUnwritable, DependencyStatus::OutputUnwritable, false,
         {"Analytics: could not resolve all dependencies: OutputUnwritable"}},
        {"other", DependencyStatus::Other, DependencyStatus::Other, false,
         {"Analytics: could not resolve all dependencies: Other"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        world().reset();
        AnalyticsSdk::reset();
        // Must be set before loading; nullopt leaves the result to the real check.
        AnalyticsSdk::set_dependency_result(c.result);
        Log::clear_capture();
        load(kScene);
        Log::set_enabled(false);  // as a silenced game leaves it
        ASSERT_GT(frames_until_start_up(200), 0);
        // Other is also the value before any answer, so the "other" row is told apart by its log
        // line, not by its status.
        EXPECT_EQ(handler()->dependency_status, DependencyStatus::Other);  // asked, not yet answered
        EXPECT_FALSE(handler()->sdk_initialized);
        frames(1);
        EXPECT_EQ(handler()->dependency_status, c.status);
        EXPECT_EQ(handler()->sdk_initialized, c.collecting);
        EXPECT_EQ(AnalyticsSdk::collection_enabled(), c.collecting);
        EXPECT_EQ(log_lines(), c.lines);

        // Events go to the SDK either way, and nothing is retried.
        Log::clear_capture();
        LevelAnalytics::log_level_started("levelStarted: 0");
        seconds(5);
        ASSERT_EQ(AnalyticsSdk::events().size(), 1u);
        // The colon and the space each become an underscore, so "levelStarted: 0" ends as
        // "levelStarted__0" behind the prefix.
        EXPECT_EQ(AnalyticsSdk::events()[0].name, "level_started_levelStarted__0");
        EXPECT_EQ(log_lines().size(), 3u);
    }
}

TEST_F(AnalyticsStartupTest, StartUpWaitsTwoSecondsOfScaledTime) {
    struct {
        float time_scale;
        double run;  // seconds of frames after the scene's first frame
        bool started;
    } cases[] = {{1.0f, 1.95, false}, {1.0f, 2.05, true}, {0.5f, 3.95, false}, {0.5f, 4.05, true}, {0.0f, 30, false}};
    for (auto& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.time_scale) + ", " + std::to_string(c.run) + " s");
        world().reset();
        AnalyticsSdk::reset();
        load(kScene);
        world().set_time_scale(c.time_scale);
        // Spent before the log is turned off, so the run time counts from after the scene's first
        // frame.
        frames(1);  // scene start
        Log::set_enabled(false);
        seconds(c.run);
        EXPECT_EQ(Log::enabled(), c.started);
    }
}

TEST_F(AnalyticsStartupTest, AFailingSdkAtStartUpLeavesOnlyTheMarkerLine) {
    AnalyticsSdk::set_failing(true);
    load(kScene);
    Log::set_enabled(false);
    ASSERT_GT(frames_until_start_up(200), 0);  // the switch goes on before the SDK fails
    seconds(3);
    EXPECT_EQ(log_lines(), Lines{"Analytics: initialisation failed."});
    EXPECT_FALSE(handler()->sdk_initialized);
    // Unchanged from its starting value, as no answer was ever stored.
    EXPECT_EQ(handler()->dependency_status, DependencyStatus::Other);
    EXPECT_FALSE(AnalyticsSdk::collection_enabled());
}

TEST_F(AnalyticsStartupTest, AnAnswerForAHandlerThatIsGoneIsDropped) {
    load(kScene);
    Log::set_enabled(false);
    ASSERT_GT(frames_until_start_up(200), 0);
    // Destroyed in the gap between the question and its answer. The three frames that follow are
    // more than the one the answer needs.
    world().destroy(find("Analytics"));
    frames(3);
    EXPECT_TRUE(log_lines().empty());
    EXPECT_FALSE(AnalyticsSdk::collection_enabled());
}

}  // namespace
}  // namespace fd::test
