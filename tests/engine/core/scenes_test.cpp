// Scene changes: direct loads at the end of the frame, held asynchronous loads, survivors.
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

class ScenesTest : public FixtureAssetsTest {
protected:
    void SetUp() override {
        FixtureAssetsTest::SetUp();
        world().scenes().set_build_table(
            {{"first", "scenes/first.yaml"}, {"second", "scenes/second.yaml"}, {"broken", "scenes/broken.yaml"}});
        std::vector<std::string> errors;
        ASSERT_TRUE(world().scenes().load_now(Assets::root() + "/scenes/first.yaml", 0, errors));
        frames(1);
        journal().clear();
    }
};

TEST_F(ScenesTest, DirectLoadReplacesTheSceneAtTheEndOfTheFrame) {
    world().scenes().load("second");
    EXPECT_TRUE(find("First"));  // still here during the frame
    frames(1);
    EXPECT_FALSE(find("First"));
    EXPECT_TRUE(find("Second"));
    EXPECT_EQ(world().scenes().active_scene_name(), "second");
    EXPECT_EQ(world().scenes().active_build_index(), 1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"first disable", "first destroy", "keeper disable",
                                                   "keeper destroy", "second awake", "second enable"}));
}

TEST_F(ScenesTest, SurvivorsKeepTheirStateAcrossLoads) {
    GameObject* keeper = find("Keeper");
    world().dont_destroy_on_load(keeper);
    GameObjectRef kept(keeper);
    world().scenes().load(1);
    frames(2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scene(), Scenes::kPersistent);
    EXPECT_TRUE(world().scenes().is_loaded(kept->scene()));
    EXPECT_EQ(kept->get_component<Probe>()->count, 3);  // kept counting through the load
}

TEST_F(ScenesTest, AsyncLoadHoldsAtExactlyNinetyPercentUntilAllowed) {
    auto op = world().scenes().load_async(1);
    op->allow_scene_activation = false;
    EXPECT_EQ(op->progress(), 0.0f);  // nothing happens in the frame of the request
    frames(1);
    EXPECT_EQ(op->progress(), 0.9f);
    frames(30);
    EXPECT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->is_done());
    EXPECT_TRUE(find("First"));
    op->allow_scene_activation = true;
    frames(1);
    EXPECT_TRUE(op->is_done());
    EXPECT_TRUE(find("Second"));
}

TEST_F(ScenesTest, ABrokenSceneIsNotLoadedAndTheCurrentOneStays) {
    world().scenes().load("broken");
    frames(1);
    EXPECT_TRUE(find("First"));
    EXPECT_TRUE(logged("scene not loaded; the current scene stays:"));
    bool named = false;
    for (auto& l : log_lines()) named |= l.ends_with("scenes/broken.yaml:3:26: unknown component type \"NoSuchType\"");
    EXPECT_TRUE(named) << ::testing::PrintToString(log_lines());
    auto op = world().scenes().load_async(2);
    frames(2);
    EXPECT_TRUE(op->is_done());
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(find("First"));
}

TEST_F(ScenesTest, UnknownScenesAreRefusedWithALine) {
    world().scenes().load(7);
    world().scenes().load("nowhere");
    frames(1);
    EXPECT_TRUE(find("First"));
    EXPECT_TRUE(logged("cannot load scene 7: the build table has 3 scenes"));
    EXPECT_TRUE(logged("cannot load scene \"nowhere\": no scene of that name in the build table"));
}

TEST_F(ScenesTest, ReloadOfTheActiveSceneStartsItAfresh) {
    Ref<Probe> old(find("First")->get_component<Probe>());
    world().scenes().reload_active();
    frames(1);
    EXPECT_FALSE(old);
    ASSERT_TRUE(find("First"));
    EXPECT_EQ(find("First")->get_component<Probe>()->count, 0);
}

}  // namespace
}  // namespace fd::test
