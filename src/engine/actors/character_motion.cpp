// Walking as a swept capsule: collide and slide, steps up and down, falling; body colliders and turning bodies.
#include <algorithm>
#include <cmath>

#include "engine/actors/character.h"
#include "engine/core/input.h"
#include "engine/core/log.h"

namespace fd {
namespace {

constexpr float kSkin = 0.01f;      // gap kept to what the capsule touches, so the next sweep starts free
constexpr float kGravity = 9.81f;   // m/s²
constexpr float kFloorSearch = 50;  // metres below: with no floor in this reach the walker keeps its height
constexpr int kSlides = 4;

float yaw_of(const Transform& t) {
    Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * kRadToDeg;
}

bool has_rigidbody(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (o->get_component<Rigidbody>()) return true;
    return false;
}

Vec3 flat(Vec3 v) { return Vec3{v.x, 0, v.z}.normalized(); }

struct Walker {
    const GameObject* self;
    WalkerCapsule cap;
    bool sweep(Vec3 feet, Vec3 delta, SweepHit& hit) const {
        Vec3 c = feet + cap.offset;
        return Physics::sweep_capsule(c, c + delta, cap.radius, cap.height, self, hit);
    }
    // Sideways out of what it has sunk into (a door shut on it, a pose placed too close).
    Vec3 push_out(Vec3 feet) const {
        Vec3 out = Physics::push_out_capsule(feet + cap.offset, cap.radius, cap.height, self, kSkin * 0.5f);
        out.y = 0;
        return out;
    }
    // Up and down a little thinner, so the walls it rests against do not hold it in the air.
    bool sweep_vertical(Vec3 feet, float dy, SweepHit& hit) const {
        Vec3 c = feet + cap.offset;
        float r = std::max(0.01f, cap.radius - 2 * kSkin);
        return Physics::sweep_capsule(c, c + Vec3{0, dy, 0}, r, cap.height, self, hit);  // same ends
    }
};

// Moves the capsule's feet from `p` by the horizontal `delta`, sliding along walls;
// returns where it stops. Walls are met as upright planes, so sliding never climbs.
Vec3 slide(const Walker& w, Vec3 p, Vec3 delta) {
    const Vec3 wanted = delta;
    Vec3 first{};
    bool pushed = false;
    for (int i = 0; i < kSlides; ++i) {
        float len = delta.length();
        if (len < 1e-5f) break;
        // Swept a skin further than it goes, so resting against a wall still counts as meeting it.
        Vec3 d = delta * (1 / len);
        SweepHit hit;
        if (!w.sweep(p, d * (len + kSkin), hit)) return p + delta;
        // Met at once: it is inside something, which a sweep cannot see past. Out first.
        if (hit.fraction <= 0 && !pushed) {
            pushed = true;
            Vec3 out = w.push_out(p);
            if (out.length() > 1e-4f) {
                p = p + out + out.normalized() * kSkin;
                continue;
            }
        }
        float travel = std::max(0.0f, hit.fraction * (len + kSkin) - kSkin);
        p = p + d * travel;
        Vec3 n = flat(hit.normal);
        if (n.length() < 0.5f) break;  // a flat face met head-on (a low ceiling's edge): no way on
        Vec3 rest = d * (len - travel);
        rest = rest - n * dot(rest, n);
        // Sliding along the second wall back into the first: the two upright walls make a
        // corner with no way on.
        if (i > 0 && dot(rest, first) < -1e-6f) break;
        first = n;
        if (dot(rest, wanted) <= 0) break;  // never back the way it came
        delta = rest;
    }
    return p;
}

}  // namespace

Collider* body_collider(GameObject& obj) {
    for (const auto& c : obj.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->is_trigger) return col;
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id))
            if (Collider* col = body_collider(*child)) return col;
    return nullptr;
}

Collider* ensure_body(Component& owner, Vec3 center, Vec3 size) {
    GameObject& obj = owner.game_object();
    if (!has_rigidbody(obj)) obj.add_component<Rigidbody>();
    if (Collider* c = body_collider(obj)) return c;
    auto* box = obj.add_component<BoxCollider>();
    box->center = center;
    box->size = size;
    return box;
}

WalkerCapsule walker_capsule(const Collider* body) {
    WalkerCapsule w;
    if (!body) return w;
    Vec3 origin = body->transform().position();
    if (auto* c = dynamic_cast<const CapsuleCollider*>(body)) {
        Vec3 a, b;
        float r;
        c->world_segment(a, b, r);
        w.offset = (a + b) * 0.5f - origin;
        w.radius = r;
        w.height = (b - a).length() + 2 * r;
    } else if (auto* box = dynamic_cast<const BoxCollider*>(body)) {
        const Transform& t = box->transform();
        Vec3 k = t.lossy_scale();
        Vec3 size{std::fabs(box->size.x * k.x), std::fabs(box->size.y * k.y), std::fabs(box->size.z * k.z)};
        w.offset = t.local_to_world().transform_point(box->center) - origin;
        w.radius = std::min(size.x, size.z) * 0.5f;
        w.height = std::max(size.y, 2 * w.radius);
    }
    return w;
}

