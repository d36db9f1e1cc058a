// Box colliders, moving bodies and trigger contacts, computed once per frame after movement.
#pragma once

#include "engine/core/engine.h"

namespace fd {

struct Bounds {
    Vec3 min, max;
    bool overlaps(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

class Collider : public Component {
public:
    bool is_trigger = false;
    virtual Bounds world_bounds() const = 0;
    // Shape test against a world box; shapes other than boxes refine the bounds test.
    virtual bool overlaps(const Bounds& box) const { return world_bounds().overlaps(box); }
    void on_enable() override;
    void on_disable() override;
};

class BoxCollider : public Collider {
public:
    Vec3 center;
    Vec3 size{1, 1, 1};
    Bounds world_bounds() const override;
    static void bind(Bind<BoxCollider>& b);
};

// Marks an object whose colliders touch triggers (the player, the car).
class Rigidbody : public Component {
public:
    bool is_kinematic = true;
    static void bind(Bind<Rigidbody>& b);
};

namespace Physics {
// Enter and exit callbacks for every body collider that began or stopped
// overlapping a trigger since the last frame.
void dispatch_contacts();
// True when a solid (non-trigger) collider not on `self` overlaps `box`.
bool blocked(const Bounds& box, const GameObject* self);
void reset();
}  // namespace Physics

}  // namespace fd
