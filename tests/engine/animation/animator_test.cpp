// Animation set assets (shipped and broken ones), the animator's controller switch, and
// clips driving a rig's joints by pose and by pace.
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
        {"name: w\nclips:\n  - { speed: 2 }", ":3:5: a clip needs a \"name\""},
        {"name: w\nclips: [idle, idle]", ":2:15: a second clip named \"idle\""},
        {"name: w\nclips:\n  - { name: a, length: 0 }", "a clip's length is a number of seconds above 0"},
        {"name: w\nclips:\n  - { name: a, speed: -1 }", "speed is metres per second, 0 or more"},
        {"name: w\nclips:\n  - { name: a, pace: 1 }", ":3:16: unknown key \"pace\" in a clip"},
        {"name: w\nclips:\n  - { name: a, joints: { Leg: { turn: [1, 2, 3] } } }", "unknown key \"turn\" in a joint"},
        {"name: w\nclips:\n  - { name: a, joints: { Leg: { rotation: [1, 2] } } }", "expected [x, y, z]"},
        {"name: w\nclips:\n  - { name: a, joints: { Leg: { rotation: [1, x, 3] } } }", "expected a number"},
        {"name: w\nclips:\n  - { name: a, length: 1, joints: { Leg: { rotation: { 2: [0, 0, 0] } } } }",
         "key time 2 is outside the clip"},
        {"name: w\nclips:\n  - { name: a, joints: { Leg: { position: { 0.5: [0, 0, 0], 0.2: [0, 1, 0] } } } }",
         "key times must rise"},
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

// A figure with the rig of tests/fixtures/animations/rig.yaml, standing at the origin.
const char* kRig = R"(
objects:
  - name: Figure
    components: [{ type: Animator, controller: animations/rig.yaml }]
    children:
      - name: Hips
        transform: { position: [0, 0.9, 0] }
        children:
          - name: Leg
)";

class RigTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Assets::set_root(std::string(FD_TEST_DIR) + "/fixtures");
        load(kRig);
    }
    void TearDown() override {
        Assets::set_root(FD_DEFAULT_ASSET_DIR);
        WorldTest::TearDown();
    }
    Animator& animator() { return *find("Figure")->get_component<Animator>(); }
    Quat leg() { return find("Figure/Hips/Leg")->transform().local_rotation; }
    // Moves the figure along X at `speed` m/s for `s` seconds, a frame at a time.
    void walk(float speed, double s) {
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < int(s / dt + 0.5); ++i) {
            find("Figure")->transform().local_position.x += speed * dt;
            world().step(dt);
        }
    }
};

TEST_F(RigTest, APoseDrivesTheJointsOverTime) {
    struct Case {
        const char* pose;
        double at;     // seconds after the pose was named
        Vec3 leg;      // its rotation then, degrees
        float hips_y;  // the hips' height
    } cases[] = {
        {"sit", 0.25, {-90, 0, 0}, 0.5f},     // blended in by then
        {"sit", 2, {-90, 0, 0}, 0.5f},        // one key holds all along
        {"walk", 0.25, {0, 0, 0}, 0.9f},      // halfway between -30 and 30
        {"walk", 0.5, {30, 0, 0}, 0.9f},
        {"walk", 1.25, {0, 0, 0}, 0.9f},      // it loops
        {"run", 0.25, {60, 0, 0}, 0.9f},      // a named moving clip plays at its own pace
        {"carry", 0.5, {0, 20, 0}, 0.9f},
        {"", 1, {0, 0, 0}, 0.9f},             // no pose, standing still: the first clip, all at rest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pose) + " at " + std::to_string(c.at));
        world().reset();
        load(kRig);
        frames(1);
        animator().set_pose(c.pose);
        seconds(c.at);
        EXPECT_LT(angle_between(leg(), Quat::euler(c.leg)), 1.0f);
        EXPECT_NEAR(find("Figure/Hips")->transform().local_position.y, c.hips_y, 1e-4);
        EXPECT_EQ(animator().current_clip(), *c.pose ? c.pose : "stand");
    }
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

TEST_F(RigTest, LeavingAPoseBlendsBackToRest) {
    frames(1);
    animator().set_pose("sit");
    seconds(0.3);
    animator().clear_pose();
    frames(6);  // a tenth of a second: halfway back
    EXPECT_NEAR(find("Figure/Hips")->transform().local_position.y, 0.7, 0.02);
    seconds(0.2);
    EXPECT_LT(angle_between(leg(), Quat::identity()), 0.01f);
    EXPECT_NEAR(find("Figure/Hips")->transform().local_position.y, 0.9, 1e-4);

    animator().set_pose("dance");
    EXPECT_TRUE(logged("Animator on Figure: \"rig\" has no pose \"dance\"; the figure follows its pace"));
    EXPECT_EQ(animator().current_clip(), "stand");
}

TEST_F(RigTest, ThePaceChoosesTheClipAndItsRate) {
    struct Case {
        float speed;
        const char* clip;
        float rate;
    } cases[] = {
        {0, "stand", 1},   {0.1f, "stand", 1},  // shuffling on the spot is standing
        {1, "walk", 0.5f}, {2, "walk", 1},  {3, "walk", 1.5f},
        {4, "run", 0.8f},  {5, "run", 1},   {7, "run", 1.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        walk(c.speed, 1);
        EXPECT_NEAR(animator().pace(), c.speed, 0.01f);
        EXPECT_EQ(animator().current_clip(), c.clip);
        EXPECT_NEAR(animator().rate(), c.rate, 0.01f);
    }
    // A pace that hovers at a threshold keeps the clip it has, either way.
    struct Hover {
        float speed;
        const char* clip;
    } hovering[] = {{0, "stand"}, {0.2f, "stand"}, {0.3f, "walk"}, {0.1f, "walk"}, {0.02f, "stand"},
                    {3.45f, "walk"}, {3.52f, "walk"}, {3.7f, "run"},   {3.48f, "run"}, {3.3f, "walk"}};
    for (const Hover& h : hovering) {
        SCOPED_TRACE(h.speed);
        walk(h.speed, 1);
        EXPECT_EQ(animator().current_clip(), h.clip);
    }
    // Half a walking cycle at half the pace takes twice as long.
    walk(0, 1);
    walk(1, 0.5);
    Quat quarter = leg();
    walk(1, 0.5);
    EXPECT_LT(angle_between(leg(), Quat::euler({30, 0, 0})), 12.0f) << "a stride at half rate reaches its far end";
    EXPECT_GT(angle_between(quarter, Quat::euler({30, 0, 0})), 20.0f);
    // A jump across the map is a teleport, not a sprint.
    find("Figure")->transform().local_position.x += 300;
    frames(1);
    EXPECT_LT(animator().pace(), 1.5f);
    // A named pose holds whatever the pace.
    animator().set_pose("sit");
    walk(5, 0.5);
    EXPECT_EQ(animator().current_clip(), "sit");
    EXPECT_EQ(animator().rate(), 1);
}

}  // namespace
}  // namespace fd::test
