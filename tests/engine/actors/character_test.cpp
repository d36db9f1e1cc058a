// Character controller: walking against walls, sprint, camera-relative moves, the
// controlled member, camera states and sensitivities, the action trigger, scene reload.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actors/character.h"
#include "engine/core/input.h"
#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

// Degrees from a to b, the short way round.
float angle_between(float a, float b) {
    // Adding 540 before the fmod and taking 180 after it folds the difference into -180 to 180.
    // From 350 to 10: -340 + 540 = 200, less 180 is 20. fmod keeps the sign of its first argument,
    // so b - a must not fall below -540, or the result comes out beyond 180.
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return std::fabs(d);
}

// The helpers look the object up afresh on each call, since many cases reset the world and load it
// again, which would leave a kept reference dangling. They dereference without checking, so the
// loaded scene must hold the named object with that component.
class CharacterTest : public WorldTest {
protected:
    ThirdPersonCamera& camera() { return *find("Camera")->get_component<ThirdPersonCamera>(); }
    ThirdPersonInput& input(const std::string& who) { return *find(who)->get_component<ThirdPersonInput>(); }
    Vec3 pos(const std::string& who) { return find(who)->transform().position(); }
};

// The wall is 1 m thick about z = 4, so its near face is at 3.5 and its far face at 4.5.
// wall_trigger is pasted into the YAML as it stands and has to be "true" or "false".
std::string walker_scene(const std::string& wall_trigger) {
    return R"(
objects:
  - name: Camera
    components: [{ type: ThirdPersonCamera }]
  - name: Mother
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement, walkSpeed: 2, sprintSpeed: 5 }
  - name: Wall
    transform: { position: [0, 1, 4] }
    components: [{ type: BoxCollider, size: [10, 2, 1], isTrigger: )" +
           wall_trigger + " }]\n";
}

// Three seconds at 2 m/s would carry her to z = 6, well past the far side of the wall, so stopping
// short of 3.25 can only come from the collider.
TEST_F(CharacterTest, SolidWallsStopTheWalkTriggerWallsDoNot) {
    struct Case {
        const char* trigger;
        float min_z, max_z;
    } cases[] = {
        {"false", 3.2f, 3.25f},  // the body's front (0.25 ahead) rests on the wall's face at 3.5
        {"true", 5.9f, 6.1f},    // 3 s at 2 m/s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        world().reset();
        load(walker_scene(c.trigger));
        Input::set_axis(0, 1);
        seconds(3);
        EXPECT_GE(pos("Mother").z, c.min_z);
        EXPECT_LE(pos("Mother").z, c.max_z);
    }
}

TEST_F(CharacterTest, BlockedCharacterSlidesAlongTheWall) {
    load(walker_scene("false"));
    // Her front starts at 3.2 + 0.25 = 3.45, 5 cm short of the wall, so nearly the whole second is
    // spent pressed against it.
    find("Mother")->transform().set_position({0, 0, 3.2f});
    // The two parts make a stick vector of length 1, which is full walking speed. Unblocked, each
    // axis gets 2 * 0.7071 = 1.41 m/s, and the x part has to survive the contact whole.
    Input::set_axis(0.7071f, 0.7071f);
    seconds(1);
    EXPECT_LE(pos("Mother").z, 3.25f);
    EXPECT_NEAR(pos("Mother").x, 2 * 0.7071f, 0.05f);  // the sideways part goes on
}

