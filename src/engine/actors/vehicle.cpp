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
constexpr float kSkin = 0.01f;       // gap kept to what the car touches
constexpr float kClearance = 0.08f;  // the underside clears the road; a kerb is higher
constexpr int kSlides = 3;

struct CarBox {
    Vec3 offset;  // centre from the car's origin, world axes
    Vec3 half;
    Quat rotation;
};

CarBox car_box(const Transform& t, const Collider* body) {
    CarBox b{{0, 0.75f + kClearance * 0.5f, 0}, {0.9f, 0.75f - kClearance * 0.5f, 2.1f}, t.rotation()};
    if (auto* box = dynamic_cast<const BoxCollider*>(body)) {
        const Transform& bt = box->transform();  // the body may sit on a child
        Vec3 k = bt.lossy_scale();
        Vec3 size{std::fabs(box->size.x * k.x), std::fabs(box->size.y * k.y), std::fabs(box->size.z * k.z)};
        float lift = std::min(kClearance, size.y * 0.25f);
        b.half = {size.x * 0.5f, (size.y - lift) * 0.5f, size.z * 0.5f};
        b.rotation = bt.rotation();
        b.offset = bt.local_to_world().transform_point(box->center) - t.position() + b.rotation * Vec3{0, lift * 0.5f, 0};
    } else {
        b.offset = t.rotation() * b.offset;
    }
    return b;
}

// Moves the car by `delta`, sliding along what it meets; returns the share of its speed
// it keeps (1 when it met nothing, 0 head-on) and in `along` the way the first thing met
// turned it.
float drive(GameObject& obj, const Collider* body, Vec3 delta, Vec3& along) {
    Transform& t = obj.transform();
    CarBox box = car_box(t, body);
    Vec3 p = t.position();
    const Vec3 dir = delta.normalized();
    float keep = 1;
    for (int i = 0; i < kSlides && delta.length() > 1e-5f; ++i) {
        // Swept a skin further than it goes, so resting against a wall still counts as meeting it.
        float len = delta.length();
        Vec3 d = delta * (1 / len);
        SweepHit hit;
        Vec3 c = p + box.offset;
        if (!Physics::sweep_box(c, c + d * (len + kSkin), box.rotation, box.half, &obj, hit)) {
            p = p + delta;
            break;
        }
        float travel = std::max(0.0f, hit.fraction * (len + kSkin) - kSkin);
        p = p + d * travel;
        Vec3 n = Vec3{hit.normal.x, 0, hit.normal.z}.normalized();
        if (n.length() < 0.5f) break;  // met a flat face head-on (a roof's edge): no way on
        float into = dot(dir, n);
        keep *= std::sqrt(std::max(0.0f, 1 - into * into));
        Vec3 rest = d * (len - travel);
        delta = rest - n * dot(rest, n);
        if (i == 0) along = (dir - n * into).normalized();
        if (dot(delta, dir) <= 0) break;
    }
    t.set_position(p);
    return keep;
}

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
    if (v != 0) {
        Vec3 along{};
        float keep = drive(obj, body, step, along);
        if (keep < 1) {
            v *= keep;
            if (std::fabs(v) < 0.5f) v = 0;  // what is left of a head-on stop
            // A glancing blow turns the car along what it hit, so it scrapes on instead of
            // pressing into it frame after frame.
            if (v != 0 && along.length() > 0.5f)
                try_turn(obj, body, Quat::look_rotation(v > 0 ? along : along * -1.0f));
        }
    }
    speed = v;
    int gears = std::max(1, gear_count);
    if (v < -0.5f) current_gear = -1;
    else if (max_speed <= 0) current_gear = 0;
    else current_gear = std::clamp(static_cast<int32_t>(v / (max_speed / gears)), 0, gears - 1);
}

bool VehicleController::place_beside_driver_door(GameObject& walker) const {
    const Transform& car = transform();
    CarBox box = car_box(car, body_.get());
    Collider* wb = body_collider(walker);
    WalkerCapsule cap = walker_capsule(wb);
    Vec3 fwd = Vec3{car.forward().x, 0, car.forward().z}.normalized();
    if (fwd.length() < 0.5f) fwd = {0, 0, 1};
    Vec3 left{-fwd.z, 0, fwd.x};  // the car's left, seen from the driver's seat
    float side = box.half.x + cap.radius + 0.15f, end = box.half.z + cap.radius + 0.3f;
    const Vec3 spots[] = {left * side + fwd * 0.4f, left * -side + fwd * 0.4f, fwd * -end, fwd * end,
                          left * (side + 1.0f) + fwd * 0.4f, left * -(side + 1.0f) + fwd * 0.4f};
    Vec3 base = car.position();
    Vec3 feet_to_centre = cap.offset;
    for (const Vec3& s : spots) {
        Vec3 at = base + s;
        // Floors, kerbs and anything lower than a step are not in the way.
        Vec3 c = at + feet_to_centre;
        Bounds b{{c.x - cap.radius, at.y + 0.3f, c.z - cap.radius},
                 {c.x + cap.radius, c.y + cap.height * 0.5f, c.z + cap.radius}};
        if (Physics::blocked(b, &walker)) continue;
        walker.transform().set_position(at);
        walker.transform().set_rotation(Quat::look_rotation(fwd));
        return true;
    }
    return false;
}

bool VehicleController::move_clear() {
    // Kerbs and a step under the body stay within the tolerance; another car does not.
    constexpr float kTolerance = 0.1f, kStep = 1.0f, kFarthest = 15.0f;
    Transform& t = transform();
    const CarBox box = car_box(t, body_.get());
    auto free_at = [&](Vec3 at) {
        return !Physics::penetrates_box(at + box.offset, box.rotation, box.half, &game_object(), kTolerance);
    };
    const Vec3 base = t.position();
    if (free_at(base)) return true;
    Vec3 fwd = Vec3{t.forward().x, 0, t.forward().z}.normalized();
    if (fwd.length() < 0.5f) fwd = {0, 0, 1};
    const Vec3 left{-fwd.z, 0, fwd.x};
    const Vec3 ways[] = {fwd * -1.0f, fwd, left, left * -1.0f};
    for (float d = kStep; d <= kFarthest; d += kStep)
        for (const Vec3& way : ways)
            if (Vec3 at = base + way * d; free_at(at)) {
                t.set_position(at);
                stop_car();
                return true;
            }
    return false;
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
