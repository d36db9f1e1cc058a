// Following a loop of points: the next point in its lane, a heading that turns towards it.
#include "world/route_follower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

using namespace fd;

namespace {
constexpr float kArrive = 1.5f;     // metres short of the next point: on to the one after
constexpr float kLookAhead = 5.0f;  // metres along the lane it aims ahead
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
    ready_ = true;
}

// It aims a few metres ahead of its place on the lane from the last point to the next, so
// it comes back to the lane after a wide corner instead of cutting across.
void RouteFollower::update() {
    if (!ready_) return;
    const float dt = Time::delta_time();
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
    float move = speed / 3.6f * dt;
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
        .field("turnRate", &RouteFollower::turn_rate);
}

FD_REGISTER(RouteFollower);
