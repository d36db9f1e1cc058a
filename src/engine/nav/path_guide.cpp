// The path guide: finds the way, keeps it from the guided one's feet, lays the dashes.
#include "engine/nav/path_guide.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/animation/cutscene.h"
#include "engine/core/scenes.h"
#include "engine/nav/roads.h"
#include "engine/render/mesh.h"
#include "engine/ui/navhud.h"

namespace fd {
namespace {

float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The point of segment [a, b] nearest `p` on the ground plane, and how far along it lies.
Vec3 nearest_on(Vec3 a, Vec3 b, Vec3 p, float& t) {
    Vec3 ab{b.x - a.x, 0, b.z - a.z};
    float l2 = ab.x * ab.x + ab.z * ab.z;
    t = l2 > 1e-8f ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / l2, 0.0f, 1.0f) : 0.0f;
    return a + (b - a) * t;
}

const NavMarker* nearest_marker(Vec3 from) {
    const NavMarker* best = nullptr;
    float d = 1e30f;
    for (const Ref<NavMarker>& r : NavHud::markers()) {
        const NavMarker* m = r.get();
        if (!m || !m->is_active_and_enabled()) continue;
        float e = ground(m->world_point(), from);
        if (e < d) d = e, best = m;
    }
    return best;
}

constexpr float kLift = 0.04f;      // dashes lie this far above the floor
constexpr float kRoadLift = 0.12f;  // and above the road's centre line
constexpr float kOffWay = 1.2f;     // farther than this from the way on foot: a new one
constexpr float kOffRoad = 12.0f;   // and at the wheel
constexpr float kRoadRepath = 3.0f;

}  // namespace

void PathGuide::awake() {
    // Every dash made once: laying them out moves them, and nothing is made per frame.
    std::shared_ptr<Mesh> mesh = make_primitive(PrimitiveType::Sphere, {1, 1, 1});
    dash_objects_.clear();
    for (int i = 0; i < std::clamp(dashes, 0, 256); ++i) {
        GameObject* d = world().create_object("Dash", game_object().scene(), &game_object());
        d->add_component<MeshFilter>()->set_shared_mesh(mesh);
        MeshRenderer* r = d->add_component<MeshRenderer>();
        r->material = material;
        r->cast_shadows = false;
        d->set_active(false);
        dash_objects_.push_back(GameObjectRef(d));
    }
    path_.reserve(256);
    way_.reserve(256);
    walkable_.begin();
    // In the window frames go on while the worker makes tiles; runs that replay exactly wait.
    walkable_.set_walks_go_without(world().scenes().frames_run_during_reads());
    prefetched_ = false;
}

void PathGuide::on_disable() {
    hide();
    NavHud::clear_route();
}

void PathGuide::hide() {
    for (const GameObjectRef& r : dash_objects_)
        if (GameObject* d = r.get(); d && d->active_self()) d->set_active(false);
}

void PathGuide::update() {
    const float dt = Time::delta_time();
    ThirdPersonInput* in = ThirdPersonInput::controlled();
    GameObject* walker = in ? &in->game_object() : nullptr;
    GameObject* car = nullptr;
    if (!walker)
        if (auto* v = world().find_object_of_type<VehicleController>(); v && v->game_object().active_in_hierarchy())
            car = &v->game_object();
    const CutscenePlayer* cut = world().find_object_of_type<CutscenePlayer>();
    GameObject* guided = walker ? walker : car;
    const NavMarker* goal = guided ? nearest_marker(guided->transform().position()) : nullptr;
    if (!goal || (cut && cut->is_playing())) {
        has_way_ = false;
        way_.clear();
        length_ = 0;
        hide();
        NavHud::clear_route();
        return;
    }
    const Vec3 from = guided->transform().position();
    const Vec3 at = goal->world_point();
    // The tiles the first walks need, asked of the worker at once: all a walk between the
    // guided one and the goal may look at, or round the guided one when the goal is a drive away.
    if (!prefetched_ && walkable_.ensure()) {
        const Vec3 r{WalkableWorld::kWidestLook, 0, WalkableWorld::kWidestLook};
        const bool walk = ground(at, from) < WalkableWorld::kWalkReach;
        const Vec3 far = walk ? at : from;
        walkable_.prefetch(Vec3{std::min(from.x, far.x), 0, std::min(from.z, far.z)} - r,
                           Vec3{std::max(from.x, far.x), 0, std::max(from.z, far.z)} + r);
        prefetched_ = true;
    }
    // A goal in another part of town: the tiles round it made while the player drives there.
    if (goal->id() != goal_marker_ && ground(at, from) >= WalkableWorld::kWalkReach) {
        const Vec3 r{WalkableWorld::kWidestLook, 0, WalkableWorld::kWidestLook};
        walkable_.prefetch(at - r, at + r);
    }
    const bool new_tiles = walkable_.settle();
    walkable_.watch_doors(dt);
    since_path_ += dt;
    bool again = !has_way_ || goal->id() != goal_marker_ || ground(at, goal_at_) > 0.5f || driving_ != (car != nullptr) ||
                 walkable_.mends() != mends_ || new_tiles || since_path_ >= (car ? kRoadRepath : repath);
    driving_ = car != nullptr;
    if (again) {
        goal_marker_ = goal->id();
        goal_at_ = at;
        mends_ = walkable_.mends();
        find_way(from, at);
    }
    follow(from);
    // Strayed from the way (a wrong turn): a new one at once.
    if (!way_.empty() && ground(way_.front(), from) > (driving_ ? kOffRoad : kOffWay)) {
        find_way(from, at);
        follow(from);
    }
    lay_dashes(dt);
    if (way_.size() < 2) {
        NavHud::clear_route();
        return;
    }
    // The arrow turns to the first bend a step or two ahead, so it does not flicker at a corner.
    size_t next = way_.size() - 1;
    for (size_t i = 1; i < way_.size(); ++i)
        if (ground(way_[i], from) > (driving_ ? 8.0f : 1.5f)) {
            next = i;
            break;
        }
    NavHud::set_route(goal, from, way_[next], length_, ground(way_[next], way_.back()) > 0.5f);
}

