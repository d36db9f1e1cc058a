// Sphere trigger volumes and the designers' enter/exit events.
#include "engine/physics/triggers.h"

#include <algorithm>
#include <cmath>

namespace fd {

Vec3 SphereCollider::world_center() const { return transform().local_to_world().transform_point(center); }

// Takes the largest absolute axis scale, so the sphere stays a sphere and a mirrored axis cannot
// make the radius negative: radius 0.5 under scale (1, -3, 2) gives 1.5.
float SphereCollider::world_radius() const {
    Vec3 s = transform().lossy_scale();
    return radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Bounds SphereCollider::world_bounds() const {
    Vec3 c = world_center();
    float r = world_radius();
    return {c - Vec3{r, r, r}, c + Vec3{r, r, r}};
}

// Clamping the centre to the box gives the box's nearest point. A centre inside the box is its own
// nearest point, so the distance is zero and it overlaps. Squared lengths avoid a root, and a
// sphere that just touches counts.
bool SphereCollider::overlaps(const Bounds& box) const {
    Vec3 c = world_center();
    Vec3 nearest{std::clamp(c.x, box.min.x, box.max.x), std::clamp(c.y, box.min.y, box.max.y),
                 std::clamp(c.z, box.min.z, box.max.z)};
    Vec3 d = c - nearest;
    float r = world_radius();
    return dot(d, d) <= r * r;
}

// Centre and radius go out in the object's local space, without the scale that world_bounds() and
// overlaps() apply.
ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

void SphereCollider::bind(Bind<SphereCollider>& b) {
    b.base<Collider>()
        .field("center", &SphereCollider::center)
        .field("radius", &SphereCollider::radius)
        .field("isTrigger", &SphereCollider::is_trigger);
}
FD_REGISTER(SphereCollider);

// The tag is compared afresh on enter and on exit, so an object retagged while inside can raise
// one event without the other.
bool TriggerEvents::accepts(const Collider& other) const {
    return tag.empty() || other.game_object().tag() == tag;
}

void TriggerEvents::on_trigger_enter(Collider& other) {
    if (accepts(other)) onEnter.raise();
}

void TriggerEvents::on_trigger_exit(Collider& other) {
    if (accepts(other)) onExit.raise();
}

void TriggerEvents::bind(Bind<TriggerEvents>& b) {
    b.field("tag", &TriggerEvents::tag).field("onEnter", &TriggerEvents::onEnter).field("onExit", &TriggerEvents::onExit);
}
FD_REGISTER(TriggerEvents);

}  // namespace fd
