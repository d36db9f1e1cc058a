// The Bullet collision world behind the colliders: shapes and placement, the trigger contact pass, sweeps and box queries.
#include "engine/physics/physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/layer_hooks.h"

namespace fd {
namespace {

// Broadphase groups. A query's mask is its Physics::Against value, so those bits match.
constexpr int kStatic = Physics::Statics, kBody = Physics::Bodies, kTrigger = 4, kQuery = 8;

// Decides which broadphase group a collider joins, what it can pair with, and whether it is placed
// again each frame. role_of derives it; refresh applies it.
enum class Role { Static, Body, Trigger };

constexpr int kRebuildBatch = 64;  // statics in one go that make the broadphase worth rebuilding
constexpr int kFixedAfter = 3;     // passes until new proxies sit in the broadphase's fixed tree

// One collider's presence in Bullet. It lives on the heap and must not move: Bullet keeps the
// address of `object`, and the object's user pointer leads back to the entry.
struct Entry {
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_data;
    std::unique_ptr<btBvhTriangleMeshShape> mesh_shape;  // unscaled; `shape` scales it
    // Keeps the vertex and index arrays alive, since Bullet reads them in place.
    std::shared_ptr<const TriangleSoup> soup;
    ColliderShape built;  // what `shape` was made from (mesh compared by pointer)
    Vec3 built_scale{0, 0, 0};
    Vec3 origin;
    Quat rotation;
    Ref<Collider> owner;
    // Lets owned_by climb the hierarchy without going through the collider.
    ObjectId object_id;
    Role role = Role::Static;
    bool in_world = false;
    bool follow = false;   // placed again every frame
    bool mover = false;    // a static someone moves
    bool pending = false;  // to be (re)built at the next pass
};

// The collision world with its bookkeeping. Entries are addressed by slot, an index that stays
// fixed while the collider is enabled; `follow` and `pending` hold slots too, each at most once.
struct State {
    btDefaultCollisionConfiguration config{[] {
        btDefaultCollisionConstructionInfo info;
        // Only queries create algorithms, one pair at a time; no contact manifolds persist.
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::vector<std::unique_ptr<Entry>> entries;  // by slot; Bullet holds their addresses
    btCollisionWorld world{&dispatcher, &broadphase, &config};  // destroyed first: it reads the entries
    // Slots whose entry is null, to be reused before the vector grows.
    std::vector<int32_t> free_slots;
    std::vector<int32_t> follow;
    std::vector<int32_t> pending;
    std::vector<std::pair<ComponentId, ComponentId>> contacts, next;  // (body, trigger)
    // Statics arriving one by one build a poor tree; after a batch (a scene load) has
    // reached the broadphase's fixed tree, that tree is rebuilt once, top-down.
    int statics_arrived = 0;
    int rebuild_in = 0;  // contact passes to go; 0: none due

    // Takes the objects out while world, broadphase and entries all still exist. Freed slots are
    // null and are skipped.
    ~State() {
        for (auto& e : entries)
            if (e && e->in_world) world.removeCollisionObject(&e->object);
    }
};

// The world itself is made on first use and dropped with every world reset; the epoch
// tells a collider that joined an older one.
struct Held {
    uint32_t epoch = 1;
    std::unique_ptr<State> state;
};
Held& held() { return Engine::held<Held>(Layer::Physics); }

// Creates the world on demand. Code that must not bring one to life, such as PhysicsAccess::leave,
// looks at held().state instead.
State& ps() {
    Held& h = held();
    if (!h.state) h.state = std::make_unique<State>();
    return *h.state;
}

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fd_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

// The object itself counts, then every parent, so a collider on a child belongs to the body above
// it.
bool has_rigidbody(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (o->get_component<Rigidbody>()) return true;
    return false;
}

// True when the entry's object is `self` or lies below it, so a query ignores the colliders of the
// asker and its children. A null `self` owns nothing, and neither does it own an entry whose
// object is gone.
bool owned_by(const Entry& e, const GameObject* self) {
    if (!self) return false;
    for (const GameObject* o = world().object(e.object_id); o; o = o->parent())
        if (o == self) return true;
    return false;
}

Role role_of(const Collider& c) {
    // The trigger flag wins, so a trigger under a Rigidbody is still a trigger and not a body.
    if (c.is_trigger) return Role::Trigger;
    return has_rigidbody(c.game_object()) ? Role::Body : Role::Static;
}

// Bullet pairs two objects only when each one's mask holds the other's group. Body and Trigger
// name each other and so pair up. Static names only queries, so the many statics cost no pairs.
// Trigger does not name kQuery, so sweeps and contact probes pass through it.
void filter_of(Role r, int& group, int& mask) {
    switch (r) {
        case Role::Static: group = kStatic, mask = kQuery; break;
        case Role::Body: group = kBody, mask = kTrigger | kQuery; break;
        case Role::Trigger: group = kTrigger, mask = kBody; break;
    }
}

Vec3 abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The centre is left out on purpose: place() puts it into the transform, so moving it needs no new
// shape.
bool same_shape(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height && a.axis == b.axis &&
           a.mesh == b.mesh;
}

// Bullet's shape for `s` at world scale `k`; nullptr when the collider touches nothing.
void build_shape(Entry& e, const ColliderShape& s, std::shared_ptr<const TriangleSoup> soup, Vec3 k) {
    // Taken apart from the outside in: the scaled shape points to mesh_shape, which points to
    // mesh_data, which points into the soup's arrays.
    e.shape.reset();
    e.mesh_shape.reset();
    e.mesh_data.reset();
    e.soup.reset();
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            // Bullet wants half extents: a size of 2 at scale 3 gives 3.
            e.shape = std::make_unique<btBoxShape>(bt(scale(abs3(s.size), k) * 0.5f));
            break;
        case ColliderShape::Kind::Sphere:
            // A sphere cannot stretch, so the largest scale wins: radius 0.5 at scale (1, 2, 1)
            // becomes 1.
            e.shape = std::make_unique<btSphereShape>(s.radius * std::max({k.x, k.y, k.z}));
            break;
        case ColliderShape::Kind::Capsule: {
            int a = std::clamp(s.axis, 0, 2);
            float along = a == 0 ? k.x : a == 1 ? k.y : k.z;
            // The radius follows the larger scale of the two axes across the capsule.
            // CapsuleCollider::world_segment uses the same rule, and the two must stay in step or
            // sweeps and overlap tests would disagree.
            float across = a == 0 ? std::max(k.y, k.z) : a == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
            float r = std::max(1e-3f, std::fabs(s.radius) * across);
            // `height` includes both round ends, while Bullet wants the straight part alone:
            // height 2 with radius 0.5 gives 1. A height shorter than the two ends gives 0, which
            // is a sphere.
            float cyl = std::max(0.0f, std::fabs(s.height) * along - 2 * r);
            if (a == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (a == 1) e.shape = std::make_unique<btCapsuleShape>(r, cyl);
            else e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            // Without a whole triangle the shape stays null, and the collider stays out of the
            // world.
            if (!soup || soup->indices.size() < 3) break;
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(soup->indices.size() / 3);
            // Only pointers and strides are passed; nothing is copied. A vertex is read as three
            // floats at the start of each Vec3, an index as 32 bits.
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(soup->indices.data());
            part.m_triangleIndexStride = 3 * sizeof(uint32_t);
            part.m_numVertices = static_cast<int>(soup->vertices.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(soup->vertices.data());
            part.m_vertexStride = sizeof(Vec3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            e.mesh_data = std::make_unique<btTriangleIndexVertexArray>();
            e.mesh_data->addIndexedMesh(part, PHY_INTEGER);
            e.mesh_shape = std::make_unique<btBvhTriangleMeshShape>(e.mesh_data.get(), true);
            // The tree is built over the unscaled vertices, and this wrapper applies the scale on
            // top of it.
            e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(e.mesh_shape.get(), bt(k));
            e.soup = std::move(soup);
            break;
        }
    }
    // Recorded for place(), which compares against these to tell whether the shape must be made
    // again.
    e.built = s;
    e.built_scale = k;
}

void enter_world(State& st, Entry& e) {
    // Does nothing when already in the world or without a shape, so place() and refresh() can both
    // call it for the same entry.
    if (e.in_world || !e.shape) return;
    int group = 0, mask = 0;
    filter_of(e.role, group, mask);
    e.object.setCollisionFlags(e.role == Role::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                      : btCollisionObject::CF_KINEMATIC_OBJECT);
    st.world.addCollisionObject(&e.object, group, mask);
    e.in_world = true;
    // Feeds the count that makes dispatch_contacts rebuild the tree after a large batch.
    if (e.role == Role::Static) ++st.statics_arrived;
}

// Places `e` where its collider stands now, in the world when it has a shape; rebuilds
// the shape when its size changed. True when the placement changed.
bool place(State& st, Entry& e, const Collider& c) {
    const Transform& t = c.transform();
    ColliderShape s = c.shape();
    Vec3 k = abs3(t.lossy_scale());
    // Leaves the entry as it was, before any shape is built from a bad scale.
    if (!finite(k)) return false;
    // A missing shape counts as changed, so a mesh collider whose triangles arrive later gets its
    // shape on a later call.
    bool reshaped = !e.shape || !same_shape(s, e.built) || !(k == e.built_scale);
    if (reshaped) {
        std::shared_ptr<const TriangleSoup> soup;
        if (s.kind == ColliderShape::Kind::Mesh)
            if (auto* m = dynamic_cast<const TriangleMeshCollider*>(&c)) soup = m->triangles();
        if (e.in_world) st.world.removeCollisionObject(&e.object);  // Bullet must not see the old shape go
        e.in_world = false;
        build_shape(e, s, std::move(soup), k);
        // The old object has already left the world, so a collider that lost its shape can no
        // longer be hit.
        if (!e.shape) return false;
        e.object.setCollisionShape(e.shape.get());
    }
    Vec3 origin = t.local_to_world().transform_point(s.center);
    Quat rot = t.rotation();
    // A transform gone bad (a zero scale inverted somewhere) must not reach the broadphase's tree.
    if (!finite(origin) || !std::isfinite(rot.x + rot.y + rot.z + rot.w)) return false;
    // Most followed objects stand still, and this spares them the broadphase update. After a
    // reshape it must not apply: the new shape needs new bounds even at the same spot.
    if (!reshaped && origin == e.origin && rot.x == e.rotation.x && rot.y == e.rotation.y && rot.z == e.rotation.z &&
        rot.w == e.rotation.w)
        return false;
    e.origin = origin;
    e.rotation = rot;
    // Set before the next step, because both branches work out the object's bounds from this
    // transform.
    e.object.setWorldTransform(btTransform(bt(rot), bt(origin)));
    if (e.in_world) st.world.updateSingleAabb(&e.object);
    else enter_world(st, e);
    return true;
}

// The flag mirrors membership in st.follow, which keeps a slot from being listed twice.
void set_follow(State& st, Entry& e, int32_t slot, bool on) {
    if (e.follow == on) return;
    e.follow = on;
    if (on) st.follow.push_back(slot);
    else std::erase(st.follow, slot);
}

// The shape is kept, so an entry that only changes role can come back without a rebuild.
void leave_world(State& st, Entry& e) {
    if (e.in_world) st.world.removeCollisionObject(&e.object);
    e.in_world = false;
}

// Builds a newly enabled or changed collider and puts it in the world under its role.
void refresh(State& st, int32_t slot) {
    Entry& e = *st.entries[slot];
    // Cleared first, so that a later change can queue the slot again.
    e.pending = false;
    Collider* c = e.owner.get();
    if (!c) return;
    Role role = role_of(*c);
    // Bullet takes group and mask only when an object is added, so a new role means leaving and
    // entering again. The old role must still be compared here, before the next line replaces it.
    if (role != e.role) leave_world(st, e);
    e.role = role;
    place(st, e, *c);
    // place() returns early when the collider has not moved, so an object that left just above for
    // a new role would stay out without this call.
    enter_world(st, e);
    // Plain statics are placed once and then left alone; bodies, triggers and statics marked by
    // moved() are placed again in every prepare().
    set_follow(st, e, slot, role != Role::Static || e.mover);
}

// The flag keeps a slot in the list once, however many changes arrive before the next pass.
void mark_pending(State& st, int32_t slot) {
    Entry& e = *st.entries[slot];
    if (e.pending) return;
    e.pending = true;
    st.pending.push_back(slot);
}

// Before any query: new and changed colliders built, bodies and movers where they stand.
void prepare(State& st, bool with_triggers) {
    // Goes first, so that the loop below already works with the new roles and the updated follow
    // list.
    for (size_t i = 0; i < st.pending.size(); ++i) refresh(st, st.pending[i]);
    st.pending.clear();
    for (int32_t slot : st.follow) {
        Entry& e = *st.entries[slot];
        Collider* c = e.owner.get();
        // Queries do not look at triggers, so only the contact pass pays for placing them.
        if (!c || (e.role == Role::Trigger && !with_triggers)) continue;
        if (c->is_trigger != (e.role == Role::Trigger)) {
            mark_pending(st, slot);  // its trigger flag flipped: rebuilt at the next pass
            continue;
        }
        place(st, e, *c);
    }
}

// The pointer is set in PhysicsAccess::join. Objects made for a single query, such as the probes,
// have none and must not be passed here.
Entry* entry_of(const btCollisionObject* o) { return static_cast<Entry*>(o->getUserPointer()); }

void notify(GameObject* obj, Collider& other, bool enter) {
    if (!obj) return;
    // Taken up front, because a handler may destroy `other`, and reading its id afterwards would
    // touch freed memory.
    ComponentId oid = other.id();
    // Goes by index and reads the size again each time, since a handler may add or remove
    // components.
    for (size_t i = 0; i < obj->components().size(); ++i) {
        Component* c = obj->components()[i].get();
        // Checked before each call: an earlier handler may have disabled this component or
        // destroyed the other collider.
        if (!c->is_active_and_enabled() || !world().component(oid)) continue;
        world().guarded(c, enter ? "on_trigger_enter" : "on_trigger_exit", [&] {
            if (enter) c->on_trigger_enter(other);
            else c->on_trigger_exit(other);
        });
    }
}

Bounds transformed(const Bounds& lb, const Mat4& m) {
    // Encloses all eight moved corners. Under rotation the result is larger than the content,
    // which is enough for a first rejection.
    Bounds out = Bounds::none();
    for (int i = 0; i < 8; ++i)
        out.add(m.transform_point({i & 1 ? lb.max.x : lb.min.x, i & 2 ? lb.max.y : lb.min.y,
                                   i & 4 ? lb.max.z : lb.min.z}));
    return out;
}

// Separating-axis test of a triangle against an axis-aligned box (centre c, half extents h).
// Touching counts as overlapping.
bool triangle_overlaps_box(Vec3 a, Vec3 b, Vec3 c, Vec3 centre, Vec3 h) {
    // With the box centre at the origin, the box's projection on an axis is simply the range from
    // -r to r.
    const Vec3 v[3] = {a - centre, b - centre, c - centre};
    const Vec3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    auto separated = [&](Vec3 axis) {
        float p0 = dot(axis, v[0]), p1 = dot(axis, v[1]), p2 = dot(axis, v[2]);
        float r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
        // Strict comparisons make touching count as overlap. They also cover parallel edges: their
        // cross product is zero, every projection and r are 0, and the axis separates nothing.
        return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
    };
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Thirteen axes in all: nine from box axis times triangle edge, the three box axes, and the
    // triangle's normal. One that separates is proof of no overlap; overlap needs all thirteen to
    // fail.
    for (const Vec3& ax : axes)
        for (const Vec3& ed : e)
            if (separated(cross(ax, ed))) return false;
    for (const Vec3& ax : axes)
        if (separated(ax)) return false;
    return !separated(cross(e[0], e[1]));
}

// Each axis adds only how far p lies outside the box. For a box from 0 to 2 on x, p.x = 5 adds 3,
// p.x = -1 adds 1, and p.x = 1 adds 0. A point inside gives 0.
float box_distance_sq(Vec3 p, const Bounds& b) {
    Vec3 d{std::max({b.min.x - p.x, 0.0f, p.x - b.max.x}), std::max({b.min.y - p.y, 0.0f, p.y - b.max.y}),
           std::max({b.min.z - p.z, 0.0f, p.z - b.max.z})};
    return dot(d, d);
}

// Excludes the mover's own colliders; the groups do the rest.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const GameObject* self;
    SweepCallback(Vec3 from, Vec3 to, const GameObject* s, Physics::Against against)
        : ClosestConvexResultCallback(bt(from), bt(to)), self(s) {
        // Statics and bodies carry kQuery in their mask, so this group is what lets them accept
        // the sweep.
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = against;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The group test is cheap and goes first; the climb through the parents runs only for
        // objects that pass it.
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        return !owned_by(*entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject)), self);
    }
};

// Common path of the three public sweeps. The shape keeps its rotation and only travels from one
// point to the other. `hit` is written only when something was struck.
bool sweep(const btConvexShape& shape, Vec3 from, Vec3 to, Quat rot, const GameObject* self, SweepHit& hit,
           Physics::Against against) {
    Vec3 d = to - from;
    // Under about a millionth of a unit there is no direction to sweep along, and the answer is no
    // hit, even when the shape already overlaps something.
    if (dot(d, d) < 1e-12f || !finite(from) || !finite(to)) return false;
    State& st = ps();
    // Pending and moving colliders must be up to date before Bullet is asked.
    prepare(st, false);
    SweepCallback cb(from, to, self, against);
    btQuaternion q = bt(rot);
    st.world.convexSweepTest(&shape, btTransform(q, bt(from)), btTransform(q, bt(to)), cb);
    if (!cb.hasHit()) return false;
    hit.fraction = std::clamp(static_cast<float>(cb.m_closestHitFraction), 0.0f, 1.0f);
    hit.point = fd_vec(cb.m_hitPointWorld);
    Vec3 n = fd_vec(cb.m_hitNormalWorld).normalized();
    hit.normal = dot(n, d) > 0 ? -n : n;  // out of the obstacle, whichever way Bullet reports it
    Entry* e = entry_of(cb.m_hitCollisionObject);
    // Can be null on a true result, when the collider behind the entry no longer exists; callers
    // must check it.
    hit.collider = e ? e->owner.get() : nullptr;
    return true;
}

// Contacts of a probe deeper than `tolerance`; with `first_only` it stops at the first.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe;
    const GameObject* self;
    float tolerance;
    bool first_only;
    bool found = false;
    Vec3 out;  // the push that takes the probe out of each, summed
    PenetrationCallback(const btCollisionObject* p, const GameObject* s, float tol, bool first)
        : probe(p), self(s), tolerance(tol), first_only(first) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = Physics::Solids;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // After the first find with first_only, every further object is turned away here, which
        // ends the work early.
        if ((found && first_only) || !ContactResultCallback::needsCollision(proxy)) return false;
        return !owned_by(*entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject)), self);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet reports overlap as a negative distance, so -0.05 is a depth of 0.05.
        float depth = -cp.getDistance();
        if (depth <= tolerance) return 0;
        found = true;
        // The normal points from the second object towards the first.
        Vec3 n = fd_vec(cp.m_normalWorldOnB);
        // Bullet may hand over the probe as either object. The normal is flipped when the probe is
        // the second, so the push leads out of the obstacle in both cases.
        out += (a->getCollisionObject() == probe ? n : n * -1.0f) * depth;
        return 0;
    }
};

