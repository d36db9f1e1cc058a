// Trigger volumes for designers: a sphere collider, and enter/exit scene events with an
// optional tag filter.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace fd {

class SphereCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    Bounds world_bounds() const override;
    bool overlaps(const Bounds& box) const override;
    ColliderShape shape() const override;
    Vec3 world_center() const;
    float world_radius() const;
    static void bind(Bind<SphereCollider>& b);
};

// Raises onEnter / onExit when a body enters or leaves a trigger collider on the same
// object. With a tag set, only bodies whose collider's object carries that tag count
// ("playerCar" for the car). The object's tag is read from the other collider's object.
class TriggerEvents : public Component {
public:
    std::string tag;  // empty: every body
    SceneEvent onEnter;
    SceneEvent onExit;

    void on_trigger_enter(Collider& other) override;
    void on_trigger_exit(Collider& other) override;
    bool accepts(const Collider& other) const;

    static void bind(Bind<TriggerEvents>& b);
};

}  // namespace fd
