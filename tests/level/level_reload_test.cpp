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

TEST_F(LevelReloadTest, AReloadResumesAtTheStepThatIsOnAndACheckpointAtTheNext) {
    struct Case {
        const char* name;
        std::function<void(gameMan&)> restart;
        int on;
    } cases[] = {
        {"reload", [](gameMan& g) { g.restartAtCurrentStep(); }, 2},
        {"checkpoint", [](gameMan& g) { g._restartCurrentScene(0); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        start_level(4);  // no start cut-scene: step 0 is on
        gm()._activateNextTrigger();
        gm()._activateNextTrigger();
        ASSERT_EQ(gm().currTrigger, 3);  // step 2 is on
        c.restart(gm());
        frames(2);
        EXPECT_TRUE(active(step(c.on)));
        EXPECT_FALSE(active(step(c.on - 1)));
        EXPECT_EQ(gm().currTrigger, c.on + 1);
        EXPECT_TRUE(find(step(c.on - 1))->get_component<TaskStep>()->done());  // passed: restored
        EXPECT_FALSE(find(step(c.on))->get_component<TaskStep>()->done());
        EXPECT_EQ(PlayerPrefs::GetInt(keys::triggerFromStart), 0);
    }
}

}  // namespace
}  // namespace fd::test