// Looks for a solid collider that overlaps the box. The broadphase supplies candidates by their
// loose bounds, and the collider's own overlaps() decides. It keeps a reference to the box, which
// must outlive the callback.
struct BlockedCallback : btBroadphaseAabbCallback {
    const Bounds& box;
    const GameObject* self;
    bool found = false;
    BlockedCallback(const Bounds& b, const GameObject* s) : box(b), self(s) {}
    bool process(const btBroadphaseProxy* proxy) override {
        // Once something is found the remaining proxies are passed over. Triggers are dropped by
        // their group.
        if (found || !(proxy->m_collisionFilterGroup & Physics::Solids)) return true;
        const Entry& e = *entry_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        const Collider* c = e.owner.get();
        // The trigger flag is read from the collider as well, since it may have changed after the
        // entry was given its role.
        if (c && !c->is_trigger && !owned_by(e, self) && c->overlaps(box)) found = true;
        return true;
    }
};

}  // namespace

// Reaches the collider's slot without widening its public face.
struct PhysicsAccess {
    // Gives an enabled collider a slot and an entry, but no shape yet: that waits for the next
    // prepare(), so several changes in one frame cost a single build.
    static void join(Collider& c) {
        State& st = ps();
        int32_t slot;
        if (!st.free_slots.empty()) {
            slot = st.free_slots.back();
            st.free_slots.pop_back();
        } else {
            slot = static_cast<int32_t>(st.entries.size());
            st.entries.emplace_back();
        }
        st.entries[slot] = std::make_unique<Entry>();
        Entry& e = *st.entries[slot];
        e.owner = Ref<Collider>(&c);
        e.object_id = c.game_object().id();
        e.role = role_of(c);
        e.object.setUserPointer(&e);
        c.slot_ = slot;
        // Ties the slot to this world. After a reset the same number may belong to another
        // collider.
        c.epoch_ = held().epoch;
        mark_pending(st, slot);
    }
    static void leave(Collider& c) {
        // A slot from a world since dropped means nothing now, and its entry went with that world.
        if (c.slot_ < 0 || c.epoch_ != held().epoch || !held().state) return;
        State& st = *held().state;
        int32_t slot = c.slot_;
        c.slot_ = -1;
        Entry& e = *st.entries[slot];
        // World, follow list and pending list must all let go before the entry is destroyed:
        // prepare() follows the slots in those lists without checking for null.
        leave_world(st, e);
        set_follow(st, e, slot, false);
        if (e.pending) std::erase(st.pending, slot);
        st.entries[slot].reset();
        st.free_slots.push_back(slot);
    }
    // The slot if it belongs to the present world, otherwise -1. Callers use this so that a number
    // left over from before a reset does not reach another collider's entry.
    static int32_t slot(const Collider& c) { return c.slot_ >= 0 && c.epoch_ == held().epoch ? c.slot_ : -1; }
};

