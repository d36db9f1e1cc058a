// Following a loop of points: the next point in its lane, a heading that turns towards it.
#include "util/RouteFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

using namespace fd;

namespace {
constexpr float kArrive = 1.5f;  // metres: close enough to aim at the point after
}

// The point, moved to the right of the way from the point before it to the one after.
Vec3 RouteFollower::lane_point(size_t i) const {
    const size_t n = points.size();
    Vec3 here = points[i]->transform().position();
    Vec3 before = points[(i + n - 1) % n]->transform().position();
    Vec3 after = points[(i + 1) % n]->transform().position();
    Vec3 along{after.x - before.x, 0, after.z - before.z};
    float len = std::hypot(along.x, along.z);
    Vec3 side = len > 1e-3f ? Vec3{along.z / len, 0, -along.x / len} : Vec3{};
    return here + side * sideOffset + Vec3{0, height, 0};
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
    const size_t first = static_cast<size_t>(std::max(0, startPoint)) % points.size();
    transform().set_position(lane_point(first));
    next_ = (first + 1) % points.size();
    Vec3 to = lane_point(next_) - transform().position();
    if (std::hypot(to.x, to.z) > 1e-3f) transform().set_rotation(Quat::look_rotation({to.x, 0, to.z}));
    ready_ = true;
}

void RouteFollower::update() {
    if (!ready_) return;
    const float dt = Time::delta_time();
    Vec3 pos = transform().position();
    Vec3 aim = lane_point(next_);
    Vec3 to{aim.x - pos.x, aim.y - pos.y, aim.z - pos.z};
    float dist = std::hypot(to.x, to.z);
    if (dist < kArrive) {
        next_ = (next_ + 1) % points.size();
        return;
    }
    // Heading turns towards the aim at most turnRate; the object moves along its heading,
    // so corners become curves.
    Vec3 fwd = transform().forward();
    float have = std::atan2(fwd.x, fwd.z), want = std::atan2(to.x, to.z);
    float diff = std::remainder(want - have, 6.2831853f);
    float step = turnRate * 3.14159265f / 180 * dt;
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
        .field("sideOffset", &RouteFollower::sideOffset)
        .field("height", &RouteFollower::height)
        .field("startPoint", &RouteFollower::startPoint)
        .field("turnRate", &RouteFollower::turnRate);
}

FD_REGISTER(RouteFollower);
