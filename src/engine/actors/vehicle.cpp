// The family car: pedal and steering keys through a small kinematic car model.
#include "engine/actors/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/character.h"
#include "engine/core/input.h"
#include "engine/core/engine_state.h"

namespace fd {
namespace {

std::vector<Ref<VehicleController>>& live_cars() { return Engine::held<std::vector<Ref<VehicleController>>>(Layer::Actors); }

constexpr float kKmhToMs = 1.0f / 3.6f;

}  // namespace

void VehicleController::awake() { body_ = ensure_body(*this, {0, 0.75f, 0}, {1.8f, 1.5f, 4.2f}); }

void VehicleController::on_enable() {
    ComponentId me = id();
    std::erase_if(live_cars(), [&](const Ref<VehicleController>& r) { return r.id() == me || !r; });
    live_cars().push_back(Ref<VehicleController>(this));
}

void VehicleController::on_disable() {
    ComponentId me = id();
    std::erase_if(live_cars(), [&](const Ref<VehicleController>& r) { return r.id() == me || !r; });
}

VehicleController* VehicleController::active() {
    auto& v = live_cars();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (VehicleController* c = it->get(); c && c->is_active_and_enabled()) return c;
    return nullptr;
}

void VehicleController::stop_car() {
    speed = 0;
    current_gear = 0;
}

void VehicleController::update() {
    float dt = Time::delta_time();
    if (dt <= 0) return;
    // The pedals are the driver's: while a family member walks, the car only rolls out.
    bool driven = ThirdPersonInput::controlled() == nullptr;
    bool throttle = driven && Input::key(Key::Up), brake = driven && Input::key(Key::Down);
    float steer = driven ? (Input::key(Key::Right) ? 1.0f : 0.0f) - (Input::key(Key::Left) ? 1.0f : 0.0f) : 0.0f;
    steering = steer;
    float accel = std::max(0.0f, acceleration) * dt, stop = std::max(0.0f, brake_deceleration) * dt;
    float coast = std::max(0.0f, drag) * dt;
    float v = speed;
    // The pedal against the motion brakes first; once stopped it drives the other way.
    if (throttle && !brake) v = v < 0 ? std::min(0.0f, v + stop) : std::min(max_speed, v + accel);
    else if (brake && !throttle) v = v > 0 ? std::max(0.0f, v - stop) : std::max(-max_reverse_speed, v - accel);
    else v = v > 0 ? std::max(0.0f, v - coast) : std::min(0.0f, v + coast);

    GameObject& obj = game_object();
    Collider* body = body_.get();
    // A standing car does not turn; grip grows with speed; reversing turns the other way.
    float grip = full_grip_speed > 0 ? std::min(1.0f, std::fabs(v) / full_grip_speed) : 1.0f;
    float turn = steer * steer_rate * grip * (v < 0 ? -1.0f : 1.0f) * dt;
    if (turn != 0) try_turn(obj, body, Quat::axis_angle({0, 1, 0}, turn) * transform().rotation());

    Vec3 step = transform().forward() * (v * kKmhToMs * dt);
    if (v != 0 && !try_move(obj, body, step)) v = 0;  // ran into something solid
    speed = v;
    int gears = std::max(1, gear_count);
    if (v < -0.5f) current_gear = -1;
    else if (max_speed <= 0) current_gear = 0;
    else current_gear = std::clamp(static_cast<int32_t>(v / (max_speed / gears)), 0, gears - 1);
}

void VehicleController::bind(Bind<VehicleController>& b) {
    b.field("speed", &VehicleController::speed)
        .field("currentGear", &VehicleController::current_gear)
        .field("steering", &VehicleController::steering)
        .field("maxSpeed", &VehicleController::max_speed)
        .field("maxReverseSpeed", &VehicleController::max_reverse_speed)
        .field("acceleration", &VehicleController::acceleration)
        .field("brakeDeceleration", &VehicleController::brake_deceleration)
        .field("drag", &VehicleController::drag)
        .field("steerRate", &VehicleController::steer_rate)
        .field("fullGripSpeed", &VehicleController::full_grip_speed)
        .field("gearCount", &VehicleController::gear_count)
        .op("stop_car", &VehicleController::stop_car);
}
FD_REGISTER(VehicleController);

}  // namespace fd
