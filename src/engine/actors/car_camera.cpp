// Car chase camera: the pose behind the car and its eased follow.
#include "engine/actors/car_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/vehicle.h"

namespace fd {

CameraPose CarCamera::chase_pose(const Transform& car, float distance, float height, float look_height) {
    // Only the car's heading counts: the view stays level when the car pitches or rolls.
    Vec3 fwd = car.forward();
    fwd.y = 0;
    fwd = fwd.length() > 1e-4f ? fwd.normalized() : Vec3{0, 0, 1};
    Vec3 base = car.position();
    CameraPose p;
    p.position = base - fwd * distance + Vec3{0, height, 0};
    Vec3 look = base + Vec3{0, look_height, 0};
    p.rotation = Quat::look_rotation(look - p.position);
    return p;
}

void CarCamera::update() {
    VehicleController* car = VehicleController::active();
    if (!car) return;
    CameraPose want = chase_pose(car->transform(), distance, height, look_height);
    // A building between the car and the camera: the camera comes in front of it.
    Vec3 look = car->transform().position() + Vec3{0, look_height, 0};
    SweepHit hit;
    if (collision_radius > 0 &&
        Physics::sweep_sphere(look, want.position, collision_radius, &car->game_object(), hit, Physics::Statics))
        want.position = look + (want.position - look) * hit.fraction;
    float k = 1.0f;
    if (snapped_) k = 1.0f - std::exp(-std::max(0.0f, follow_speed) * Time::unscaled_delta_time());
    snapped_ = true;
    Transform& t = transform();
    Vec3 pos = t.position();
    t.set_position(pos + (want.position - pos) * k);
    t.set_rotation(Quat::slerp(t.rotation(), want.rotation, k));
}

void CarCamera::bind(Bind<CarCamera>& b) {
    b.field("distance", &CarCamera::distance)
        .field("height", &CarCamera::height)
        .field("lookHeight", &CarCamera::look_height)
        .field("followSpeed", &CarCamera::follow_speed)
        .field("collisionRadius", &CarCamera::collision_radius);
}
FD_REGISTER(CarCamera);

}  // namespace fd
