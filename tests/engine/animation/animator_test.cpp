// Animation set assets (shipped and broken ones) and the animator's controller switch.
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/fixture.h"

namespace fd::test {
namespace {

TEST(AnimationSetTest, BrokenFilesNameTheProblem) {
    struct Case {
        const char* yaml;
        const char* error;
    };
    const Case cases[] = {
        {"[idle]", "an animation set is a mapping"},
        {"clips: [idle]", "needs a \"name\""},
        {"name: walk", "animation set \"walk\" has no clips"},
        {"name: walk\nclips: [idle, [run]]", ":2:15: expected a clip name"},
        {"name: walk\nclips: idle", ":2:8: expected a list of clip names"},
        {"name: walk\nclips: [idle]\nspeed: 2", ":3:1: unknown key \"speed\""},
        {"name: [walk", ":1:"},
    };
    const std::string file = (std::filesystem::temp_directory_path() / "fd_animation_set_test.yaml").string();
    for (const Case& c : cases) {
        std::ofstream(file) << c.yaml;
        std::string error;
        EXPECT_EQ(AnimationSet::load(file, error), nullptr) << c.yaml;
        EXPECT_EQ(error.rfind(file, 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.yaml << "\n  gave: " << error;
    }
    std::filesystem::remove(file);
}

class AnimatorTest : public WorldTest {};

TEST_F(AnimatorTest, SwitchingTheSetStartsItsFirstClipAgain) {
    load(R"(
objects:
  - name: Mother
    components: [{ type: Animator, controller: animations/family_walk.yaml }]
)");
    auto* a = find("Mother")->get_component<Animator>();
    EXPECT_EQ(a->current_clip(), "idle");
    seconds(1);
    EXPECT_NEAR(a->state_time(), 1, 0.02);

    std::string error;
    auto carry = Assets::load<AnimationSet>("animations/family_carry.yaml", error);
    ASSERT_TRUE(carry) << error;
    a->set_controller(carry);
    EXPECT_EQ(a->current_clip(), "carry_idle");
    EXPECT_NEAR(a->state_time(), 0, 1e-6);

    a->set_controller(nullptr);
    EXPECT_EQ(a->current_clip(), "");
    for (const char* path : {"animations/family_walk.yaml", "animations/fader.yaml", "animations/button_pulse.yaml"})
        EXPECT_TRUE(Assets::load<AnimationSet>(path, error)) << error;
}

}  // namespace
}  // namespace fd::test
