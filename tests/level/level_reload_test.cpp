// The designer's reload (--watch) against the checkpoint restart: the level starts again
// from its files at the step that is on, where the checkpoint goes on with the next one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "level_fixture.h"
#include "tasks/task_step.h"

namespace fd::test {
namespace {

class LevelReloadTest : public LevelTest {
protected:
    std::string step(int k) { return "Triggers/Level_04/Trigger_" + std::to_string(k); }
};

TEST_F(LevelReloadTest, AReloadAndACheckpointBothResumeAtTheStepThatIsOn) {
    struct Case {
        const char* name;
        std::function<void(LevelDirector&)> restart;
        int on;
    } cases[] = {
        {"reload", [](LevelDirector& g) { g.outcome.restart_at_current_step(); }, 2},
        {"checkpoint", [](LevelDirector& g) { g.outcome.restart_current_scene(0); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        start_level(4);  // no start cut-scene: step 0 is on
        gm().activate_next_trigger();
        gm().activate_next_trigger();
        ASSERT_EQ(gm().curr_trigger, 3);  // step 2 is on
        c.restart(gm());
        frames(2);
        EXPECT_TRUE(active(step(c.on)));
        EXPECT_FALSE(active(step(c.on - 1)));
        EXPECT_EQ(gm().curr_trigger, c.on + 1);
        EXPECT_TRUE(find(step(c.on - 1))->get_component<TaskStep>()->done());  // passed: restored
        EXPECT_FALSE(find(step(c.on))->get_component<TaskStep>()->done());
        EXPECT_EQ(PlayerPrefs::GetInt(keys::trigger_from_start), 0);
    }
}

}  // namespace
}  // namespace fd::test