void Collider::on_enable() { PhysicsAccess::join(*this); }
void Collider::on_disable() { PhysicsAccess::leave(*this); }

// Only queues the change; the shape is made again at the next query or contact pass. A collider
// that is not enabled has no slot and needs nothing.
void Collider::reshaped() {
    int32_t slot = PhysicsAccess::slot(*this);
    if (slot >= 0) mark_pending(ps(), slot);
}

// ---- shapes --------------------------------------------------------------------------------

Bounds BoxCollider::world_bounds() const {
    const Transform& t = transform();
    Mat4 m = t.local_to_world();
    Vec3 h = size * 0.5f;
    Vec3 c = m.transform_point(center);
    // Extent of the rotated, scaled box along the world axes.
    Vec3 ax = m.transform_vector({h.x, 0, 0}), ay = m.transform_vector({0, h.y, 0}),
         az = m.transform_vector({0, 0, h.z});
    // Each world axis sums the absolute reach of the three half edges. A 1 by 1 box turned by 45
    // degrees about y reaches 0.354 + 0.354 = 0.707 along x, where it reached 0.5 before.
    Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
           std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    return {c - e, c + e};
}

// Hands over local, unscaled values; place() supplies the scale and the position.
ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

void BoxCollider::bind(Bind<BoxCollider>& b) {
    b.base<Collider>()
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size)
        .field("isTrigger", &BoxCollider::is_trigger);
}
FD_REGISTER(BoxCollider);