void PathGuide::find_way(Vec3 from, Vec3 goal) {
    since_path_ = 0;
    has_way_ = true;
    if (!driving_) {
        // No way on the mesh (not made yet, or the goal out of walking reach): the goal
        // itself when near, else no trail rather than one through the walls.
        if (!walkable_.walk(from, goal, path_) && ground(from, goal) > 3.0f) path_.clear();
        return;
    }
    if (!Roads::route(from, goal, path_)) {
        path_.clear();
        return;
    }
    // A car on the road follows the road's own line from where it stands on it (the
    // way then starts there); off it (in the driveway) the way first leads onto it.
    float t = 0;
    const bool on_road = path_.size() >= 2 && ground(nearest_on(path_[0], path_[1], from, t), from) < 6.0f;
    if (!on_road) path_.insert(path_.begin(), from);
}

// The way from the guided one's feet: the found path from its nearest point on.
void PathGuide::follow(Vec3 from) {
    way_.clear();
    length_ = 0;
    if (path_.empty()) return;
    if (path_.size() == 1) {
        way_.push_back(from);
        way_.push_back(path_[0]);
        length_ = ground(from, path_[0]);
        return;
    }
    size_t best = 0;
    float best_d = 1e30f, best_t = 0;
    Vec3 best_p = path_[0];
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        float t;
        Vec3 p = nearest_on(path_[i], path_[i + 1], from, t);
        float d = ground(p, from);
        if (d < best_d - 1e-4f) best_d = d, best = i, best_p = p, best_t = t;
    }
    (void)best_t;
    best_p.y = path_[best].y + (path_[best + 1].y - path_[best].y) * best_t;
    way_.push_back(from);
    Vec3 prev = from;
    if (ground(best_p, from) > 0.05f) {
        way_.push_back(best_p);
        length_ += ground(from, best_p);
        prev = best_p;
    }
    for (size_t i = best + 1; i < path_.size(); ++i) {
        length_ += ground(prev, path_[i]);
        way_.push_back(path_[i]);
        prev = path_[i];
    }
}

// Dashes every `spacing` metres from a little ahead of the feet to the goal, drifting
// towards it, each turned along the way.
void PathGuide::lay_dashes(float dt) {
    const float gap = driving_ ? road_spacing : spacing;
    const float lift = driving_ ? kRoadLift : kLift;
    const Vec3 size = driving_ ? Vec3{0.45f, 0.08f, 1.4f} : Vec3{0.16f, 0.03f, 0.42f};
    const float start = driving_ ? 6.0f : 0.6f;
    phase_ = std::fmod(phase_ + dt * (driving_ ? 6.0f : 1.2f), gap);
    size_t used = 0;
    float along = start + phase_;  // of the next dash, from the way's start
    float walked = 0;
    for (size_t i = 0; i + 1 < way_.size() && used < dash_objects_.size(); ++i) {
        Vec3 a = way_[i], b = way_[i + 1];
        float seg = ground(a, b);
        if (seg < 1e-4f) continue;
        Vec3 dir{(b.x - a.x) / seg, 0, (b.z - a.z) / seg};
        Quat turn = Quat::look_rotation(dir);
        while (along <= walked + seg && used < dash_objects_.size()) {
            float t = (along - walked) / seg;
            // Within the last half metre the goal's own marker says enough.
            if (length_ - along < 0.5f) break;
            GameObject* d = dash_objects_[used].get();
            if (!d) break;
            Vec3 p = a + (b - a) * t;
            p.y = (driving_ ? p.y : std::min(a.y, b.y)) + lift;
            d->transform().set_position(p);
            d->transform().set_rotation(turn);
            d->transform().local_scale = size;
            if (!d->active_self()) d->set_active(true);
            ++used;
            along += gap;
        }
        walked += seg;
    }
    for (size_t i = used; i < dash_objects_.size(); ++i)
        if (GameObject* d = dash_objects_[i].get(); d && d->active_self()) d->set_active(false);
}

void PathGuide::bind(Bind<PathGuide>& b) {
    b.field("material", &PathGuide::material)
        .field("dashes", &PathGuide::dashes)
        .field("spacing", &PathGuide::spacing)
        .field("roadSpacing", &PathGuide::road_spacing)
        .field("repath", &PathGuide::repath);
}
FD_REGISTER(PathGuide);

}  // namespace fd
