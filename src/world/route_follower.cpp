// Following a loop of points: the next point in its lane, a heading that turns towards it.
#include "world/route_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/character.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

using namespace fd;

namespace {
constexpr float kArrive = 1.5f;     // metres short of the next point: on to the one after
constexpr float kLookAhead = 5.0f;  // metres along the lane it aims ahead
constexpr float kBrake = 6.0f;      // m/s² it slows at for what is ahead
constexpr float kPickUp = 2.5f;     // m/s² it gathers speed again at
constexpr float kGap = 0.3f;        // metres it never closes below, whatever its pace
constexpr float kPatience = 1.5f;   // seconds held up before it backs off
constexpr float kBackOff = 60.0f;   // metres it backs off at most, until its way is clear again
constexpr float kBackSpeed = 2.5f;  // m/s backing
}

namespace {
Vec3 right_of(Vec3 from, Vec3 to) {
    Vec3 d{to.x - from.x, 0, to.z - from.z};
    float len = std::hypot(d.x, d.z);
    return len > 1e-3f ? Vec3{d.z / len, 0, -d.x / len} : Vec3{};
}
}  // namespace

// The point, moved to the right of both ways through it by the same distance (a mitred
// corner), so the lane keeps its width round the bend.
Vec3 RouteFollower::lane_point(size_t i) const {
    const size_t n = points.size();
    Vec3 here = points[i]->transform().position();
    Vec3 in = right_of(points[(i + n - 1) % n]->transform().position(), here);
    Vec3 out = right_of(here, points[(i + 1) % n]->transform().position());
    Vec3 mid = in + out;
    float len = std::hypot(mid.x, mid.z);
    Vec3 side = len > 1e-3f ? mid * (1 / len) : in;
    float along = side.x * in.x + side.z * in.z;
    return here + side * (side_offset / std::max(0.3f, along)) + Vec3{0, height, 0};
}

void RouteFollower::start() {
    for (const GameObjectRef& p : points)
        if (!p.get()) {
            Log::engine(LogLevel::Error, "RouteFollower on " + game_object().path() +
                                             ": a point of its loop names nothing; it stands still");
            return;
        }
    if (points.size() < 2) {
        Log::engine(LogLevel::Error, "RouteFollower on " + game_object().path() +
                                         ": a loop needs at least two points; it stands still");
        return;
    }
    const size_t first = static_cast<size_t>(std::max(0, start_point)) % points.size();
    transform().set_position(lane_point(first));
    prev_ = first;
    next_ = (first + 1) % points.size();
    Vec3 to = lane_point(next_) - transform().position();
    if (std::hypot(to.x, to.z) > 1e-3f) transform().set_rotation(Quat::look_rotation({to.x, 0, to.z}));
    pace_ = speed;
    ready_ = true;
}

// How far along `way` its body box runs free, up to `look` metres; only bodies count (the
// road and the kerbs are static). Going forwards, a car heading the other way is passed.
float RouteFollower::clear_along(Vec3 way, float look, bool* oncoming) const {
    auto* box = dynamic_cast<const BoxCollider*>(body_collider(game_object()));
    if (!box || look <= 0) return look;
    const Transform& bt = box->transform();
    Vec3 k = bt.lossy_scale();
    Vec3 half{std::fabs(box->size.x * k.x) * 0.5f, std::fabs(box->size.y * k.y) * 0.5f,
              std::fabs(box->size.z * k.z) * 0.5f};
    Vec3 from = bt.local_to_world().transform_point(box->center), fwd = Vec3{way.x, 0, way.z}.normalized();
    SweepHit hit;
    if (!Physics::sweep_box(from, from + fwd * look, bt.rotation(), half, &game_object(), hit, Physics::Bodies))
        return look;
    if (hit.collider) {
        const GameObject* top = &hit.collider->game_object();
        for (const GameObject* o = top; o; o = o->parent()) {
            if (auto* other = o->get_component<RouteFollower>())
                if (oncoming && dot(other->transform().forward(), fwd) < 0) return look;
            top = o;
        }
        if (oncoming) *oncoming = dot(top->transform().forward(), fwd) < -0.3f;
    }
    return hit.fraction * look;
}

