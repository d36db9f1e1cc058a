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

// Hides a figure's meshes while the camera is too near to show it whole, and shows
// again only those it hid.
class FigureFade {
public:
    void set(GameObject* figure, bool hidden);
    bool hidden() const { return !hidden_.empty(); }

private:
    std::vector<ComponentId> hidden_;
    GameObjectRef figure_;
};

}  // namespace fd
