// Walking, driving and the follow camera against real colliders: walls, corners, doors, steps and ledges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/actors/car_camera.h"
#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/animation/tween.h"
#include "engine/core/input.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// A floor whose top is y = 0, the walker at the origin looking along +Z, and the pieces of
// one case. The walker's capsule has radius 0.25.
std::string walk_scene(const std::string& pieces) {
    return R"(
objects:
  - name: Camera
    components: [{ type: ThirdPersonCamera, pitch: 0 }]
  - name: Floor
    transform: { position: [0, -0.5, 0] }
    components: [{ type: BoxCollider, size: [100, 1, 100] }]
  - name: Mother
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement, walkSpeed: 2, sprintSpeed: 5 }
)" + pieces;
}

// A wall across the way at z = 4 (its near face at 3.9), with a 1 m doorway at x = 0.
// The door leaf hangs from a hinge at the doorway's left post and fills the gap when shut.
const char* kDoorway = R"(
  - name: WallLeft
    transform: { position: [-5.5, 1.25, 4] }
    components: [{ type: BoxCollider, size: [10, 2.5, 0.2] }]
  - name: WallRight
    transform: { position: [5.5, 1.25, 4] }
    components: [{ type: BoxCollider, size: [10, 2.5, 0.2] }]
  - name: Hinge
    transform: { position: [-0.5, 0, 4] }
    children:
      - name: Leaf
        transform: { position: [0.5, 1.05, 0] }
        components: [{ type: BoxCollider, size: [1, 2.1, 0.05] }]
)";

// One solid box of a scene, as a line of its objects list.
std::string box(const char* name, Vec3 at, Vec3 size) {
    auto v = [](Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    return std::string("  - { name: ") + name + ", transform: { position: " + v(at) +
           " }, components: [{ type: BoxCollider, size: " + v(size) + " }] }\n";
}

// The same as a triangle mesh: a box primitive's twelve triangles.
std::string mesh_box(const char* name, Vec3 at, Vec3 size) {
    std::string line = box(name, at, size);
    line.replace(line.find("{ type: BoxCollider, size:"), std::string("{ type: BoxCollider, size:").size(),
                 "{ type: MeshFilter, primitive: box, size:");
    return line.replace(line.rfind("}] }"), 4, "}, { type: MeshCollider }] }");
}

const std::string kWall = box("Wall", {0, 1.25f, 4}, {60, 2.5f, 0.2f});
const std::string kCorner = kWall + box("Side", {2, 1.25f, 0}, {0.2f, 2.5f, 60});

// A step or ledge from z = 2 on, `height` high.
std::string ledge(float height) { return box("Ledge", {0, height / 2, 22}, {60, height, 40}); }

class CollisionTest : public WorldTest {
protected:
    Vec3 pos(const std::string& who) { return find(who)->transform().position(); }
};

TEST_F(CollisionTest, WalkerMeetsWallsDoorsStepsAndLedgesAtEverySpeedAndStep) {
    enum Door { Shut, Swung, Removed, NoDoor };
    struct Case {
        const char* name;
        std::string pieces;
        Door door;
        float mx, my;
        Vec3 min, max;  // where the walker ends up after 4 s
    };
    const Case cases[] = {
        {"into a wall", kWall, NoDoor, 0, 1, {-0.01f, -0.02f, 3.3f}, {0.01f, 0.02f, 3.65f}},
        {"along a wall: slides", kWall, NoDoor, 0.7071f, 0.7071f, {2.5f, -0.02f, 3.3f}, {30, 0.02f, 3.65f}},
        {"into a corner", kCorner, NoDoor, 0.7071f, 0.7071f, {1.3f, -0.02f, 3.3f}, {1.65f, 0.02f, 3.65f}},
        {"into a shut door", kDoorway, Shut, 0, 1, {-0.01f, -0.02f, 3.3f}, {0.01f, 0.02f, 3.9f}},
        {"through a door swung open", kDoorway, Swung, 0, 1, {-0.01f, -0.02f, 6}, {0.01f, 0.02f, 30}},
        {"through a door taken away", kDoorway, Removed, 0, 1, {-0.01f, -0.02f, 6}, {0.01f, 0.02f, 30}},
        {"up a 0.15 m kerb", ledge(0.15f), NoDoor, 0, 1, {-0.01f, 0.13f, 6}, {0.01f, 0.17f, 30}},
        {"up a 0.17 m step", ledge(0.17f), NoDoor, 0, 1, {-0.01f, 0.15f, 6}, {0.01f, 0.19f, 30}},
        {"up to a 0.3 m ledge", ledge(0.3f), NoDoor, 0, 1, {-0.01f, 0.28f, 6}, {0.01f, 0.32f, 30}},
        {"not up a 0.5 m ledge", ledge(0.5f), NoDoor, 0, 1, {-0.01f, -0.02f, 1.5f}, {0.01f, 0.02f, 1.76f}},
        {"up a merged-mesh step and into a mesh wall",
         mesh_box("Step", {0, 0.085f, 4}, {60, 0.17f, 4}) + mesh_box("Wall", {0, 1.25f, 6}, {60, 2.5f, 0.2f}), NoDoor,
         0, 1, {-0.01f, 0.15f, 5.4f}, {0.01f, 0.19f, 5.65f}},
    };
    for (const Case& c : cases)
        for (float dt : {1.0f / 60, 0.1f})
            for (bool sprint : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << ", dt " << dt << (sprint ? ", sprinting" : ", walking"));
                world().reset();
                load(walk_scene(c.pieces));
                if (c.door == Swung) Tweens::rotate_to(find("Hinge"), {0, -90, 0}, 0.5f);
                if (c.door == Removed) find("Hinge/Leaf")->get_component<BoxCollider>()->set_enabled(false);
                frames(1, dt);
                Input::set_axis(c.mx, c.my);
                Input::set_key(Key::Sprint, sprint);
                seconds(4, dt);
                Vec3 p = pos("Mother");
                EXPECT_GE(p.x, c.min.x);
                EXPECT_LE(p.x, c.max.x);
                EXPECT_GE(p.y, c.min.y);
                EXPECT_LE(p.y, c.max.y);
                EXPECT_GE(p.z, c.min.z);
                EXPECT_LE(p.z, c.max.z);
            }
}