// The expected directions follow from yaw 0 looking along +Z and yaw 90 along +X. With yaw 90, a
// stick pushed left (-1, 0) therefore walks along +Z, and sprinting makes that 5 m in the second.
TEST_F(CharacterTest, MovesRelativeToTheCameraYawAtWalkOrSprintSpeed) {
    struct Case {
        float yaw, mx, my;
        bool sprint;
        Vec3 dir;
        float speed;
    } cases[] = {
        {0, 0, 1, false, {0, 0, 1}, 2},     {0, 0, 1, true, {0, 0, 1}, 5},
        {90, 0, 1, false, {1, 0, 0}, 2},    {180, 0, 1, false, {0, 0, -1}, 2},
        {0, 1, 0, false, {1, 0, 0}, 2},     {90, -1, 0, true, {0, 0, 1}, 5},
        {0, 1, 1, false, {0.7071f, 0, 0.7071f}, 2},  // a diagonal is no faster
        {0, 0.5f, 0, false, {1, 0, 0}, 1},           // half a stick, half the speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " move " << c.mx << "," << c.my << " sprint "
                                        << c.sprint);
        world().reset();
        // The wall is a trigger here because a sprint along +Z covers 5 m and would otherwise be
        // stopped at 3.5.
        load(walker_scene("true"));
        camera().yaw = c.yaw;
        Input::set_axis(c.mx, c.my);
        Input::set_key(Key::Sprint, c.sprint);
        // After exactly one second the distance in metres equals the speed in m/s, so the same
        // number checks both position and speed().
        seconds(1);
        Vec3 p = pos("Mother");
        EXPECT_NEAR(p.x, c.dir.x * c.speed, 0.05f);
        EXPECT_NEAR(p.z, c.dir.z * c.speed, 0.05f);
        EXPECT_NEAR(find("Mother")->get_component<CharacterMovement>()->speed(), c.speed, 0.01f);
        Vec3 facing = find("Mother")->transform().forward();  // turned to where it walks
        EXPECT_NEAR(facing.x, c.dir.x, 0.01f);
        EXPECT_NEAR(facing.z, c.dir.z, 0.01f);
    }
}

// Without look input the camera swings round behind a forward walk, but not before the
// delay, not while standing, not for a sidestep and not when the character walks back
// towards it.
TEST_F(CharacterTest, TheCameraSettlesBehindTheWalkWhenThePlayerDoesNotLook) {
    struct Case {
        const char* what;
        float mx, my;
        float look_every;  // seconds between look inputs; 0 none
        float yaw_after;   // after three seconds, from 0
        float tolerance;
    } cases[] = {
        {"forwards: already behind", 0, 1, 0, 0, 0.01f},
        {"standing still", 0, 0, 0, 0, 0.01f},
        {"back towards the camera", 0, -1, 0, 0, 0.01f},
        {"sideways: the view stays, so the sidestep walks a straight line", 1, 0, 0, 0, 0.01f},
        {"forwards and to the right: it comes round to the right after the delay", 1, 1, 0, 50, 25},
        {"sideways while looking around", 1, 0, 0.5f, 0, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world().reset();
        load(walker_scene("true"));
        // Set by hand after the load, so that the 50 degree expectation does not hang on the
        // component's default rate.
        camera().settle_rate = 0.8f;
        Input::set_axis(c.mx, c.my);
        for (int f = 0; f < 180; ++f) {
            // At 60 frames a second, 0.5 means a look on every 30th frame. look(0, 0) turns
            // nothing by itself but still counts as the player looking, which must hold off the
            // settling. The test for > 0 has to come first, or the modulo would divide by zero.
            if (c.look_every > 0 && f % int(c.look_every * 60) == 0) camera().look(0, 0);
            frames(1);
        }
        // Comparing by angle lets a yaw just under 360 pass as near 0. The wide tolerance of 25
        // accepts 25 to 75 degrees: it checks that the view came round to the right, not the exact
        // curve.
        EXPECT_NEAR(angle_between(camera().yaw, c.yaw_after), 0, c.tolerance) << camera().yaw;
    }
}

// Both members share one camera, and the daughter starts inactive so that the father has control
// first. Pitch 0 keeps the camera level, so its place is simply the state's height and its
// distance straight behind. The daughter stands at x = 10 to show whom the camera follows.
const char* kFamily = R"(
objects:
  - name: Camera
    components:
      - { type: ThirdPersonCamera, pitch: 0 }
      - { type: CameraState, name: Default, height: 1.6, distance: 3.5, xSensitivity: 3, ySensitivity: 3 }
      - { type: CameraState, name: child, height: 1.0, distance: 2.5, xSensitivity: 1.5, ySensitivity: 1 }
  - name: Father
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement }
  - name: Daughter
    active: false
    transform: { position: [10, 0, 0] }
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement }
)";