// The capsule as a world-space line from a to b with radius r around it. Scale affects radius and
// length by the same rules as in build_shape.
void CapsuleCollider::world_segment(Vec3& a, Vec3& b, float& r) const {
    const Transform& t = transform();
    Vec3 k = abs3(t.lossy_scale());
    int ax = std::clamp(direction, 0, 2);
    float across = ax == 0 ? std::max(k.y, k.z) : ax == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
    float along = ax == 0 ? k.x : ax == 1 ? k.y : k.z;
    r = std::fabs(radius) * across;
    // Half the line's length once the round ends are taken off: height 2 and radius 0.5 at scale 1
    // give 1 - 0.5 = 0.5. When the ends fill the whole height, a and b coincide and the capsule is
    // a sphere.
    float half = std::max(0.0f, std::fabs(height) * along * 0.5f - r);
    Vec3 dir = t.rotation() * Vec3{ax == 0 ? 1.0f : 0.0f, ax == 1 ? 1.0f : 0.0f, ax == 2 ? 1.0f : 0.0f};
    Vec3 c = t.local_to_world().transform_point(center);
    a = c - dir * half;
    b = c + dir * half;
}

// The box around both end points, grown by the radius. This is exact for a capsule at any angle.
Bounds CapsuleCollider::world_bounds() const {
    Vec3 a, b;
    float r;
    world_segment(a, b, r);
    return {Vec3{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::min(a.z, b.z) - r},
            Vec3{std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, std::max(a.z, b.z) + r}};
}