// It aims a few metres ahead of its place on the lane from the last point to the next, so
// it comes back to the lane after a wide corner instead of cutting across.
void RouteFollower::update() {
    const float dt = Time::delta_time();
    if (!ready_ || dt <= 0) return;
    Vec3 pos = transform().position();
    Vec3 a = lane_point(prev_), b = lane_point(next_);
    Vec3 seg{b.x - a.x, b.y - a.y, b.z - a.z};
    float len = std::hypot(seg.x, seg.z);
    float on = len > 1e-3f ? std::clamp(((pos.x - a.x) * seg.x + (pos.z - a.z) * seg.z) / len, 0.0f, len) : len;
    if (len - on < kArrive) {
        prev_ = next_;
        next_ = (next_ + 1) % points.size();
        return;
    }
    float ahead = std::min(len, on + kLookAhead);
    Vec3 aim = a + seg * (ahead / len);
    Vec3 to{aim.x - pos.x, aim.y - pos.y, aim.z - pos.z};

    // Heading turns towards the aim at most turnRate; the object moves along its heading,
    // so corners become curves.
    Vec3 fwd = transform().forward();
    float have = std::atan2(fwd.x, fwd.z), want = std::atan2(to.x, to.z);
    float diff = std::remainder(want - have, 6.2831853f);
    float step = turn_rate * 3.14159265f / 180 * dt;
    float yaw = have + std::clamp(diff, -step, step);
    Vec3 dir{std::sin(yaw), 0, std::cos(yaw)};
    // What is ahead sets the pace it may go at: enough room left to stop short of it.
    float allowed = speed, free = 1e9f;
    if (keep_clear > 0) {
        float v = pace_ / 3.6f;
        // Something coming at it that may wait for it in turn (the family car) is given
        // three times the room, so that one sees the way free and comes on.
        float keep = keep_clear * (facing_ ? 3 : 1);
        float look = keep + v * v / (2 * kBrake) + v * dt + 1;
        facing_ = false;
        free = clear_along(fwd, look, &facing_);
        if (free >= look) backed_ = 0;
        float room = free - keep;
        allowed = room > 0 ? std::min(speed, std::sqrt(2 * kBrake * room) * 3.6f) : 0;
    }
    pace_ = allowed < pace_ ? std::max(allowed, pace_ - kBrake * 3.6f * dt)
                            : std::min(allowed, pace_ + kPickUp * 3.6f * dt);
    if (allowed <= 0 && pace_ < 1) pace_ = 0;
    // Never into what it has seen, however late it came.
    float move = std::min(pace_ / 3.6f * dt, std::max(0.0f, free - kGap));
    if (move <= 0) {
        pace_ = 0;
        waited_ += dt;
        if (waited_ < kPatience) return;
        if (facing_) {
            // Held up by what comes at it and may wait for it in turn (the family car turning
            // in front of it): it backs off, so that one sees the way free.
            if (backed_ >= kBackOff) return;
            float back = std::min(kBackSpeed * dt, kBackOff - backed_);
            back = std::min(back, clear_along(fwd * -1.0f, back + kGap, nullptr) - kGap);
            if (back <= 0) return;
            backed_ += back;
            transform().set_position(pos - Vec3{fwd.x, 0, fwd.z}.normalized() * back);
        }
        return;
    }
    waited_ = 0;
    float climb = std::clamp(to.y, -move, move);
    transform().set_position({pos.x + dir.x * move, pos.y + climb, pos.z + dir.z * move});
    transform().set_rotation(Quat::look_rotation(dir));
}

void RouteFollower::bind(Bind<RouteFollower>& b) {
    b.field("points", &RouteFollower::points)
        .field("speed", &RouteFollower::speed)
        .field("sideOffset", &RouteFollower::side_offset)
        .field("height", &RouteFollower::height)
        .field("startPoint", &RouteFollower::start_point)
        .field("turnRate", &RouteFollower::turn_rate)
        .field("keepClear", &RouteFollower::keep_clear);
}

FD_REGISTER(RouteFollower);
