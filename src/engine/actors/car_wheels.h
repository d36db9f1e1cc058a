// The car's wheels: they roll with the car's speed and the front pair steers.
#pragma once

#include <vector>

#include "engine/actors/vehicle.h"
#include "engine/core/engine.h"

namespace fd {

// Sits beside a VehicleController and turns the wheel objects it names: every wheel
// spins about its own X axis as far as it would roll at the car's speed, the steered
// ones (the front pivots) turn about Y towards the driver's steering.
class CarWheels : public Component {
public:
    std::vector<GameObjectRef> wheels;   // the spinning parts
    std::vector<GameObjectRef> steered;  // the pivots that steer
    float radius = 0.325f;               // metres: 0.65 m tyres
    float max_steer_angle = 30;          // degrees at full lock
    float steer_speed = 150;             // degrees per second the wheels swing at

    void start() override;
    void update() override;

    float spin_angle() const { return spin_; }    // degrees, in [0, 360)
    float steer_angle() const { return steer_; }  // degrees, positive to the right

    static void bind(Bind<CarWheels>& b);

private:
    struct Rest {
        ObjectId object;
        Quat rotation;
    };
    std::vector<Rest> wheel_rest_, steer_rest_;
    Ref<VehicleController> car_;
    float spin_ = 0, steer_ = 0;
};

}  // namespace fd
