// Collider lists and the trigger contact pass.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/layer_hooks.h"

namespace fd {
namespace {

struct PhysicsState {
    std::vector<Ref<Collider>> colliders;
    std::vector<std::pair<ComponentId, ComponentId>> contacts, next;  // (body, trigger)
};

PhysicsState& ps() {
    static PhysicsState s;
    return s;
}

bool is_body(const Collider& c) {
    for (const GameObject* o = &c.game_object(); o; o = o->parent())
        if (o->get_component<Rigidbody>()) return true;
    return false;
}

void notify(GameObject* obj, Collider& other, bool enter) {
    if (!obj) return;
    ComponentId oid = other.id();
    for (size_t i = 0; i < obj->components().size(); ++i) {
        Component* c = obj->components()[i].get();
        if (!c->is_active_and_enabled() || !world().component(oid)) continue;
        world().guarded(c, enter ? "on_trigger_enter" : "on_trigger_exit", [&] {
            if (enter) c->on_trigger_enter(other);
            else c->on_trigger_exit(other);
        });
    }
}

}  // namespace

void Collider::on_enable() { ps().colliders.push_back(Ref<Collider>(this)); }

void Collider::on_disable() {
    auto& v = ps().colliders;
    ComponentId me = id();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Ref<Collider>& r) { return r.id() == me; }),
            v.end());
}

Bounds BoxCollider::world_bounds() const {
    const Transform& t = transform();
    Mat4 m = t.local_to_world();
    Vec3 h = size * 0.5f;
    Vec3 c = m.transform_point(center);
    // Extent of the rotated, scaled box along the world axes.
    Vec3 ax = m.transform_vector({h.x, 0, 0}), ay = m.transform_vector({0, h.y, 0}),
         az = m.transform_vector({0, 0, h.z});
    Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
           std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    return {c - e, c + e};
}

void BoxCollider::bind(Bind<BoxCollider>& b) {
    b.base<Collider>()
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size)
        .field("isTrigger", &BoxCollider::is_trigger);
}
FD_REGISTER(BoxCollider);

void Rigidbody::bind(Bind<Rigidbody>& b) { b.field("isKinematic", &Rigidbody::is_kinematic); }
FD_REGISTER(Rigidbody);

namespace Physics {

void dispatch_contacts() {
    PhysicsState& s = ps();
    s.next.clear();
    for (const auto& br : s.colliders) {
        Collider* body = br.get();
        if (!body || body->is_trigger || !is_body(*body)) continue;
        Bounds bb = body->world_bounds();
        for (const auto& tr : s.colliders) {
            Collider* trig = tr.get();
            if (!trig || !trig->is_trigger || &trig->game_object() == &body->game_object()) continue;
            if (trig->overlaps(bb)) s.next.emplace_back(body->id(), trig->id());
        }
    }
    std::sort(s.next.begin(), s.next.end(), [](auto& a, auto& b) {
        return std::tie(a.first.index, a.second.index) < std::tie(b.first.index, b.second.index);
    });
    auto contains = [](const auto& v, const auto& p) {
        return std::find(v.begin(), v.end(), p) != v.end();
    };
    auto prev = std::move(s.contacts);
    s.contacts = s.next;
    for (const auto& p : prev) {
        if (contains(s.contacts, p)) continue;
        auto* body = static_cast<Collider*>(world().component(p.first));
        auto* trig = static_cast<Collider*>(world().component(p.second));
        if (body && trig) {
            notify(&trig->game_object(), *body, false);
            if (world().component(p.first) && world().component(p.second))
                notify(&body->game_object(), *trig, false);
        }
    }
    for (const auto& p : s.contacts) {
        if (contains(prev, p)) continue;
        auto* body = static_cast<Collider*>(world().component(p.first));
        auto* trig = static_cast<Collider*>(world().component(p.second));
        if (!body || !trig) continue;
        notify(&trig->game_object(), *body, true);
        body = static_cast<Collider*>(world().component(p.first));
        trig = static_cast<Collider*>(world().component(p.second));
        if (body && trig) notify(&body->game_object(), *trig, true);
    }
}

bool blocked(const Bounds& box, const GameObject* self) {
    for (const auto& r : ps().colliders) {
        Collider* c = r.get();
        if (!c || c->is_trigger) continue;
        const GameObject* o = &c->game_object();
        bool own = false;
        for (const GameObject* p = o; p; p = p->parent())
            if (p == self) own = true;
        if (!own && c->overlaps(box)) return true;
    }
    return false;
}

void reset() { ps() = PhysicsState{}; }

}  // namespace Physics

namespace {
[[maybe_unused]] const bool hooked = (layer_hooks::set_contact_pass(&Physics::dispatch_contacts),
                     layer_hooks::add_reset(&Physics::reset), true);
}  // namespace
}  // namespace fd
