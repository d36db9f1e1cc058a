// The level's navigation mesh from its solid colliders, mended where doors move.
#include "engine/nav/walkable_world.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <system_error>

#include "engine/actors/character.h"
#include "engine/animation/tween.h"
#include "engine/core/scenes.h"
#include "engine/physics/physics.h"

namespace fd {
namespace {

float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool moves_by_itself(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (o->get_component<Rigidbody>() || o->get_component<CharacterMovement>()) return true;
    return false;
}

bool animated(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (o->get_component<TweenAnimation>()) return true;
    return false;
}

// Every solid box and mesh of the level's world, as the walker meets them.
template <class F>
void each_solid(GameObject& obj, F&& fn) {
    if (!obj.active_in_hierarchy()) return;
    for (const auto& c : obj.components()) {
        auto* col = dynamic_cast<Collider*>(c.get());
        if (col && !col->is_trigger && col->enabled()) fn(obj, *col);
    }
    for (ObjectId id : obj.children())
        if (GameObject* child = world().object(id)) each_solid(*child, fn);
}

void add_collider(NavGeometry& g, GameObject& obj, Collider& c) {
    Mat4 m = obj.transform().local_to_world();
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        g.add_box(m, box->center, box->size);
    } else if (auto* mesh = dynamic_cast<TriangleMeshCollider*>(&c)) {
        const TriangleSoup* soup = mesh->triangles().get();
        if (!soup) return;
        const size_t n = soup->vertices.size();
        for (size_t i = 0; i + 2 < soup->indices.size(); i += 3) {
            uint32_t a = soup->indices[i], b = soup->indices[i + 1], c3 = soup->indices[i + 2];
            if (a >= n || b >= n || c3 >= n) continue;
            g.add_triangle(m.transform_point(soup->vertices[a]), m.transform_point(soup->vertices[b]),
                           m.transform_point(soup->vertices[c3]));
        }
    } else {
        Bounds b = c.world_bounds();
        g.add_box(Mat4{}, (b.min + b.max) * 0.5f, b.max - b.min);
    }
}

// A fingerprint of the world's triangles, to tell whether a built mesh still fits it.
uint64_t geometry_print(const NavGeometry& g) {
    uint64_t h = 1469598103934665603ull ^ g.verts.size();
    for (float f : g.verts) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

}  // namespace

void WalkableWorld::begin() {
    ready_ = false;
    movers_.clear();
    door_check_ = 0;
}

WalkableWorld::~WalkableWorld() {
    if (job_.valid()) job_.wait();
}

void WalkableWorld::gather_movers_into_scratch() {
    snapshot_.reset();
    scratch_ = statics_;
    for (const Mover& m : movers_)
        if (GameObject* o = m.obj.get())
            each_solid(*o, [&](GameObject& obj, Collider& c) { add_collider(scratch_, obj, c); });
}

// From every solid collider that does not move by itself, with the open ground under it all.
bool WalkableWorld::ensure() {
    if (ready_) return true;
    statics_ = NavGeometry{};
    movers_.clear();
    for (GameObject* root : world().roots(world().scenes().active_scene()))
        each_solid(*root, [&](GameObject& obj, Collider& c) {
            if (moves_by_itself(obj)) return;
            if (animated(obj)) {
                Bounds b = c.world_bounds();
                movers_.push_back({GameObjectRef(&obj), b.min, b.max});
                return;
            }
            add_collider(statics_, obj, c);
        });
    if (statics_.empty()) return false;  // the level's world is not on yet: later
    ready_ = true;
    Vec3 lo = statics_.min - Vec3{10, 0, 10}, hi = statics_.max + Vec3{10, 0, 10};
    statics_.add_triangle({lo.x, 0, lo.z}, {lo.x, 0, hi.z}, {hi.x, 0, hi.z});
    statics_.add_triangle({lo.x, 0, lo.z}, {hi.x, 0, hi.z}, {hi.x, 0, lo.z});
    gather_movers_into_scratch();
    // Fine cells, so a 0.9 m door stays open; the walker's own radius, so a path does not
    // cut a door jamb closer than its capsule can; tiles are built where paths go.
    // The same world as the last level: the tiles built then still hold.
    uint64_t print = geometry_print(scratch_);
    if (print == print_ && nav_.tile_count() > 0) return true;
    print_ = print;
    // Another layout: what the worker makes now fits none of its tiles.
    if (job_.valid()) job_.get();
    queued_.clear();
    nav_.prepare(scratch_, NavConfig{.cell = 0.1f, .agent_radius = 0.25f, .tile = 16});
    return true;
}

void WalkableWorld::prefetch(Vec3 lo, Vec3 hi) {
    if (!ensure()) return;
    nav_.claim_area(lo, hi, queued_);
    if (!job_.valid()) start_job();
}

void WalkableWorld::start_job() {
    if (queued_.empty()) return;
    if (!snapshot_) snapshot_ = std::make_shared<const NavGeometry>(scratch_);
    std::vector<NavTilePlace> places;
    places.swap(queued_);
    const NavTileRecipe recipe = nav_.recipe();
    try {
        job_ = std::async(std::launch::async, [recipe, geometry = snapshot_, places = std::move(places)] {
            return recipe.make(*geometry, places);
        });
    } catch (const std::system_error&) {
        // No thread to be had: made here, as before there was a worker.
        NavTiles made = recipe.make(*snapshot_, places);
        nav_.install(made);
    }
}

void WalkableWorld::finish_job() {
    if (!job_.valid()) return;
    NavTiles made = job_.get();
    nav_.install(made);
}

bool WalkableWorld::settle() {
    // Replaying runs take the worker's tiles in only when a walk needs them: when the
    // worker is done must not change what a run does.
    if (!go_without_) return false;
    bool came = false;
    if (job_.valid() && job_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        finish_job();
        came = true;
    }
    if (!job_.valid()) start_job();
    return came;
}

bool WalkableWorld::watch_doors(float dt) {
    door_check_ -= dt;
    if (!ready_ || door_check_ > 0 || movers_.empty()) return false;
    door_check_ = 0.5f;
    bool mended = false;
    for (Mover& m : movers_) {
        GameObject* o = m.obj.get();
        if (!o) continue;
        Bounds now = Bounds::none();
        each_solid(*o, [&](GameObject&, Collider& c) { now.add(c.world_bounds()); });
        if ((now.min - m.min).length() < 0.05f && (now.max - m.max).length() < 0.05f) continue;
        Vec3 lo{std::min(now.min.x, m.min.x), 0, std::min(now.min.z, m.min.z)};
        Vec3 hi{std::max(now.max.x, m.max.x), 0, std::max(now.max.z, m.max.z)};
        m.min = now.min;
        m.max = now.max;
        if (go_without_) {
            // Made again on the worker from the world as it is now; the old tiles serve meanwhile.
            gather_movers_into_scratch();
            nav_.remake_area(lo, hi, queued_);
        } else {
            // The worker's tiles in first, so that those by the door are made again too.
            finish_job();
            gather_movers_into_scratch();
            nav_.rebuild_area(scratch_, lo, hi);
        }
        mended = true;
    }
    if (mended) {
        ++mends_;
        print_ = 0;  // the world the tiles were made from has changed
        if (!job_.valid()) start_job();  // from the world as it is now
    }
    return mended;
}

bool WalkableWorld::walk(Vec3 from, Vec3 to, std::vector<Vec3>& out) {
    out.clear();
    bool found = false;
    // The tiles round both ends first, then a wider area for a way round; no building
    // here is bigger. A goal across town is a drive's: no tile on the way is built.
    const bool walkable_distance = ground(from, to) < kWalkReach;
    for (float margin : {12.0f, kWidestLook}) {
        if (!walkable_distance || !ensure()) break;
        Vec3 lo{std::min(from.x, to.x) - margin, 0, std::min(from.z, to.z) - margin};
        Vec3 hi{std::max(from.x, to.x) + margin, 0, std::max(from.z, to.z) + margin};
        if (go_without_) {
            // Not all in: the worker makes the rest, the next walk finds the way.
            nav_.claim_area(lo, hi, queued_);
            if (nav_.claimed_in(lo, hi)) {
                if (!job_.valid()) start_job();
                break;
            }
        } else if (job_.valid() && nav_.claimed_in(lo, hi)) {
            finish_job();
            start_job();  // the round asked for meanwhile
        }
        nav_.ensure_area(scratch_, lo, hi);
        // The floor right by the goal first: a wider look may find the far side of its wall.
        Vec3 end = to;
        bool near = nav_.nearest_point({to.x, from.y, to.z}, 0.8f, end) ||
                    nav_.nearest_point({to.x, from.y, to.z}, 2.5f, end);
        if (near && nav_.find_path(from, end, out)) {
            found = true;
            break;
        }
    }
    // The mesh ends short of things that stand in the way; the last metre is straight.
    if (!found) out.clear();
    out.push_back({to.x, from.y, to.z});
    return found;
}

}  // namespace fd
