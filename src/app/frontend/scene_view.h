// What the window shows of the 3D world this frame: the meshes to draw, the lamps, the
// camera they are seen from, the sound sources, and the projection between world and screen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace fd {
class Mesh;
class Material;
class AudioSource;
class ThirdPersonCamera;
}  // namespace fd

namespace fd::frontend {

struct ViewPose {
    Vec3 position;
    Quat rotation;
    float fov = 60;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000;
};

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    const Material* material = nullptr;  // none: plain grey
    Mat4 model;
    ObjectId object;  // the object whose renderer this is
    // A lamp's own shape glows in its colour while its light shines.
    enum class Glow : uint8_t { None, Always, AtNight } glow = Glow::None;
    float flash = 0;  // a brief glow over it, 0..1 (Highlight on it or above it)
    bool casts_shadow = true;
    float opacity = 1;  // times the material's alpha
};

// A point light where it stands this frame.
struct LightDraw {
    Vec3 position;
    Color color;
    float range = 0, intensity = 0;
    bool night_only = false;
};

// A room's walls where they stand this frame (see Room): the box of their outer faces
// and the box inside them. Only rooms square to the world axes are gathered.
struct RoomDraw {
    Bounds outer, inner;
    bool open_top = false;
};

// An opening of a room where it stands this frame.
struct OpeningDraw {
    Bounds box;
    uint32_t room = 0;  // into SceneSnapshot::rooms
};

struct SceneSnapshot {
    std::vector<MeshDraw> meshes;
    std::vector<LightDraw> lights;  // enabled lights on active objects
    std::vector<RoomDraw> rooms;    // enabled rooms of a size, on active objects
    std::vector<OpeningDraw> openings;
    std::vector<AudioSource*> sources;  // active and enabled
    ViewPose view;
    float view_yaw = 0;                    // degrees about Y of the view, 0 along +Z
    ThirdPersonCamera* look = nullptr;     // the follow camera the mouse turns, when it is the view
};

// Reads the active and persistent scenes. The view comes from, in this order: the
// car's chase camera while it is active; a Camera (one tagged "MainCamera" first);
// the third-person follow camera; while a car is driven with none of these, a chase
// view behind it; otherwise the world origin looking along +Z. Reuses `out`.
void gather_scene(SceneSnapshot& out);

// A local box through a model matrix (the box around the turned box).
Bounds world_box(const Bounds& local, const Mat4& model);

// Left-handed (Y up, Z forward) view and projection, for OpenGL's clip space.
Mat4 view_matrix(const ViewPose& v);
Mat4 projection_matrix(const ViewPose& v, float aspect);

// Where a world point lands in a window of w x h (pixels, y down); false when it is
// behind the camera.
bool project_point(const ViewPose& v, float w, float h, Vec3 p, float& sx, float& sy);

}  // namespace fd::frontend