void try_turn(GameObject& obj, const Collider* body, Quat rot) {
    Transform& t = obj.transform();
    auto* box = dynamic_cast<const BoxCollider*>(body);
    if (!box) {
        t.set_rotation(rot);
        return;
    }
    // The body box, which may sit on a child, swings about the object's origin.
    const Transform& bt = box->transform();
    Vec3 k = bt.lossy_scale();
    Vec3 half = scale(box->size, k) * 0.5f;
    Vec3 origin = t.position(), centre = bt.local_to_world().transform_point(box->center);
    Quat box_rot = bt.rotation(), turn = rot * t.rotation().inverse();
    auto sinks = [&](Quat q) { return Physics::penetrates_box(origin + q * (centre - origin), q * box_rot, half, &obj, 0.02f); };
    if (sinks(turn) && !sinks(Quat::identity())) return;
    t.set_rotation(rot);
}

// ---- CharacterMovement --------------------------------------------------------------------

void CharacterMovement::awake() {
    GameObject& obj = game_object();
    if (!has_rigidbody(obj)) obj.add_component<Rigidbody>();
    if (Collider* c = body_collider(obj)) {
        body_ = c;
        return;
    }
    auto* cap = obj.add_component<CapsuleCollider>();
    cap->center = {0, 0.9f, 0};
    cap->radius = 0.25f;
    cap->height = 1.8f;
    body_ = cap;
}

void CharacterMovement::on_enable() {
    // Placed anew (out of the car, a forced pose): whatever fall was under way is over.
    airborne_ = false;
    fall_speed_ = 0;
}

void CharacterMovement::start() {
    input_ = get_component<ThirdPersonInput>();
    if (!input_)
        Log::engine(LogLevel::Error, game_object().path() +
                                         " (CharacterMovement): no ThirdPersonInput on this object; it will not move");
}

void CharacterMovement::update() {
    speed_ = 0;
    ThirdPersonInput* in = input_.get();
    float dt = Time::delta_time();
    if (!in || ThirdPersonInput::controlled() != in || dt <= 0) return;
    float mx = std::clamp(Input::move_x(), -1.0f, 1.0f), my = std::clamp(Input::move_y(), -1.0f, 1.0f);
    float amount = std::min(1.0f, std::sqrt(mx * mx + my * my));
    if (amount < 1e-3f && !airborne_) return;

    Transform& t = transform();
    Vec3 step{};
    if (amount >= 1e-3f) {
        ThirdPersonCamera* cam = in->camera.get();
        float view = (cam ? cam->yaw : 0) * kDegToRad;
        Vec3 fwd{std::sin(view), 0, std::cos(view)}, right{std::cos(view), 0, -std::sin(view)};
        Vec3 dir = (right * mx + fwd * my).normalized();
        float v = (Input::key(Key::Sprint) ? sprint_speed : walk_speed) * amount;
        float yaw = yaw_of(t);
        float d = angle_delta(yaw, std::atan2(dir.x, dir.z) * kRadToDeg);
        float turn = std::max(0.0f, turn_speed) * dt;
        // An upright capsule turns freely.
        t.set_rotation(Quat::euler({0, yaw + std::clamp(d, -turn, turn), 0}));
        step = dir * (v * dt);
    }

    Walker w{&game_object(), walker_capsule(body_.get())};
    const Vec3 start = t.position();
    const float climb = std::max(0.0f, step_height);
    Vec3 p = start;
    // Up by a step first, so a ledge lower than that passes under the capsule.
    float raise = 0;
    SweepHit hit;
    if (!airborne_ && climb > 0)
        raise = w.sweep_vertical(p, climb, hit) ? std::max(0.0f, climb * hit.fraction - kSkin) : climb;
    p.y += raise;
    p = slide(w, p, step);
    // Then down onto the floor: as far as it was raised and a step more, or the fall.
    if (airborne_) fall_speed_ += kGravity * dt;
    float drop = raise + (airborne_ ? fall_speed_ * dt : climb);
    if (w.sweep_vertical(p, -drop, hit)) {
        p.y -= std::max(0.0f, drop * hit.fraction - kSkin);
        airborne_ = false;
        fall_speed_ = 0;
    } else if (!w.sweep_vertical(p, -kFloorSearch, hit)) {
        p.y = start.y;  // nothing to stand on anywhere below
        airborne_ = false;
        fall_speed_ = 0;
    } else {
        p.y -= drop;
        if (!airborne_) fall_speed_ = 0;
        airborne_ = true;
    }
    t.set_position(p);
    Vec3 moved = p - start;
    speed_ = std::sqrt(moved.x * moved.x + moved.z * moved.z) / dt;
}

void CharacterMovement::bind(Bind<CharacterMovement>& b) {
    b.field("walkSpeed", &CharacterMovement::walk_speed)
        .field("sprintSpeed", &CharacterMovement::sprint_speed)
        .field("turnSpeed", &CharacterMovement::turn_speed)
        .field("stepHeight", &CharacterMovement::step_height);
}
FD_REGISTER(CharacterMovement);

}  // namespace fd
