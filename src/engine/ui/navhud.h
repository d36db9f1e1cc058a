// On-screen navigation HUD: markers on task triggers and the tracked player, read by a
// front-end to draw an arrow towards each shown marker.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace fd {

// A marker on a task trigger. It is shown while its component is enabled and its
// object is active; the level director switches it on and off.
class NavMarker : public Component {
public:
    std::string label;
    Vec3 offset{0, 2, 0};  // where the arrow points, from the object's origin

    Vec3 world_point() const { return transform().position() + offset; }
    void on_enable() override;
    void on_disable() override;
    static void bind(Bind<NavMarker>& b);

private:
    void set_enabled_op(bool on) { set_enabled(on); }
};

// What a front-end needs to draw one arrow.
struct NavPointer {
    const NavMarker* marker = nullptr;
    Vec3 target;           // marker's world point
    float distance = 0;    // metres from the player, on the ground plane
    float bearing = 0;     // degrees from the view direction, clockwise seen from above, in (-180, 180]
    bool routed = false;   // distance and bearing are along the way there, not straight
    bool around = false;   // the way bends before it gets there: the arrow shows it, not a pin
};

class NavHud {
public:
    static void set_player(GameObjectRef player);
    static GameObjectRef player();
    // While the player drives, the pointers are measured from `ride` (the car); none: on foot.
    static void set_ride(GameObjectRef ride);
    // Shown markers, in the order they were switched on.
    static const std::vector<Ref<NavMarker>>& markers();
    // One pointer per shown marker, seen from the tracked player (or the ride) looking along
    // `view_yaw` degrees (the camera's yaw). Empty without a live player. Reuses `out`.
    static void pointers(float view_yaw, std::vector<NavPointer>& out);
    // The way to `marker` as the path guide found it: its pointer turns from `from`
    // towards `toward` (the way's next bend) and gives `length` as its distance; `around`
    // when that bend is not the goal itself.
    static void set_route(const NavMarker* marker, Vec3 from, Vec3 toward, float length, bool around);
    static void clear_route();
};

}  // namespace fd
