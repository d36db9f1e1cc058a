// Navigation HUD: the shown markers and the tracked player, and arrows between them.
#include "engine/ui/navhud.h"
#include "engine/core/engine_state.h"

#include <algorithm>
#include <cmath>

namespace fd {
namespace {

// Keeps the tracked player, its ride, the enabled markers and at most one found route in a single
// state held by the engine, and turns them into arrow data on request. Markers enter and leave the
// list as they are enabled and disabled, while the setters only store what they are given. Each
// call of pointers() then works out distance and bearing afresh, taking the routed marker's
// figures from the stored route.
struct HudState {
    GameObjectRef player;
    GameObjectRef ride;  // what the player sits in, while driving
    std::vector<Ref<NavMarker>> markers;
    ComponentId routed{};  // none: no way found
    Vec3 route_from, route_toward;
    float route_length = 0;
    bool route_around = false;
};

HudState& hud() { return Engine::held<HudState>(Layer::Ui); }

}  // namespace

void NavMarker::on_enable() {
    auto& v = hud().markers;
    ComponentId me = id();
    // Removing its own entry first keeps a marker from being listed twice and moves a re-enabled
    // one to the end, so the list stays in switch-on order. Dead references go in the same pass.
    std::erase_if(v, [&](const Ref<NavMarker>& r) { return r.id() == me || !r; });
    v.push_back(Ref<NavMarker>(this));
}

void NavMarker::on_disable() {
    ComponentId me = id();
    std::erase_if(hud().markers, [&](const Ref<NavMarker>& r) { return r.id() == me || !r; });
}

void NavMarker::bind(Bind<NavMarker>& b) {
    b.field("label", &NavMarker::label).field("offset", &NavMarker::offset).op("set_enabled", &NavMarker::set_enabled_op);
}
FD_REGISTER(NavMarker);

void NavHud::set_player(GameObjectRef player) { hud().player = player; }
GameObjectRef NavHud::player() { return hud().player; }
void NavHud::set_ride(GameObjectRef ride) { hud().ride = ride; }
const std::vector<Ref<NavMarker>>& NavHud::markers() { return hud().markers; }

void NavHud::set_route(const NavMarker* marker, Vec3 from, Vec3 toward, float length, bool around) {
    HudState& h = hud();
    // A null marker stores an empty id, which has the same effect as clear_route().
    h.routed = marker ? marker->id() : ComponentId{};
    h.route_from = from;
    h.route_toward = toward;
    h.route_length = length;
    h.route_around = around;
}

// Resetting the id is enough: pointers() reads the other route fields only for the marker whose id
// matches.
void NavHud::clear_route() { hud().routed = ComponentId{}; }

void NavHud::pointers(float view_yaw, std::vector<NavPointer>& out) {
    out.clear();
    const HudState& h = hud();
    GameObject* p = h.player.get();
    if (!p) return;
    // At the wheel the walker stays behind where it got in: the distance is the car's.
    GameObject* ride = h.ride.get();
    // Both conditions matter: a ride left set after the player's object is active again no longer
    // moves the measuring point.
    const bool riding = ride && ride->active_in_hierarchy() && !p->active_in_hierarchy();
    const Vec3 here = (riding ? ride : p)->transform().position();
    for (const auto& r : h.markers) {
        const NavMarker* m = r.get();
        if (!m || !m->is_active_and_enabled()) continue;
        NavPointer np;
        np.marker = m;
        np.target = m->world_point();
        np.routed = h.routed == m->id();
        np.around = np.routed && h.route_around;
        Vec3 from = np.routed ? h.route_from : here;
        Vec3 d = (np.routed ? h.route_toward : np.target) - from;
        // Height is ignored on the straight measure: an offset of (3, 2, 4) gives 5.
        np.distance = np.routed ? h.route_length : std::sqrt(d.x * d.x + d.z * d.z);
        // atan2(x, z) puts 0 degrees along +z and 90 along +x. fmod leaves a value between -360
        // and 360, so one turn of correction is enough: a target at 90 with a view yaw of 300
        // gives -210, then 150. Exactly -180 becomes 180.
        float b = std::fmod(std::atan2(d.x, d.z) * kRadToDeg - view_yaw, 360.0f);
        if (b > 180) b -= 360;
        if (b <= -180) b += 360;
        np.bearing = b;
        out.push_back(np);
    }
}

}  // namespace fd