TEST_F(CollisionTest, AWalkerADoorShutOnIsPushedOutOnItsOwnSide) {
    struct Case {
        const char* name;
        float z;  // where the walker stands when the door shuts; its leaf spans z 3.975 to 4.025
        float mx, my;
        float min_z, max_z;
    } cases[] = {
        {"mostly this side, walking along the door and the wall", 3.85f, 1, 0, 3.6f, 3.65f},
        {"mostly this side, walking on through", 3.85f, 0, 1, 3.7f, 3.75f},
        {"mostly the far side, walking back", 4.15f, 0, -1, 4.25f, 4.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(walk_scene(kDoorway));
        find("Mother")->transform().set_position({0, 0, c.z});
        frames(1);
        Input::set_axis(c.mx, c.my);
        seconds(2);
        Vec3 p = pos("Mother");
        EXPECT_GE(p.z, c.min_z);
        EXPECT_LE(p.z, c.max_z);
    }
}

TEST_F(CollisionTest, WalkerFollowsTheFloorDownAndFallsOffAnEdge) {
    struct Case {
        const char* name;
        float below;      // the lower floor's top
        float min_y, max_y;
    } cases[] = {
        {"a step down is followed at once", -0.17f, -0.19f, -0.15f},
        {"off a 2 m edge it falls to the floor", -2, -2.02f, -1.98f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(walk_scene(R"(
  - name: Lower
    transform: { position: [0, )" + std::to_string(c.below - 0.5f) + R"(, 60] }
    components: [{ type: BoxCollider, size: [60, 1, 19.5] }]
)"));
        find("Mother")->transform().set_position({0, 0, 49});  // the upper floor ends at z = 50
        Input::set_axis(0, 1);
        seconds(2);
        Vec3 p = pos("Mother");
        EXPECT_GT(p.z, 51);
        EXPECT_GE(p.y, c.min_y);
        EXPECT_LE(p.y, c.max_y);
        EXPECT_TRUE(find("Mother")->get_component<CharacterMovement>()->grounded());
    }
}

TEST_F(CollisionTest, CamerasBehindAWallComeInFrontOfIt) {
    // The walker's camera would sit 3.5 m behind her head, the car's 6.5 m behind the car.
    const std::string walker = walk_scene("");
    const std::string car = R"(
objects:
  - name: Car
    components: [{ type: VehicleController }]
  - name: Camera
    components: [{ type: CarCamera }]
)";
    struct Case {
        const char* name;
        const std::string& scene;
        const char* wall_z;
        float cam_z_min, cam_z_max;
    } cases[] = {
        {"walker, wall between", walker, "-1.5", -1.4f, -1.1f},  // its face at -1.4, the camera's radius 0.2 off it
        {"walker, wall beyond the camera", walker, "-5", -3.51f, -3.49f},
        {"car, wall between", car, "-3", -2.9f, -2.4f},
        {"car, wall beyond the camera", car, "-9", -6.51f, -6.49f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(c.scene + R"(
  - name: Wall
    transform: { position: [0, 3, )" + c.wall_z + R"(] }
    components: [{ type: BoxCollider, size: [10, 6, 0.2] }]
)");
        frames(2);
        float z = find("Camera")->transform().position().z;
        EXPECT_GE(z, c.cam_z_min);
        EXPECT_LE(z, c.cam_z_max);
    }
    // With the wall gone the walker's camera eases back out rather than jumping.
    world().reset();
    load(walker + box("Wall", {0, 3, -1.5f}, {10, 6, 0.2f}));
    frames(2);
    find("Wall")->set_active(false);
    frames(1);
    float z = find("Camera")->transform().position().z;
    EXPECT_LT(z, -1.25f);  // it stood at -1.2, in front of the wall
    EXPECT_GT(z, -2.0f);
    seconds(3);
    EXPECT_NEAR(find("Camera")->transform().position().z, -3.5f, 0.01f);
}

const char* kCarScene = R"(
objects:
  - name: Road
    transform: { position: [0, -0.5, 0] }
    components: [{ type: BoxCollider, size: [80, 1, 80] }]
  - name: Car
    tag: playerCar
    components: [{ type: VehicleController, acceleration: 40, maxSpeed: 50 }]
)";

TEST_F(CollisionTest, CarStopsAtABuildingAndSlidesAlongWhatItGrazes) {
    struct Case {
        const char* name;
        std::string pieces;
        float yaw;
        bool stopped;
        float max_z;  // the car's origin never gets past this
    } cases[] = {
        {"head-on into a building", box("Building", {0, 3, 15}, {20, 6, 10}), 0, true, 10 - 2.1f},
        {"into a kerb", box("Kerb", {0, 0.075f, 15}, {20, 0.15f, 0.3f}), 0, true, 14.85f - 2.1f},
        {"at a slant along a wall", box("Wall", {0, 1, 15}, {80, 2, 0.2f}), 60, false, 14.9f - 0.9f},
    };
    for (const Case& c : cases)
        for (float dt : {1.0f / 60, 0.1f}) {
            SCOPED_TRACE(testing::Message() << c.name << ", dt " << dt);
            world().reset();
            load(std::string(kCarScene) + c.pieces);
            find("Car")->transform().set_rotation(Quat::euler({0, c.yaw, 0}));
            Input::set_key(Key::Up, true);
            seconds(6, dt);
            auto* car = find("Car")->get_component<VehicleController>();
            Vec3 p = find("Car")->transform().position();
            EXPECT_LE(p.z, c.max_z + 0.01f);
            EXPECT_GT(p.z, c.max_z - (c.stopped ? 0.05f : 1.5f));
            if (c.stopped) EXPECT_LT(car->speed, 1);
            else EXPECT_GT(p.x, 15);  // kept going along the wall
        }
}

TEST_F(CollisionTest, CarDoesNotSteerIntoAWallAlongsideButDrivesOn) {
    load(std::string(kCarScene) + box("Wall", {-1.05f, 1, 0}, {0.2f, 2, 100}));  // its face 5 cm off the car's left
    auto* car = find("Car")->get_component<VehicleController>();
    frames(1);
    car->speed = 20;
    Input::set_key(Key::Left, true);  // the nose would swing into the wall
    seconds(1);
    Vec3 f = find("Car")->transform().forward();
    float yaw = std::atan2(f.x, f.z) * kRadToDeg;
    EXPECT_GT(yaw, -3);
    EXPECT_LT(yaw, 0.5f);
    EXPECT_GT(find("Car")->transform().position().z, 3);
    EXPECT_GT(find("Car")->transform().position().x, -0.2f);
}

TEST_F(CollisionTest, GettingOutPutsTheWalkerBesideTheDriversDoorClearOfTheCar) {
    struct Case {
        const char* name;
        const char* pieces;
        float side;  // x of the walker: negative is the driver's (left) side
    } cases[] = {
        {"open road: the driver's side", "", -1},
        {"a wall along the driver's side: the other side", R"(
  - name: Wall
    transform: { position: [-1.6, 1, 0] }
    components: [{ type: BoxCollider, size: [0.2, 2, 10] }]
)",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(std::string(kCarScene) + c.pieces + R"(
  - name: Mother
    transform: { position: [30, 0, 30] }
    components: [{ type: Rigidbody }, { type: CapsuleCollider, center: [0, 0.9, 0], radius: 0.25, height: 1.8 }]
)");
        frames(1);
        GameObject& mother = *find("Mother");
        ASSERT_TRUE(find("Car")->get_component<VehicleController>()->place_beside_driver_door(mother));
        Vec3 p = pos("Mother");
        EXPECT_GT(p.x * c.side, 0.9f + 0.25f);  // clear of the car's side
        EXPECT_LT(p.x * c.side, 2);             // and beside it
        EXPECT_NEAR(p.y, 0, 1e-4f);
        EXPECT_GT(p.z, -2.1f);
        EXPECT_LT(p.z, 2.1f);
        Bounds b = mother.get_component<Collider>()->world_bounds();
        b.min.y += 0.3f;  // standing on the road is not being in the way
        EXPECT_FALSE(Physics::blocked(b, &mother)) << "in the way";
    }
}

}  // namespace
}  // namespace fd::test
