// The follow camera in tight places: never inside a wall, a wardrobe or a person, over a
// shoulder where straight back is too close, the figure fading where even that is.
#include <gtest/gtest.h>

#include "engine/actors/camera_clearance.h"
#include "engine/actors/character.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// The mother at the origin looking along +Z: her camera would stand 3.5 m behind her
// head, at (0, 1.6, -3.5); `extra` is what stands round her.
std::string scene(const std::string& extra) {
    return R"(
objects:
  - name: Camera
    components: [{ type: ThirdPersonCamera, pitch: 0 }]
  - name: Floor
    transform: { position: [0, -0.5, 0] }
    components: [{ type: BoxCollider, size: [40, 1, 40] }]
  - name: Mother
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement }
    children:
      - name: Body
        transform: { position: [0, 0.9, 0] }
        components:
          - { type: MeshFilter, primitive: box, size: [0.4, 1.7, 0.3] }
          - { type: MeshRenderer }
)" + extra;
}

// A solid box standing on the floor: centre x and z, size x and z, 2.2 m tall.
std::string box(const char* name, float x, float z, float sx, float sz) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "  - name: %s\n    transform: { position: [%g, 1.1, %g] }\n"
                  "    components: [{ type: BoxCollider, size: [%g, 2.2, %g] }]\n",
                  name, x, z, sx, sz);
    return buf;
}

class CameraRoomTest : public WorldTest {};

TEST_F(CameraRoomTest, TheCameraStaysOutOfWallsFurnitureAndPeople) {
    const std::string person =
        "  - name: Father\n    transform: { position: [0, 0, -1.6] }\n    components:\n"
        "      - { type: Rigidbody }\n      - { type: CapsuleCollider, center: [0, 0.9, 0], radius: 0.3, height: 1.8 }\n";
    struct Case {
        const char* what;
        std::string extra;
        float x_min, x_max;  // where the camera ends up across
        float z_min, z_max;  // and behind her
        float opacity_min, opacity_max;  // how much of her shows
    } cases[] = {
        {"open floor: straight back", "", -0.01f, 0.01f, -3.51f, -3.49f, 1, 1},
        {"a wall 1.5 m behind: in front of it", box("Wall", 0, -1.6f, 20, 0.2f), -0.01f, 0.01f, -1.26f, -1.1f,
         0.9f, 1},
        {"a wardrobe right behind, open on her right: over the right shoulder",
         box("Wardrobe", -0.5f, -0.8f, 1.4f, 0.6f), 0.5f, 0.56f, -3.51f, -3.49f, 1, 1},
        {"a wardrobe right behind, open on her left: over the left shoulder",
         box("Wardrobe", 0.5f, -0.8f, 1.4f, 0.6f), -0.56f, -0.5f, -3.51f, -3.49f, 1, 1},
        {"a person behind: in front of him, she fades a little", person, -0.01f, 0.01f, -1.06f, -0.9f, 0.5f, 0.95f},
        {"a wall a metre behind, no shoulder wider: in front of it, she half fades",
         box("Wall", 0, -1.2f, 20, 0.2f), -0.01f, 0.01f, -0.9f, -0.8f, 0.3f, 0.7f},
        {"a wall right behind her back: no room anywhere, she is gone", box("Wall", 0, -0.45f, 20, 0.2f),
         -0.56f, 0.56f, -0.2f, 0.01f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world().reset();
        load(scene(c.extra));
        frames(60);  // a second to settle: the shoulder view eases in
        const ThirdPersonCamera& cam = *find("Camera")->get_component<ThirdPersonCamera>();
        const Vec3 at = find("Camera")->transform().position();
        EXPECT_GE(at.x, c.x_min);
        EXPECT_LE(at.x, c.x_max);
        EXPECT_GE(at.z, c.z_min);
        EXPECT_LE(at.z, c.z_max);
        // Inside nothing, with nothing between it and her head (by way of the shoulder
        // it looks over: the view is along +Z, so the shoulder is beside the head in x).
        EXPECT_FALSE(Physics::penetrates_box(at, Quat::identity(), {0.12f, 0.12f, 0.12f}, find("Mother"), 0.001f));
        const Vec3 shoulder{at.x, cam.pivot().y, cam.pivot().z};
        SweepHit hit;
        EXPECT_FALSE(Physics::sweep_sphere(cam.pivot(), shoulder, 0.1f, find("Mother"), hit));
        EXPECT_FALSE(Physics::sweep_sphere(shoulder, at, 0.1f, find("Mother"), hit));
        const float opacity = find("Mother/Body")->get_component<MeshRenderer>()->opacity;
        EXPECT_GE(opacity, c.opacity_min);
        EXPECT_LE(opacity, c.opacity_max);
        EXPECT_EQ(cam.figure_opacity(), opacity);
        EXPECT_EQ(cam.figure_hidden(), c.opacity_max == 0);
        if (c.opacity_min > 0) EXPECT_GT((at - cam.pivot()).length(), 0.5f);
        // Her head never fills the view: as much of it as shows covers a small share.
        EXPECT_LE(head_share_of_view((at - cam.pivot()).length(), 0.12f, 60, 16.0f / 9.0f) * opacity, 0.025f);
    }
}

// Faded only while the camera is that close: she shows whole again once there is room,
// and nothing on her is switched off meanwhile.
TEST_F(CameraRoomTest, TheFadedFigureShowsAgainWhenThereIsRoom) {
    load(scene(box("Wall", 0, -0.45f, 20, 0.2f)));
    frames(2);
    const MeshRenderer& body = *find("Mother/Body")->get_component<MeshRenderer>();
    ASSERT_EQ(body.opacity, 0);
    EXPECT_TRUE(body.enabled());
    find("Wall")->set_active(false);
    // Easing back out, she comes back by degrees, not at one step.
    float last = 0;
    bool between = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        EXPECT_GE(body.opacity, last - 1e-4f);
        between = between || (body.opacity > 0.1f && body.opacity < 0.9f);
        last = body.opacity;
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(body.opacity, 1);
    EXPECT_LT(find("Camera")->transform().position().z, -3.0f);
}

// Placed anew (a level's start, a teleport), the view stands behind her, looking where
// she faces, whichever way the camera looked before.
TEST_F(CameraRoomTest, PlacedAnewTheCameraStandsBehindHer) {
    struct Case {
        float facing, yaw_before;
    } cases[] = {{0, 180}, {90, 0}, {-90, 45}, {180, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        world().reset();
        load(scene(""));
        frames(2);
        auto& cam = *find("Camera")->get_component<ThirdPersonCamera>();
        cam.yaw = c.yaw_before;
        find("Mother")->transform().set_rotation(Quat::euler({0, c.facing, 0}));
        cam.look_behind();
        const Vec3 ahead = find("Mother")->transform().forward();
        const Vec3 view = find("Camera")->transform().forward();
        EXPECT_GT(ahead.x * view.x + ahead.z * view.z, 0.98f) << "looks where she faces";
        const Vec3 from = find("Camera")->transform().position() - find("Mother")->transform().position();
        EXPECT_LT(ahead.x * from.x + ahead.z * from.z, -3.0f) << "from behind her";
    }
}

}  // namespace
}  // namespace fd::test