TEST_F(CharacterTest, OnlyTheMostRecentlyEnabledMemberIsControlledAndFollowed) {
    load(kFamily);
    frames(1);
    EXPECT_EQ(ThirdPersonInput::controlled(), &input("Father"));
    find("Daughter")->set_active(true);
    // Control and the camera's target change inside set_active itself; no frame runs between the
    // call and these checks.
    EXPECT_EQ(ThirdPersonInput::controlled(), &input("Daughter"));
    EXPECT_EQ(camera().target().get(), find("Daughter"));
    Input::set_axis(0, 1);
    seconds(1);
    // The scene gives no walkSpeed, so this relies on the default of 2 m/s.
    EXPECT_NEAR(pos("Daughter").z, 2, 0.05f);
    EXPECT_EQ(pos("Father").z, 0);  // live, but not the controlled one
    // Control falls back to the member still enabled, and to null once none is left, so callers of
    // controlled() must allow for null.
    find("Daughter")->set_active(false);
    EXPECT_EQ(ThirdPersonInput::controlled(), &input("Father"));
    find("Father")->set_active(false);
    EXPECT_EQ(ThirdPersonInput::controlled(), nullptr);
}

TEST_F(CharacterTest, ChildStateWaitsForItsMemberThenBlendsIn) {
    load(kFamily);
    frames(1);
    // The daughter is inactive, so her input remembers the state and hands it to the camera when
    // she takes control.
    input("Daughter").change_camera_state("child", true);
    EXPECT_EQ(camera().current_state_name(), "Default");  // the father still has the camera
    find("Father")->set_active(false);
    find("Daughter")->set_active(true);
    EXPECT_EQ(camera().current_state_name(), "child");
    EXPECT_EQ(camera().current_state().x_sensitivity, 1.5f);
    EXPECT_EQ(camera().current_state().y_sensitivity, 1.0f);
    // One frame into the blend the height must lie strictly between the old 1.6 and the new 1.0,
    // while the sensitivities above have already switched.
    frames(1);
    EXPECT_LT(camera().height(), 1.6f);
    EXPECT_GT(camera().height(), 1.0f);
    seconds(3);
    EXPECT_FLOAT_EQ(camera().height(), 1.0f);
    EXPECT_FLOAT_EQ(camera().distance(), 2.5f);
    Vec3 cam = find("Camera")->transform().position();  // behind the daughter at (10, 0, 0)
    EXPECT_NEAR(cam.x, 10, 1e-4f);
    EXPECT_NEAR(cam.y, 1.0f, 1e-4f);
    EXPECT_NEAR(cam.z, -2.5f, 1e-4f);
}

TEST_F(CharacterTest, UnblendedStateJumpsAndResetBlendsBackToTheDefault) {
    load(kFamily);
    frames(1);
    // Without blending, height and distance take the new values within the call, before another
    // frame runs.
    input("Father").change_camera_state("child", false);
    EXPECT_EQ(camera().height(), 1.0f);
    EXPECT_EQ(camera().distance(), 2.5f);
    input("Father").reset_camera_state();
    EXPECT_EQ(camera().current_state_name(), "Default");
    EXPECT_EQ(input("Father").camera_state(), "");
    EXPECT_EQ(camera().current_state().x_sensitivity, 3.0f);  // sensitivity switches at once
    frames(1);
    EXPECT_GT(camera().height(), 1.0f);
    EXPECT_LT(camera().height(), 1.6f);
    seconds(3);
    EXPECT_FLOAT_EQ(camera().height(), 1.6f);
}

