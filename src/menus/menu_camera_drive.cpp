// Moves the menu's camera along its stops, easing in and out of each.
#include "menus/menu_camera_drive.h"

#include <cmath>

#include "engine/core/log.h"

using namespace fd;

namespace {
// Turns a list of stop objects into a closed camera path. Each usable stop is reduced once to two
// points, its own position and its first child's, and every frame blends both points towards the
// next stop by elapsed real time.
Vec3 lerp(Vec3 a, Vec3 b, float k) { return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k}; }
}  // namespace

void MenuCameraDrive::start() {
    path_.clear();
    for (GameObjectRef& s : stops) {
        GameObject* stop = s.get();
        if (!stop) continue;
        GameObject* target = stop->child(0);
        if (!target) {
            Log::engine(LogLevel::Error, "MenuCameraDrive: stop " + stop->path() + " has no child to look at; it is left out");
            continue;
        }
        path_.push_back({stop->transform().position(), target->transform().position()});
    }
    // Needs path_ already filled: it places the camera at the first stop without waiting for the
    // next frame.
    update();
}

void MenuCameraDrive::update() {
    if (path_.empty() || seconds_per_stop <= 0) return;
    const size_t n = path_.size();
    const double leg = t_ / seconds_per_stop;
    // With 3 stops of 14 seconds, t_ = 35 gives leg 2.5: i is 2, j wraps to 0 and k is 0.5.
    const size_t i = static_cast<size_t>(leg) % n, j = (i + 1) % n;
    float k = static_cast<float>(leg - std::floor(leg));
    k = k * k * (3 - 2 * k);  // eased, so the camera rests a moment at each stop
    Transform& t = game_object().transform();
    t.set_position(lerp(path_[i].eye, path_[j].eye, k));
    t.look_at(lerp(path_[i].look, path_[j].look, k));
    t_ += Time::unscaled_delta_time();
}

void MenuCameraDrive::bind(Bind<MenuCameraDrive>& b) {
    b.field("stops", &MenuCameraDrive::stops).field("secondsPerStop", &MenuCameraDrive::seconds_per_stop);
}
FD_REGISTER(MenuCameraDrive);