bool CapsuleCollider::overlaps(const Bounds& box) const {
    // Cheap rejection before the search below.
    if (!world_bounds().overlaps(box)) return false;
    Vec3 a, b;
    float r;
    world_segment(a, b, r);
    // The distance from the box along the segment is convex: a ternary search finds its least.
    float lo = 0, hi = 1;
    // Each round keeps two thirds of the range, so 40 rounds narrow it to about a ten-millionth of
    // the segment. On equal distances, as inside the box, either side holds a least point.
    for (int i = 0; i < 40; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (box_distance_sq(a + (b - a) * m1, box) <= box_distance_sq(a + (b - a) * m2, box)) hi = m2;
        else lo = m1;
    }
    // Compares squares, which spares a root; touching counts as overlap.
    return box_distance_sq(a + (b - a) * ((lo + hi) * 0.5f), box) <= r * r;
}

// Raw field values: build_shape takes care of the sign, an axis out of range and the scale.
ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.axis = direction;
    return s;
}

void CapsuleCollider::bind(Bind<CapsuleCollider>& b) {
    b.base<Collider>()
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction)
        .field("isTrigger", &CapsuleCollider::is_trigger);
}
FD_REGISTER(CapsuleCollider);

namespace {
// Minimum above maximum on each axis, so that no point lies inside: the bounds of a mesh without
// vertices.
constexpr Bounds kNowhere{{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity()},
                          {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()}};
}  // namespace