// Yaw grows by dx times the x sensitivity and pitch falls by dy times the y sensitivity: 10 * 3 =
// 30 and -(2 * 3) = -6. For the limits, a dy of -50 would give 150 and stops at 60, and a dy of 50
// would give -150 and stops at -30.
TEST_F(CharacterTest, LookIsScaledByTheCurrentStateSensitivities) {
    struct Case {
        const char* state;
        float slider;  // < 0: the state's own values
        float dx, dy, yaw, pitch;
    } cases[] = {
        {"Default", -1, 10, 2, 30, -6},
        {"child", -1, 10, 2, 15, -2},
        {"child", 2.5f, 10, 2, 25, -5},  // the level director's slider copy
        {"Default", -1, 0, -50, 0, 60},  // pitch stops at maxPitch
        {"Default", -1, 0, 50, 0, -30},  // and at minPitch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " slider " << c.slider);
        world().reset();
        load(kFamily);
        ASSERT_TRUE(camera().change_state(c.state, false));
        if (c.slider >= 0) {
            // current_state() gives a reference into the camera, so the write takes effect at the
            // next look. Each case loads the scene anew, which keeps the slider value out of the
            // next one.
            camera().current_state().x_sensitivity = c.slider;
            camera().current_state().y_sensitivity = c.slider;
        }
        camera().look(c.dx, c.dy);
        EXPECT_FLOAT_EQ(camera().yaw, c.yaw);
        EXPECT_FLOAT_EQ(camera().pitch, c.pitch);
    }
}

TEST_F(CharacterTest, UnknownStatesAreReportedAndChangeNothing) {
    load(R"(
objects:
  - name: Camera
    components: [{ type: ThirdPersonCamera, defaultState: adult }]
)");
    // No states in the scene: the built-in pair, the child one lower and closer.
    ThirdPersonCamera& cam = camera();
    EXPECT_EQ(cam.current_state_name(), "Default");
    EXPECT_TRUE(logged("Camera (ThirdPersonCamera): no camera state \"adult\"; starting in \"Default\""));
    float h = cam.height();
    // A refused change returns false and leaves the current state in place, besides logging which
    // name was not found.
    EXPECT_FALSE(cam.change_state("toddler", true));
    EXPECT_TRUE(logged("Camera (ThirdPersonCamera): no camera state \"toddler\"; the state stays \"Default\""));
    EXPECT_EQ(cam.current_state_name(), "Default");
    ASSERT_TRUE(cam.change_state("child", false));
    EXPECT_LT(cam.height(), h);
    EXPECT_LT(cam.current_state().distance, 3.5f);
}

// The trigger volume spans z 4 to 6. The action component starts disabled so that a test can let
// the player walk in first and enable it afterwards. Each firing adds one to the Counter's bumps.
const char* kDoor = R"(
objects:
  - name: Counter
    components: [{ type: Probe }]
  - name: Mother
    components: [{ type: ThirdPersonInput }, { type: CharacterMovement }]
  - name: Door
    transform: { position: [0, 0, 5] }
    components:
      - { type: BoxCollider, isTrigger: true, size: [2, 2, 2] }
      - type: GenericActionTrigger
        enabled: false
        onPressAction: [{ target: Counter, call: Probe.bump }]
)";

