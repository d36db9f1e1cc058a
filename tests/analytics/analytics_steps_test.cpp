// Tests for the analytics scenario steps: event expectations since a mark, a failing SDK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/level_analytics.h"
#include "app/game.h"
#include "app/scenario/scenario.h"
#include "engine/sdk/analytics_sdk.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// Sends a level start, as the level director will, from a scenario `invoke`.
class AnalyticsSender : public Component {
public:
    void send(std::string level) { LevelAnalytics::log_level_started(level); }
    // The op's name is what the scripts below call as `AnalyticsSender.send`, so it has to change
    // together with them.
    static void bind(Bind<AnalyticsSender>& b) { b.op("send", &AnalyticsSender::send); }
};
FD_REGISTER(AnalyticsSender);

class AnalyticsStepsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load("objects:\n  - name: Sender\n    components: [{ type: AnalyticsSender }]\n");
    }
    // Runs the script; returns its failure lines.
    std::vector<std::string> run(const std::string& script) {
        // A bad parse fails the test without stopping it, so the script errors show up beside
        // whatever the run then reports.
        Scenario sc;
        std::vector<std::string> errors;
        EXPECT_TRUE(sc.parse(script, "test.fds", errors)) << (errors.empty() ? "" : errors[0]);
        Game game;
        // Cleared after the scene has loaded, so that only lines logged by the run itself are
        // collected.
        Log::clear_capture();
        int failures = sc.run(game);
        std::vector<std::string> out;
        // Only error lines that begin with the script's name count as step failures. The error
        // that a failing SDK logs begins with "Analytics:" and so stays out.
        for (auto& l : Log::captured())
            if (l.level == LogLevel::Error && l.text.starts_with("test.fds:")) out.push_back(l.text);
        // Cross-checks the two reports of failure: the number the run returns and the lines it
        // logged.
        EXPECT_EQ(failures, static_cast<int>(out.size()));
        return out;
    }
};

TEST_F(AnalyticsStepsTest, EventExpectationsLookSinceTheLastMarkAtTheNamesTheSdkGot) {
    auto failures = run(R"(
invoke Sender AnalyticsSender.send "levelStarted: 1"
expect event "level_started_levelStarted__1"
expect noevent "level_started_levelStarted: 1"
log mark
expect noevent "level_started_levelStarted__1"
invoke Sender AnalyticsSender.send "levelStarted: 2"
expect event "level_started_levelStarted__2"
analytics fail true
invoke Sender AnalyticsSender.send "levelStarted: 3"
expect noevent "level_started_levelStarted__3"
expect log~ "Analytics: Error in Analytics: "
analytics fail false
expect event "level_started_levelStarted__1"
expect noevent "level_started_levelStarted__2"
)");
    // Both wrong expectations are reported, so a failed step does not end the run. The first
    // message also names the event found since the mark; the event for level 3 is missing there
    // because the SDK was failing when it was sent.
    EXPECT_EQ(failures,
              (std::vector<std::string>{
                  "test.fds:14: expected an analytics event \"level_started_levelStarted__1\" since the last mark, "
                  "found \"level_started_levelStarted__2\"",
                  "test.fds:15: expected no analytics event \"level_started_levelStarted__2\" since the last mark, "
                  "found one"}));
    EXPECT_FALSE(AnalyticsSdk::failing());
}

// Only parse is called and no Game is made, so the errors must come from reading the line. Each
// case is a whole script of one line, hence the 1 in every message.
TEST_F(AnalyticsStepsTest, MalformedStepsAreRejectedBeforeAnythingRuns) {
    struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"analytics fail maybe", "test.fds:1: expected \"analytics fail true|false\""},
        {"analytics fail", "test.fds:1: expected \"analytics fail true|false\""},
        {"analytics dependencies Sometimes",
         "test.fds:1: expected \"analytics dependencies Available|Disabled|OutputUnwritable|Other|checked\""},
        {"expect event", "test.fds:1: expected \"expect event \"NAME\"\""},
        {"expect event a b", "test.fds:1: expected \"expect event \"NAME\"\""},
        {"expect noevent", "test.fds:1: expected \"expect noevent \"NAME\"\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        Scenario sc;
        std::vector<std::string> errors;
        EXPECT_FALSE(sc.parse(c.line, "test.fds", errors));
        // Compares the whole list: one mistake gives one error, with no follow-up messages.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
    }
}

}  // namespace
}  // namespace fd::test