Bounds TriangleMeshCollider::world_bounds() const {
    const TriangleSoup* soup = triangles().get();
    if (!soup || soup->vertices.empty()) return kNowhere;
    // Moves the eight corners of the stored local bounds, not each vertex, so the cost does not
    // grow with the mesh and the result may be larger than the mesh.
    return transformed(soup->bounds, transform().local_to_world());
}

// Tests the triangles one by one in world space against the box. Only the surface counts: a box
// wholly inside a closed mesh touches no triangle and does not overlap.
bool TriangleMeshCollider::overlaps(const Bounds& box) const {
    if (!world_bounds().overlaps(box)) return false;
    const TriangleSoup& soup = *triangles();
    const size_t n = soup.vertices.size();
    Mat4 m = transform().local_to_world();
    Vec3 centre = (box.min + box.max) * 0.5f, h = (box.max - box.min) * 0.5f;
    for (size_t i = 0; i + 2 < soup.indices.size(); i += 3) {
        uint32_t a = soup.indices[i], b = soup.indices[i + 1], c = soup.indices[i + 2];
        // Skips a triangle that names a vertex past the end, for soups not made by
        // make_triangle_soup.
        if (a >= n || b >= n || c >= n) continue;
        if (triangle_overlaps_box(m.transform_point(soup.vertices[a]), m.transform_point(soup.vertices[b]),
                                  m.transform_point(soup.vertices[c]), centre, h))
            return true;
    }
    return false;
}

ColliderShape TriangleMeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    // A plain pointer, used to notice that the mesh was replaced. What keeps the data alive is the
    // shared pointer that place() fetches separately.
    s.mesh = triangles().get();
    return s;
}

