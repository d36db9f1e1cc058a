// The family car's controller: pedals and steering from the keys, a small kinematic
// car model, speed and gear readings.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace fd {

// Up is the throttle, Down the brake (and reverse once stopped), Left and Right steer;
// the keys act while the car's object is active. The car moves along its own forward
// axis; its body box is swept through the collision world, so it stops at what it
// drives into head-on and slides along what it grazes, losing the speed that went into
// the obstacle. Adds a Rigidbody and a body BoxCollider when the object has none, so
// the car touches triggers.
class VehicleController : public Component {
public:
    // Readings, in km/h and gear number; the level director may zero them.
    float speed = 0;          // signed: negative while reversing
    int32_t current_gear = 0;  // 0 at rest and in first gear, -1 reversing
    float steering = 0;        // the driver's steering in the last frame: -1 full left, 1 full right

    float max_speed = 120;         // km/h forwards
    float max_reverse_speed = 20;  // km/h
    float acceleration = 12;       // km/h per second with the throttle down
    float brake_deceleration = 40; // km/h per second with the brake down
    float drag = 6;                // km/h per second while coasting
    float steer_rate = 60;         // degrees per second at full lock and full grip
    float full_grip_speed = 20;    // km/h from which steering is at full rate
    int32_t gear_count = 5;        // forward gears, spread evenly over max_speed

    void awake() override;
    void update() override;

    // Zeroes the speed and the gear: the car stands still from now on.
    void stop_car();
    // Puts `walker` on the ground beside the driver's door (the left side), facing the
    // way the car faces, clear of the car and of anything else solid; the far side, the
    // back and the front are tried in turn when that spot is taken. False, with the
    // walker left where it was, when none is free.
    bool place_beside_driver_door(GameObject& walker) const;
    // A car put down where something solid stands (another car) moves to the nearest free
    // spot along its own axes, behind it first, then ahead, then aside, and stands still.
    // False, with the car left where it was, when none is free within a few car lengths.
    bool move_clear();
    // The most recently enabled car that is still active and enabled; nullptr when none.
    static VehicleController* active();

    void on_enable() override;
    void on_disable() override;
    static void bind(Bind<VehicleController>& b);

private:
    Ref<Collider> body_;
};

}  // namespace fd
