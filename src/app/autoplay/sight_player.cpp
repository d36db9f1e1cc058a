// The machine player as a person: it follows the path guide's trail and the marker the
// screen shows, reacts after 0.4 s and turns the view at most 180 degrees a second.
#include <algorithm>
#include <cmath>

#include "app/autoplay/autoplayer.h"
#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/core/input.h"
#include "engine/nav/path_guide.h"
#include "engine/physics/physics.h"

namespace fd {
namespace {

constexpr float kReaction = 0.4f;  // seconds from seeing something new to acting on it
constexpr float kTurnRate = 180;   // degrees a second the view turns at most

float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
float yaw_of(Vec3 d) { return std::atan2(d.x, d.z) * kRadToDeg; }
float wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

// The point `ahead` metres along the trail from its start, and the trail's way there.
Vec3 along(const std::vector<Vec3>& way, float ahead, Vec3& dir) {
    float left = ahead;
    dir = {0, 0, 1};
    for (size_t i = 0; i + 1 < way.size(); ++i) {
        float seg = ground(way[i], way[i + 1]);
        if (seg < 1e-4f) continue;
        dir = Vec3{way[i + 1].x - way[i].x, 0, way[i + 1].z - way[i].z} * (1 / seg);
        if (left <= seg) return way[i] + (way[i + 1] - way[i]) * (left / seg);
        left -= seg;
    }
    return way.back();
}

// The trail the screen shows, when it leads this way (on foot or at the wheel).
const PathGuide* trail(bool driving) {
    const PathGuide* g = world().find_object_of_type<PathGuide>();
    return g && g->way().size() >= 2 && g->driving() == driving ? g : nullptr;
}

}  // namespace

bool LevelPlayer::react(Noticed& n, const void* what, const std::string& text, float dt) {
    if (what != n.what || text != n.text) {
        n.what = what;
        n.text = text;  // copied only when something new shows
        n.left = kReaction;
    }
    n.left -= dt;
    return n.left <= 0;
}

void LevelPlayer::walk_by_sight(GameObject& walker, const Goal& goal, float dt) {
    const Vec3 pos = walker.transform().position();
    planned_goal_ = goal.at;
    driving_plan_ = false;
    // The trail on the floor; without one, straight at the marker as its arrow points.
    Vec3 aim = goal.at, dir;
    float remaining = ground(pos, goal.at);
    if (const PathGuide* g = trail(false)) {
        remaining = g->length();
        aim = along(g->way(), 1.2f, dir);
    }
    if (remaining < 0.15f) return;
    Vec3 to;
    if (!heading(walker, pos, aim, dt, to)) return;
    ThirdPersonInput* in = walker.get_component<ThirdPersonInput>();
    ThirdPersonCamera* cam = in ? in->camera.get() : nullptr;
    if (cam) {
        // The view comes round to the walk as fast as a hand on the mouse turns it.
        const float err = wrap(yaw_of(to) - cam->yaw);
        const float turn = std::clamp(err, -kTurnRate * dt, kTurnRate * dt);
        const float sens = std::max(0.01f, cam->current_state().x_sensitivity);
        cam->look(turn / sens, 0);
    }
    // The keys walk relative to the view: forward and sideways as far as it still differs.
    const float view = (cam ? cam->yaw : 0) * kDegToRad;
    Vec3 fwd{std::sin(view), 0, std::cos(view)}, right{std::cos(view), 0, -std::sin(view)};
    Input::set_axis(to.x * right.x + to.z * right.z, to.x * fwd.x + to.z * fwd.z);
    Input::set_key(Key::Sprint, remaining > 1.5f);
    watch_progress(pos, remaining, dt);
}

void LevelPlayer::drive_by_sight(GameObject& car_obj, const Goal& goal, float dt) {
    const Vec3 pos = car_obj.transform().position();
    planned_goal_ = goal.at;
    driving_plan_ = true;
    Vec3 aim = goal.at, dir;
    float remaining = ground(pos, goal.at);
    if (const PathGuide* g = trail(true)) {
        remaining = g->length();
        const auto* car = car_obj.get_component<VehicleController>();
        const float speed = car ? std::max(0.0f, car->speed) : 0;
        aim = along(g->way(), std::min(remaining, 7.0f + speed * 0.05f), dir);
        // The trail runs down the middle of the road: keep to the right of it.
        if (remaining > 8) aim = aim + Vec3{dir.z, 0, -dir.x} * 1.2f;
    }
    steer_to(car_obj, aim, remaining, dt);
}

}  // namespace fd