std::shared_ptr<const TriangleSoup> make_triangle_soup(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    auto soup = std::make_shared<TriangleSoup>();
    // Cuts off an incomplete last triangle: 8 indices become 6.
    indices.resize(indices.size() / 3 * 3);
    const size_t n = vertices.size();
    // A triangle that names a vertex past the end is dropped here, so Bullet never reads past the array.
    size_t kept = 0;
    for (size_t i = 0; i < indices.size(); i += 3)
        if (indices[i] < n && indices[i + 1] < n && indices[i + 2] < n) {
            // Packs the kept triangles to the front in place. `kept` never passes i, so nothing is
            // overwritten before it is read. If the second of three triangles is bad, the third
            // moves from 6 to 3 and `kept` ends at 6.
            for (int k = 0; k < 3; ++k) indices[kept + k] = indices[i + k];
            kept += 3;
        }
    indices.resize(kept);
    if (!vertices.empty()) {
        // Starts from a real vertex, so the origin does not creep into the bounds. Vertices that
        // no triangle uses count as well.
        soup->bounds = {vertices[0], vertices[0]};
        for (const Vec3& v : vertices) soup->bounds.add(v);
    }
    soup->vertices = std::move(vertices);
    soup->indices = std::move(indices);
    return soup;
}

// ---- bodies --------------------------------------------------------------------------------

namespace {
// A Rigidbody coming or going changes the role of the colliders on and below its object.
void rerole(GameObject& obj) {
    State& st = ps();
    for (const auto& comp : obj.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()))
            if (int32_t slot = PhysicsAccess::slot(*c); slot >= 0) mark_pending(st, slot);
    // The whole subtree is visited because has_rigidbody looks up through the parents, so a change
    // here reaches every collider below.
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) rerole(*child);
}
}  // namespace

// The new role is not worked out here: the colliders are only queued, and refresh() asks role_of
// when the next pass or query runs.
void Rigidbody::on_enable() { rerole(game_object()); }
void Rigidbody::on_disable() { rerole(game_object()); }

void Rigidbody::bind(Bind<Rigidbody>& b) { b.field("isKinematic", &Rigidbody::is_kinematic); }
FD_REGISTER(Rigidbody);

// ---- the world's passes and queries --------------------------------------------------------

namespace Physics {

// One contact pass: bring colliders up to date, collect the touching body and trigger pairs, then
// compare them with the last pass. Pairs that ended are told first, then pairs that began; a pair
// that lasts causes no call.
void dispatch_contacts() {
    State& s = ps();
    prepare(s, true);
    s.world.computeOverlappingPairs();
    // The countdown starts and takes its first step in the same pass: 3 becomes 2 here, and the
    // rebuild comes two passes later. Another full batch in the meantime sets it back to 3.
    if (s.statics_arrived >= kRebuildBatch) {
        s.rebuild_in = kFixedAfter;
        s.statics_arrived = 0;
    }
    if (s.rebuild_in > 0 && --s.rebuild_in == 0) s.broadphase.optimize();
    s.next.clear();
    // The broadphase pairs only bodies with triggers; its boxes are a little loose, so
    // each pair still meets the trigger's own shape test.
    btBroadphasePairArray& pairs = s.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const Entry* a = entry_of(static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject));
        const Entry* b = entry_of(static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject));
        // Bullet orders a pair as it likes; after this a is the body and b the trigger.
        if (a->role == Role::Trigger) std::swap(a, b);
        if (a->role != Role::Body || b->role != Role::Trigger) continue;
        Collider* body = a->owner.get();
        Collider* trig = b->owner.get();
        // The flags are read again because one may have flipped since the roles were set; such a
        // pair waits until the collider has been refreshed.
        if (!body || !trig || body->is_trigger || !trig->is_trigger) continue;
        // A trigger does not report a body collider on its own object.
        if (&trig->game_object() == &body->game_object()) continue;
        // The trigger's shape is tested against the body's bounding box, not its exact shape, so a
        // round or turned body can register slightly early.
        if (trig->overlaps(body->world_bounds())) s.next.emplace_back(body->id(), trig->id());
    }
    // Makes the order of the calls follow component indices and not Bullet's internal pair order.
    std::sort(s.next.begin(), s.next.end(), [](auto& a, auto& b) {
        return std::tie(a.first.index, a.second.index) < std::tie(b.first.index, b.second.index);
    });
    auto contains = [](const auto& v, const auto& p) { return std::find(v.begin(), v.end(), p) != v.end(); };
    std::swap(s.contacts, s.next);  // s.next holds the previous frame's contacts now
    const auto& prev = s.next;
    const auto& now = s.contacts;
    for (size_t i = 0; i < prev.size(); ++i) {
        auto p = prev[i];
        if (contains(now, p)) continue;
        // Contacts are kept as ids because either side may have been destroyed since the last
        // pass; a pair with a missing side gets no exit call.
        auto* body = static_cast<Collider*>(world().component(p.first));
        auto* trig = static_cast<Collider*>(world().component(p.second));
        if (body && trig) {
            notify(&trig->game_object(), *body, false);
            // The trigger's handlers have just run and may have destroyed either collider, so both
            // are looked up again before the body's side is told.
            if (world().component(p.first) && world().component(p.second))
                notify(&body->game_object(), *trig, false);
        }
    }
    for (size_t i = 0; i < now.size(); ++i) {
        auto p = now[i];
        if (contains(prev, p)) continue;
        auto* body = static_cast<Collider*>(world().component(p.first));
        auto* trig = static_cast<Collider*>(world().component(p.second));
        if (!body || !trig) continue;
        notify(&trig->game_object(), *body, true);
        // Fetched again for the same reason: the pointers from before the first notify may no
        // longer be valid.
        body = static_cast<Collider*>(world().component(p.first));
        trig = static_cast<Collider*>(world().component(p.second));
        if (body && trig) notify(&body->game_object(), *trig, true);
    }
}

