// The car's wheels: rolling with the speed, the front pair steering with the input.
#include "engine/actors/car_wheels.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace fd {

// Turns the wheel objects by the car's speed and the steered objects by its steering input.
// start() records each part's placed rotation, and update() rebuilds the pose from that record
// every time, so rounding does not build up in the parts.
void CarWheels::start() {
    car_ = get_component<VehicleController>();
    if (!car_) Log::engine(LogLevel::Error, "CarWheels on " + game_object().path() + " needs a VehicleController beside it");
    // The rest rotations are kept so the spin and the steer turn the parts as placed.
    for (const GameObjectRef& w : wheels)
        if (GameObject* o = w.get()) wheel_rest_.push_back({o->id(), o->transform().local_rotation});
    for (const GameObjectRef& s : steered)
        if (GameObject* o = s.get()) steer_rest_.push_back({o->id(), o->transform().local_rotation});
}

void CarWheels::update() {
    VehicleController* car = car_.get();
    float dt = Time::delta_time();
    // With no time passing, the wheels hold their pose.
    if (!car || dt <= 0) return;
    if (radius > 0) {
        // Converts km/h to metres rolled: 36 km/h is 10 m/s, or 0.2 m in 0.02 s. With radius 0.4
        // that is 0.5 rad, about 28.6 degrees.
        float metres = car->speed / 3.6f * dt;
        spin_ = std::fmod(spin_ + metres / radius * kRadToDeg, 360.0f);
        // fmod keeps the sign, so reversing gives negative angles: -10 becomes 350.
        if (spin_ < 0) spin_ += 360;
    }
    float target = std::clamp(car->steering, -1.0f, 1.0f) * max_steer_angle;
    float swing = std::max(0.0f, steer_speed) * dt;
    // Moves towards the target by at most `swing`: from 0 to 30 with swing 2 gives 2.
    steer_ = std::clamp(target, steer_ - swing, steer_ + swing);

    Quat roll = Quat::axis_angle({1, 0, 0}, spin_), turn = Quat::axis_angle({0, 1, 0}, steer_);
    for (const Rest& r : wheel_rest_)
        if (GameObject* o = world().object(r.object)) o->transform().local_rotation = r.rotation * roll;
    // The turn is applied on the left, about the parent's axis, the roll on the right, about the
    // part's own. An object in both lists would keep only the steer, as this loop writes last.
    for (const Rest& r : steer_rest_)
        if (GameObject* o = world().object(r.object)) o->transform().local_rotation = turn * r.rotation;
}

void CarWheels::bind(Bind<CarWheels>& b) {
    b.field("wheels", &CarWheels::wheels)
        .field("steered", &CarWheels::steered)
        .field("radius", &CarWheels::radius)
        .field("maxSteerAngle", &CarWheels::max_steer_angle)
        .field("steerSpeed", &CarWheels::steer_speed);
}
FD_REGISTER(CarWheels);

}  // namespace fd