TEST_F(CharacterTest, ActionTriggerFiresOnlyForAPressInsideWhileEnabled) {
    enum Press { Tap, Hold, None };
    struct Case {
        const char* name;
        float z;
        bool enabled;
        Press press;
        int bumps;
    } cases[] = {
        {"inside, enabled after the player came in", 5, true, Tap, 1},
        {"outside", 0, true, Tap, 0},
        {"just touching the edge", 4.25f, true, Tap, 1},
        {"inside but disabled", 5, false, Tap, 0},
        {"inside, held for many frames", 5, true, Hold, 1},
        {"inside, no press", 5, true, None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(kDoor);
        find("Mother")->transform().set_position({0, 0, c.z});
        // These frames run with the action still disabled, so she is already inside when it is
        // enabled. It must notice a player who is there, not just one who enters later.
        frames(2);
        find("Door")->get_component<GenericActionTrigger>()->set_enabled(c.enabled);
        if (c.press == Tap) Input::tap(Key::Action);
        // The key stays down through all ten frames below, yet one bump is expected: the action
        // answers the moment of pressing, not the key being down.
        if (c.press == Hold) Input::set_key(Key::Action, true);
        frames(10);
        EXPECT_EQ(find("Counter")->get_component<Probe>()->bumps, c.bumps);
    }
}

// She stands in the middle of the volume, the action is enabled and the key is pressed, so the
// missing control is the one thing that can hold the action back.
TEST_F(CharacterTest, ActionTriggerIgnoresMembersNotUnderControl) {
    load(kDoor);
    find("Mother")->transform().set_position({0, 0, 5});
    find("Mother")->get_component<ThirdPersonInput>()->set_enabled(false);  // a cut-scene holds the controls
    find("Door")->get_component<GenericActionTrigger>()->set_enabled(true);
    Input::tap(Key::Action);
    frames(2);
    EXPECT_EQ(find("Counter")->get_component<Probe>()->bumps, 0);
}

TEST_F(CharacterTest, ActionTriggerWithoutATriggerVolumeSaysSo) {
    load(R"(
objects:
  - name: Door
    components: [{ type: GenericActionTrigger }]
)");
    frames(1);
    EXPECT_TRUE(logged("Door (GenericActionTrigger): no trigger collider on this object (a BoxCollider or "
                       "SphereCollider with isTrigger: true); the action is never offered"));
}

class SceneControllerTest : public FixtureAssetsTest {
protected:
    // The position in the table is the build index, so "gameplay" is 1, which the reload test
    // passes to load_now and expects back afterwards.
    void SetUp() override {
        FixtureAssetsTest::SetUp();
        world().scenes().set_build_table({{"menu", "scenes/first.yaml"}, {"gameplay", "scenes/restart.yaml"}});
    }
};

TEST_F(SceneControllerTest, ResetReloadsTheActiveSceneByNameAtTheEndOfTheFrame) {
    std::vector<std::string> errors;
    ASSERT_TRUE(world().scenes().load_now(Assets::root() + "/scenes/restart.yaml", 1, errors));
    frames(3);
    // Lets the probe's count move off 0, so that finding 0 after the reset shows a new object and
    // not the old one.
    GameObjectRef before(find("Level"));
    // reset_scene only asks for the reload; the swap comes at the end of the next frame, so a
    // component may call it without being destroyed in the middle of its own call.
    find("Level")->get_component<SceneController>()->reset_scene();
    EXPECT_TRUE(before);  // still there for the rest of the frame's calls
    frames(1);
    EXPECT_FALSE(before);
    ASSERT_TRUE(find("Level"));
    EXPECT_EQ(world().scenes().active_scene_name(), "gameplay");
    EXPECT_EQ(world().scenes().active_build_index(), 1);
    EXPECT_EQ(find("Level")->get_component<Probe>()->count, 0);  // fresh objects: not yet updated
}

TEST_F(SceneControllerTest, ASceneOutsideTheBuildTableCannotBeReloadedAndStays) {
    load(R"(
objects:
  - name: Level
    components: [{ type: SceneController }]
)");
    // The loaded scene goes by the name "test", which is not in the table. The request fails when
    // the frame ends, and the old objects must survive it: nothing may be torn down before the new
    // scene is known to exist.
    GameObjectRef before(find("Level"));
    before->get_component<SceneController>()->reset_scene();
    frames(1);
    EXPECT_TRUE(before);
    EXPECT_TRUE(logged("cannot load scene \"test\": no scene of that name in the build table"));
}

}  // namespace
}  // namespace fd::test
