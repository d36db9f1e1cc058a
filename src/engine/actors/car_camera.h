// The car's chase camera: behind and above the car being driven, following its turns.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace fd {

class VehicleController;

struct CameraPose {
    Vec3 position;
    Quat rotation;
};

// Places its object behind the active car (VehicleController::active()), looking at a
// point above the car's roof, and in front of any wall between that point and itself.
// The follow is eased so that sharp turns swing the view round smoothly; the first frame
// of a drive snaps into place.
class CarCamera : public Component {
public:
    float distance = 6.5f;   // metres behind the car
    float height = 2.6f;     // metres above the car's origin
    float look_height = 1.2f;  // the point looked at, above the car's origin
    float follow_speed = 5;  // per second: how fast the view catches up with the car
    float collision_radius = 0.2f;  // kept this far from walls between the car and the camera

    void on_enable() override { snapped_ = false; }
    void update() override;

    // Where a camera with these settings sits for a car at `car` (no easing).
    static CameraPose chase_pose(const Transform& car, float distance, float height, float look_height);

    static void bind(Bind<CarCamera>& b);

private:
    bool snapped_ = false;
};

}  // namespace fd
