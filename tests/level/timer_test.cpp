// Level timer: the "mm:ss" display, pause and resume, and the time-out that fails the level.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/input.h"
#include "level_fixture.h"
#include "progress/keys.h"

namespace fd::test {
namespace {

const char* kTimerScene = R"(
objects:
  - name: Timer
    components: [{ type: levelTimer, timeText: Walk, Rcc_timeTex: Car }]
  - name: Walk
    components: [{ type: Text, text: "--:--" }]
  - name: Car
    components: [{ type: Text, text: "--:--" }]
)";

class TimerTest : public LevelTest {
protected:
    std::string walk() { return find("Walk")->get_component<Text>()->text; }
    std::string car() { return find("Car")->get_component<Text>()->text; }
};

TEST_F(TimerTest, ShowsWholeSecondsLeftPlusOne) {
    struct Case {
        float remaining;
        float time_scale;
        const char* shown;
    } cases[] = {
        {200.0f, 0, "03:21"},  {199.4f, 0, "03:20"}, {59.5f, 0, "01:00"},  {0.3f, 0, "00:01"},
        {700.0f, 1, "11:40"},  // the first running frame of level 7
        {700.0f, 0, "11:41"},  {0.01f, 1, "00:00"},  // just below zero after the step
        {5999.0f, 0, "100:00"},                      // a third minute digit when needed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        world().reset();
        load(kTimerScene);
        timer().time_remaining = c.remaining;
        timer().timer_is_running = true;
        world().set_time_scale(c.time_scale);
        frames(1);
        EXPECT_EQ(walk(), c.shown);
        EXPECT_EQ(car(), c.shown);
    }
}

// "Time almost out" is seen as well as heard: both displays turn red and larger below
// fifteen seconds, said once, and calm again when time is given back.
TEST_F(TimerTest, TheLastSecondsShowOnBothDisplays) {
    load(kTimerScene);
    Text* shown[] = {find("Walk")->get_component<Text>(), find("Car")->get_component<Text>()};
    const Color calm = shown[0]->color;
    const float size = shown[0]->font_size;
    timer().time_remaining = 15.5f;
    timer().timer_is_running = true;
    frames(1);
    EXPECT_EQ(shown[0]->color.g, calm.g);
    seconds(1.0);
    for (Text* t : shown) {
        EXPECT_GT(t->color.r, t->color.g + 0.5f);
        EXPECT_GT(t->font_size, size);
    }
    seconds(2.0);
    EXPECT_EQ(count_logged("Time almost out: 15 seconds left"), 1);
    timer().time_remaining = 60.0f;  // a restart from a checkpoint gives time back
    frames(1);
    for (Text* t : shown) {
        EXPECT_EQ(t->color.g, calm.g);
        EXPECT_EQ(t->font_size, size);
    }
}

// The task panel the level opens with costs the player no time: the countdown waits while
// it shows, until it is closed or the player sets off; shown again later, it counts.
TEST_F(TimerTest, TheOpeningTaskPanelIsNotTakenFromTheCountdown) {
    const std::string scene = std::string(kTimerScene) +
                              "  - { name: Panel, active: false }\n";
    struct Case {
        const char* what;
        bool close;  // the panel is closed after two seconds
        bool walk;   // the player sets off after two seconds
        float left;  // of 100 s, four seconds after the panel showed
    } cases[] = {
        {"closed after two seconds", true, false, 98},
        {"walked off after two seconds", false, true, 98},
        {"read for four seconds", false, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world().reset();
        Input::reset();
        load(scene);
        timer().start_panel = find("Panel");
        timer().time_remaining = 100;
        timer().timer_is_running = true;
        find("Panel")->set_active(true);
        seconds(2);
        if (c.close) find("Panel")->set_active(false);
        if (c.walk) Input::set_axis(0, 1);
        seconds(2);
        EXPECT_NEAR(timer().time_remaining, c.left, 0.05f);
        // Once it has counted, the panel shown again (the Task button) does not stop it.
        Input::set_axis(0, 0);
        find("Panel")->set_active(true);
        seconds(1);
        if (c.left < 100) EXPECT_NEAR(timer().time_remaining, c.left - 1, 0.05f);
    }
    Input::reset();
}

TEST_F(TimerTest, StoppedTimerKeepsItsTextAndTime) {
    load(kTimerScene);
    timer().time_remaining = 42.5f;
    frames(30);  // not running unless the scene or __resumeTimer says so
    EXPECT_EQ(timer().time_remaining, 42.5f);
    EXPECT_EQ(walk(), "--:--");

    timer().timer_is_running = true;
    world().set_time_scale(0);
    frames(3);  // rewritten every frame, with nothing taken off
    EXPECT_EQ(timer().time_remaining, 42.5f);
    EXPECT_EQ(walk(), "00:43");
}

TEST_F(TimerTest, ReachingZeroFailsTheLevelOnce) {
    start_level(14);
    ASSERT_TRUE(timer().timer_is_running);  // the scene runs it from the start
    timer().time_remaining = 1.0f / 60.0f;  // exactly 0.0 after the next step
    frames(1);
    EXPECT_EQ(timer().time_remaining, 0.0f);
    EXPECT_EQ(find("UI/Canvas/Controls/TimerText")->get_component<Text>()->text, "00:01");
    EXPECT_FALSE(logged("Time has run out!"));

    frames(1);  // the time-out, then the result scene replaces the gameplay scene
    EXPECT_EQ(count_logged("Time has run out!"), 1);
    EXPECT_TRUE(logged("Analytics: level_failed__levelFailed: 14"));
    EXPECT_EQ(PlayerPrefs::GetInt(keys::level_failed), 1);
    EXPECT_EQ(world().scenes().active_build_index(), 3);
    frames(5);
    EXPECT_EQ(count_logged("Time has run out!"), 1);
}

}  // namespace
}  // namespace fd::test
