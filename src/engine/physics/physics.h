// Colliders in a Bullet collision world, moving bodies, trigger contacts from the broadphase, and collision queries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/engine.h"

namespace fd {

struct Bounds {
    Vec3 min, max;

    // A box that holds nothing yet: the first point added is its box.
    static Bounds none() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {{inf, inf, inf}, {-inf, -inf, -inf}};
    }
    void add(Vec3 p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void add(const Bounds& b) { add(b.min), add(b.max); }
    bool overlaps(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    bool contains(const Bounds& b) const { return contains(b.min) && contains(b.max); }
    // The point of the box nearest to `p`.
    Vec3 nearest(Vec3 p) const {
        return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
    }
};

// Triangles in a collider's local space, shared by the colliders of one geometry.
struct TriangleSoup {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle, each < vertices.size()
    Bounds bounds;                  // of the vertices
};

// What the collision world builds for a collider, in the object's local space
// (the world applies the object's scale).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center;
    Vec3 size{1, 1, 1};    // box: full extents
    float radius = 0.5f;   // sphere, capsule
    float height = 2.0f;   // capsule: end to end, caps included
    int axis = 1;          // capsule: 0 x, 1 y, 2 z
    const TriangleSoup* mesh = nullptr;
};

// Every enabled collider sits in the collision world. Triggers and colliders under a
// Rigidbody are placed again each frame; the others are static and are re-placed only
// after Physics::moved names their object (tweens, cut-scenes and a new parent do that).
class Collider : public Component {
public:
    bool is_trigger = false;
    virtual Bounds world_bounds() const = 0;
    // Shape test against a world box; shapes other than boxes refine the bounds test.
    virtual bool overlaps(const Bounds& box) const { return world_bounds().overlaps(box); }
    virtual ColliderShape shape() const = 0;
    void on_enable() override;
    void on_disable() override;

protected:
    // A subclass whose shape changed in place (a new mesh) has it rebuilt at the next pass.
    void reshaped();

private:
    friend struct PhysicsAccess;
    int32_t slot_ = -1;
    uint32_t epoch_ = 0;
};

class BoxCollider : public Collider {
public:
    Vec3 center;
    Vec3 size{1, 1, 1};
    Bounds world_bounds() const override;
    ColliderShape shape() const override;
    static void bind(Bind<BoxCollider>& b);
};

// A pill along one local axis: trunks, posts, people. The height runs end to end and is
// at least twice the radius.
class CapsuleCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    float height = 2.0f;
    int32_t direction = 1;  // 0 x, 1 y, 2 z
    // The segment between the caps' centres and the radius, in world space.
    void world_segment(Vec3& a, Vec3& b, float& r) const;
    Bounds world_bounds() const override;
    bool overlaps(const Bounds& box) const override;
    ColliderShape shape() const override;
    static void bind(Bind<CapsuleCollider>& b);
};

// A collider made of triangles; a subclass supplies them. Box queries test the triangles
// themselves, so a merged group blocks only where it has surfaces.
class TriangleMeshCollider : public Collider {
public:
    // None or empty: the collider touches nothing.
    virtual const std::shared_ptr<const TriangleSoup>& triangles() const = 0;
    Bounds world_bounds() const override;
    bool overlaps(const Bounds& box) const override;
    ColliderShape shape() const override;
};

// Triangles for a mesh collider; triangles naming a missing vertex are dropped.
std::shared_ptr<const TriangleSoup> make_triangle_soup(std::vector<Vec3> vertices, std::vector<uint32_t> indices);

// Marks an object whose colliders touch triggers (the player, the car).
class Rigidbody : public Component {
public:
    bool is_kinematic = true;
    void on_enable() override;
    void on_disable() override;
    static void bind(Bind<Rigidbody>& b);
};

// A sweep's first contact. `normal` points out of what was hit, towards the mover.
struct SweepHit {
    float fraction = 1;  // of the way travelled before the contact
    Vec3 point;
    Vec3 normal;
    Collider* collider = nullptr;
};

namespace Physics {
// What a query runs into: solid statics, solid bodies, or both.
enum Against : int { Statics = 1, Bodies = 2, Solids = 3 };

// Enter and exit callbacks for every body collider that began or stopped
// overlapping a trigger since the last frame.
void dispatch_contacts();
// True when a solid (non-trigger) collider not on `self` overlaps `box`.
bool blocked(const Bounds& box, const GameObject* self);
// Sweeps from `from` to `to` (centres) against solid colliders not on `self`; true with
// the first contact in `hit`. A shape already touching something it moves away from is free.
bool sweep_capsule(Vec3 from, Vec3 to, float radius, float height, const GameObject* self, SweepHit& hit,
                   Against against = Solids);
bool sweep_box(Vec3 from, Vec3 to, Quat rotation, Vec3 half_extents, const GameObject* self, SweepHit& hit,
               Against against = Solids);
bool sweep_sphere(Vec3 from, Vec3 to, float radius, const GameObject* self, SweepHit& hit,
                  Against against = Solids);
// How far, and which way, an upright capsule at `center` must move to be out of the solid
// colliders not on `self` it sinks into deeper than `tolerance`; zero when it is free.
Vec3 push_out_capsule(Vec3 center, float radius, float height, const GameObject* self, float tolerance);
// True when a box at `center` sinks deeper than `tolerance` into a solid collider not on `self`.
bool penetrates_box(Vec3 center, Quat rotation, Vec3 half_extents, const GameObject* self, float tolerance);
// Code that moves or reshapes static colliders names their object (or an ancestor):
// its colliders are followed every frame from then on. Tweens, cut-scenes and a change
// of parent call it.
void moved(GameObject& obj);
void reset();
}  // namespace Physics

}  // namespace fd