// Exact against each collider's own overlaps(), with triggers and the colliders of `self` left
// out. The first find settles the answer.
bool blocked(const Bounds& box, const GameObject* self) {
    State& st = ps();
    prepare(st, false);
    BlockedCallback cb(box, self);
    st.broadphase.aabbTest(bt(box.min), bt(box.max), cb);
    return cb.found;
}

bool sweep_capsule(Vec3 from, Vec3 to, float radius, float height, const GameObject* self, SweepHit& hit,
                   Against against) {
    // The capsule stands upright along y and `height` includes the round ends: 1.8 with radius 0.3
    // leaves a straight part of 1.2. `from` and `to` are its centre.
    btCapsuleShape shape(radius, std::max(0.0f, height - 2 * radius));
    return sweep(shape, from, to, Quat::identity(), self, hit, against);
}

bool sweep_box(Vec3 from, Vec3 to, Quat rotation, Vec3 half_extents, const GameObject* self, SweepHit& hit,
               Against against) {
    // Already half sizes, so no halving here, unlike build_shape; a negative one counts by its
    // absolute value.
    btBoxShape shape(bt(abs3(half_extents)));
    return sweep(shape, from, to, rotation, self, hit, against);
}

bool sweep_sphere(Vec3 from, Vec3 to, float radius, const GameObject* self, SweepHit& hit, Against against) {
    btSphereShape shape(radius);
    return sweep(shape, from, to, Quat::identity(), self, hit, against);
}

bool penetrates_box(Vec3 center, Quat rotation, Vec3 half_extents, const GameObject* self, float tolerance) {
    State& st = ps();
    prepare(st, false);
    btBoxShape shape(bt(abs3(half_extents)));
    // A temporary object that is never added to the world. Bullet tests it against what is there,
    // and it is gone when the function returns.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(bt(rotation), bt(center)));
    // The answer is only yes or no, so the first contact deeper than the tolerance ends the
    // search.
    PenetrationCallback cb(&probe, self, tolerance, true);
    st.world.contactTest(&probe, cb);
    return cb.found;
}

Vec3 push_out_capsule(Vec3 center, float radius, float height, const GameObject* self, float tolerance) {
    State& st = ps();
    prepare(st, false);
    btCapsuleShape shape(radius, std::max(0.0f, height - 2 * radius));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    // Passes false to see every contact: the returned push is the sum over all that are deeper
    // than the tolerance.
    PenetrationCallback cb(&probe, self, tolerance, false);
    st.world.contactTest(&probe, cb);
    return cb.out;
}

void moved(GameObject& obj) {
    State& st = ps();
    for (const auto& comp : obj.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()))
            if (int32_t slot = PhysicsAccess::slot(*c); slot >= 0) {
                // Stays set for as long as the collider keeps its entry, so a static moved once is
                // placed again in every later pass.
                st.entries[slot]->mover = true;
                mark_pending(st, slot);  // its role too, should it have come under a Rigidbody
            }
    // Children move along with their parent, so their colliders are marked too.
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) moved(*child);
}

void reset() {
    held().state.reset();
    // Makes every slot handed out so far invalid at once. A collider that joined in epoch 1 gets
    // -1 from PhysicsAccess::slot in epoch 2, and its later leave() touches nothing in the new
    // world.
    ++held().epoch;
}

}  // namespace Physics

namespace {
// Runs during static initialisation and hands this layer's functions to the core's hooks, so the
// core can call them without naming physics. The variable exists only to make the calls happen.
[[maybe_unused]] const bool hooked = (layer_hooks::set_contact_pass(&Physics::dispatch_contacts),
                                      layer_hooks::add_reset(&Physics::reset),
                                      layer_hooks::set_reparented(&Physics::moved), true);
}  // namespace
}  // namespace fd
