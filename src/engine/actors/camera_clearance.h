// Where a follow camera may stand: out from the pivot along its sweep, clear of walls,
// furniture and people; too close behind the head, over the shoulder instead.
#pragma once

#include <vector>

#include "engine/core/engine.h"

namespace fd {

struct CameraRoom {
    float side = 0;   // metres to the right of the pivot (negative: the left shoulder)
    float reach = 0;  // metres back from there
};

struct CameraClearance {
    float radius = 0.25f;     // the sphere swept for the camera: wider than its near plane's corners
    float shoulder = 0.55f;   // how far aside the shoulder view stands
    float close = 0.9f;       // nearer than this behind the head, the figure would fill the view
};

// The room for a camera behind `pivot` along `back`, at most `distance` away, with
// `right` its right: straight back when there is `close` room, else the shoulder with
// the more room. `self` (the followed figure) is not in the way.
CameraRoom find_camera_room(const CameraClearance& c, Vec3 pivot, Vec3 back, Vec3 right, float distance,
                            const GameObject* self);

// How far a sphere of `radius` gets from `from` along `dir` before it meets a solid
// (walls, furniture, people, the car) not on `self`, up to `length`.
float free_run(Vec3 from, Vec3 dir, float length, float radius, const GameObject* self);

// The share of a view (vertical field `fov_deg`, width / height `aspect`) a head of
// `radius` covers at `distance` from the camera, seen straight on.
float head_share_of_view(float distance, float radius, float fov_deg, float aspect);

// Fades a figure's meshes while the camera is too near to show it whole (its head would
// fill the view), and gives back only those it faded. No allocation once it has its list.
class FigureFade {
public:
    // Full at `full` metres from the head and beyond, gone at `gone` and nearer.
    static float opacity_at(float distance, float gone, float full);
    void set(GameObject* figure, float opacity);
    float opacity() const { return opacity_; }
    bool hidden() const { return opacity_ <= 0; }

private:
    std::vector<ComponentId> faded_;
    GameObjectRef figure_;
    float opacity_ = 1;
};

}  // namespace fd
