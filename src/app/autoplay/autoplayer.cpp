// The machine player at a level: marker, prompt and countdown in; move axes, sprint,
// action key, pedals and steering out.
#include "app/autoplay/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/animation/cutscene.h"
#include "engine/animation/tween.h"
#include "engine/core/input.h"
#include "engine/core/scenes.h"
#include "engine/nav/roads.h"
#include "engine/physics/physics.h"
#include "engine/ui/navhud.h"
#include "engine/ui/ui.h"
#include "level/level_director.h"
#include "level/level_timer.h"
#include "tasks/task_prompt.h"

namespace fd {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTownSpeed = 40;       // km/h
constexpr float kStallSeconds = 3.0f;  // no progress for this long: try something else
constexpr int kTriesBeforeGivingUp = 6;

float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float yaw_deg(Vec3 dir) { return std::atan2(dir.x, dir.z) * 180 / kPi; }

float wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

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

void release_all() {
    Input::set_axis(0, 0);
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Sprint}) Input::set_key(k, false);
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

void LevelPlayer::begin(int level) {
    run_ = LevelRun{};
    run_.level = level;
    nav_ready_ = false;
    has_plan_ = false;
    last_marker_ = nullptr;
    best_remaining_ = 1e30f;
    since_progress_ = 0;
    unstick_tries_ = 0;
    unstick_left_ = 0;
    last_prompt_.clear();
    refused_prompt_.clear();
    prompt_held_ = 0;
    movers_.clear();
}

// The navigation mesh is built once the level's world is switched on: from every solid
// collider that does not move by itself, with the open ground under it all.
void LevelPlayer::ensure_nav() {
    if (nav_ready_) return;
    nav_ready_ = true;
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
    if (statics_.empty()) {
        nav_ready_ = false;  // the level's world is not on yet (a menu, a set-up to come): later
        return;
    }
    Vec3 lo = statics_.min - Vec3{10, 0, 10}, hi = statics_.max + Vec3{10, 0, 10};
    statics_.add_triangle({lo.x, 0, lo.z}, {lo.x, 0, hi.z}, {hi.x, 0, hi.z});
    statics_.add_triangle({lo.x, 0, lo.z}, {hi.x, 0, hi.z}, {hi.x, 0, lo.z});
    scratch_ = statics_;
    for (const Mover& m : movers_)
        if (GameObject* o = m.obj.get())
            each_solid(*o, [&](GameObject& obj, Collider& c) { add_collider(scratch_, obj, c); });
    // Fine cells, so a 0.9 m door stays open; the walker's own radius, so a path does not
    // cut a door jamb closer than its capsule can; tiles are built where paths go.
    // The same world as the last level played: the tiles built then still hold.
    uint64_t print = geometry_print(scratch_);
    if (print == nav_print_ && nav_.tile_count() > 0) return;
    nav_print_ = print;
    nav_.prepare(scratch_, NavConfig{.cell = 0.1f, .agent_radius = 0.25f, .tile = 16});
}

// A door that opened or closed changes the mesh where it stands.
void LevelPlayer::watch_doors(float dt) {
    door_check_ -= dt;
    if (door_check_ > 0 || movers_.empty()) return;
    door_check_ = 0.5f;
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
        scratch_ = statics_;
        for (const Mover& k : movers_)
            if (GameObject* ko = k.obj.get())
                each_solid(*ko, [&](GameObject& obj, Collider& c) { add_collider(scratch_, obj, c); });
        nav_.rebuild_area(scratch_, lo, hi);
        has_plan_ = false;
    }
}

LevelPlayer::Goal LevelPlayer::current_goal() const {
    Goal g;
    GameObject* player = NavHud::player().get();
    Vec3 from = player ? player->transform().position() : Vec3{};
    float best = 1e30f;
    for (const Ref<NavMarker>& r : NavHud::markers()) {
        const NavMarker* m = r.get();
        if (!m || !m->is_active_and_enabled()) continue;
        Vec3 p = m->world_point();
        float d = ground(p, from);
        if (d < best) best = d, g = {true, p, m};
    }
    return g;
}

void LevelPlayer::think(float dt) {
    release_all();
    if (auto* cut = world().find_object_of_type<CutscenePlayer>(); cut && cut->is_playing()) {
        Input::set_key(Key::Action, false);
        return;
    }
    ThirdPersonInput* in = ThirdPersonInput::controlled();
    GameObject* walker = in ? &in->game_object() : nullptr;
    VehicleController* car = walker ? nullptr : world().find_object_of_type<VehicleController>();
    if (car && !car->game_object().active_in_hierarchy()) car = nullptr;
    if (!walker && !car) return;
    ensure_nav();
    watch_doors(dt);

    if (walker) {
        const TaskPrompt* prompt = TaskPrompt::instance().get();
        const Text* label = prompt ? prompt->label.get() : nullptr;
        if (label && label->game_object().active_in_hierarchy() && !label->text.empty()) {
            if (act_on_prompt(*prompt, label->text)) return;
        } else {
            refused_prompt_.clear();
        }
    }
    last_prompt_.clear();
    prompt_held_ = 0;
    Input::set_key(Key::Action, false);

    Goal goal = current_goal();
    if (!goal.some) return;
    if (goal.marker != last_marker_) {
        if (last_marker_) ++run_.steps;
        last_marker_ = goal.marker;
        has_plan_ = false;
        unstick_tries_ = 0;
        best_remaining_ = 1e30f;
        since_progress_ = 0;
    }
    if (walker) walk(*walker, goal, dt);
    else drive(car->game_object(), goal, dt);
}

// Holds the action key while the prompt stays; a new prompt gets a fresh press.
bool LevelPlayer::act_on_prompt(const TaskPrompt& prompt, const std::string& text) {
    if (text == refused_prompt_) return false;
    refused_prompt_.clear();  // another prompt: what was refused may do now (the hands changed)
    const Text* message = prompt.message.get();
    const bool message_shown = message && message->game_object().active_in_hierarchy();
    if (text != last_prompt_) {
        last_prompt_ = text;
        prompt_held_ = 0;
        message_at_press_ = message_shown;
        Input::set_key(Key::Action, false);  // a key that goes down again next frame
        return true;
    }
    // A message after the press ("That doesn't go here", the hands are full): a player
    // reads it and goes on to the marker.
    if (!message_shown) message_at_press_ = false;
    if (prompt_held_ > 0 && message_shown && !message_at_press_) {
        refused_prompt_ = text;
        prompt_held_ = 0;
        Input::set_key(Key::Action, false);
        return false;
    }
    prompt_held_ += Time::delta_time();
    // A press that ends nothing is let go and tried again, as a player would; a hold whose
    // ring still fills is kept however long it asks.
    const Image* ring = prompt.ring.get();
    bool filling = ring && ring->game_object().active_in_hierarchy() && ring->fill > 0 && ring->fill < 1;
    bool hold = prompt_held_ < 12.0f || filling;
    Input::set_key(Key::Action, hold);
    if (!hold) prompt_held_ = 0;
    return true;
}

void LevelPlayer::plan_walk(Vec3 from, Vec3 to) {
    path_.clear();
    // The tiles round both ends first, then a wider area for a way round; no building
    // here is bigger, so a goal still not reached is walked to straight (and the stuck
    // detector takes over) rather than building the whole town.
    bool found = false;
    // A goal across town is a drive's, seen for the frame before the car is taken: no
    // walk there is planned, so no tile on the way is built.
    const bool walkable_distance = ground(from, to) < 60.0f;
    for (float margin : {12.0f, 48.0f}) {
        if (!walkable_distance) break;
        Vec3 lo{std::min(from.x, to.x) - margin, 0, std::min(from.z, to.z) - margin};
        Vec3 hi{std::max(from.x, to.x) + margin, 0, std::max(from.z, to.z) + margin};
        nav_.ensure_area(scratch_, lo, hi);
        // The floor right by the goal first: a wider look may find the far side of its wall.
        Vec3 end = to;
        bool near = nav_.nearest_point({to.x, from.y, to.z}, 0.8f, end) ||
                    nav_.nearest_point({to.x, from.y, to.z}, 2.5f, end);
        if (near && nav_.find_path(from, end, path_)) {
            found = true;
            break;
        }
    }
    // The mesh ends short of things that stand in the way; the last metre is straight.
    if (!found) path_.clear();
    path_.push_back({to.x, from.y, to.z});
    next_ = 0;
    planned_goal_ = to;
    has_plan_ = true;
    driving_plan_ = false;
}

void LevelPlayer::walk(GameObject& walker, const Goal& goal, float dt) {
    Vec3 pos = walker.transform().position();
    if (!has_plan_ || driving_plan_ || ground(goal.at, planned_goal_) > 0.5f) plan_walk(pos, goal.at);
    while (next_ + 1 < path_.size() && ground(pos, path_[next_]) < 0.35f) ++next_;
    Vec3 aim = path_[next_];
    float remaining = ground(pos, aim);
    for (size_t i = next_ + 1; i < path_.size(); ++i) remaining += ground(path_[i - 1], path_[i]);
    if (remaining < 0.15f) return;

    Vec3 dir{aim.x - pos.x, 0, aim.z - pos.z};
    if (unstick_left_ > 0) {
        unstick_left_ -= dt;
        dir = unstick_dir_;
        Input::set_key(Key::Action, true);  // a closed door opens with the action key
    }
    float len = std::hypot(dir.x, dir.z);
    if (len < 1e-4f) return;
    dir = dir * (1 / len);
    // Someone standing in the way (a family member, a passer-by) is walked round on the right.
    SweepHit hit;
    Vec3 chest = pos + Vec3{0, 0.9f, 0};
    if (Physics::sweep_capsule(chest, chest + dir * 1.2f, 0.3f, 1.6f, &walker, hit, Physics::Bodies))
        dir = (dir + Vec3{dir.z, 0, -dir.x} * 1.5f).normalized();
    ThirdPersonInput* in = walker.get_component<ThirdPersonInput>();
    ThirdPersonCamera* cam = in ? in->camera.get() : nullptr;
    float view = (cam ? cam->yaw : 0) * kPi / 180;
    Vec3 fwd{std::sin(view), 0, std::cos(view)}, right{std::cos(view), 0, -std::sin(view)};
    Input::set_axis(dir.x * right.x + dir.z * right.z, dir.x * fwd.x + dir.z * fwd.z);
    Input::set_key(Key::Sprint, remaining > 1.5f);
    watch_progress(pos, remaining, dt);
}

void LevelPlayer::drive(GameObject& car_obj, const Goal& goal, float dt) {
    auto* car = car_obj.get_component<VehicleController>();
    Vec3 pos = car_obj.transform().position();
    if (!has_plan_ || !driving_plan_ || ground(goal.at, planned_goal_) > 2.0f) {
        if (!Roads::route(pos, goal.at, path_)) path_.assign(1, goal.at);
        // Keep to the right of the centre line between road points.
        for (size_t i = 0; i + 1 < path_.size(); ++i) {
            Vec3 a = i ? path_[i - 1] : pos, b = path_[i + 1];
            Vec3 along{b.x - a.x, 0, b.z - a.z};
            float l = std::hypot(along.x, along.z);
            if (l > 1e-3f) path_[i] = path_[i] + Vec3{along.z / l, 0, -along.x / l} * 1.75f;
        }
        next_ = 0;
        planned_goal_ = goal.at;
        has_plan_ = true;
        driving_plan_ = true;
    }
    while (next_ + 1 < path_.size() && ground(pos, path_[next_]) < 7.0f) ++next_;
    Vec3 aim = path_[next_];
    float remaining = ground(pos, aim);
    for (size_t i = next_ + 1; i < path_.size(); ++i) remaining += ground(path_[i - 1], path_[i]);

    float heading = yaw_deg(car_obj.transform().forward());
    float error = wrap(yaw_deg({aim.x - pos.x, 0, aim.z - pos.z}) - heading);
    float target = std::abs(error) > 35 ? 15 : kTownSpeed;
    target = std::min(target, 6 + remaining * 1.5f);
    float speed = car ? car->speed : 0;

    if (unstick_left_ > 0) {  // back off what is in the way, wheels turned the other way
        unstick_left_ -= dt;
        Input::set_key(Key::Down, true);
        Input::set_key(error > 0 ? Key::Left : Key::Right, true);
        watch_progress(pos, remaining, dt);
        return;
    }
    // A car or a person on the road ahead: wait behind it.
    SweepHit hit;
    Vec3 fwd = car_obj.transform().forward(), mid = pos + Vec3{0, 0.75f, 0};
    float look = 4 + std::max(0.0f, speed) * 0.35f;
    if (Physics::sweep_box(mid + fwd * 2.3f, mid + fwd * (2.3f + look), car_obj.transform().rotation(),
                           {0.8f, 0.6f, 0.2f}, &car_obj, hit, Physics::Bodies))
        target = 0;
    if (std::abs(error) > 4) Input::set_key(error > 0 ? Key::Right : Key::Left, true);
    if (target > 0 && speed < target - 2) Input::set_key(Key::Up, true);
    else if (speed > target + (target > 0 ? 4 : 0.5f)) Input::set_key(Key::Down, true);
    watch_progress(pos, remaining, dt);
}

// No progress for a while: plan again, then back off or sidestep, then give up and say where.
void LevelPlayer::watch_progress(Vec3 at, float remaining, float dt) {
    if (remaining < best_remaining_ - 0.3f) {
        best_remaining_ = remaining;
        since_progress_ = 0;
        return;
    }
    since_progress_ += dt;
    if (since_progress_ < kStallSeconds) return;
    since_progress_ = 0;
    best_remaining_ = remaining;
    ++unstick_tries_;
    if (unstick_tries_ > kTriesBeforeGivingUp) {
        run_.stuck = true;
        run_.stuck_at = at;
        const Text* bar = nullptr;
        if (LevelDirector* gm = LevelDirector::instance().get())
            if (GameObject* tb = gm->task_bar.task_bar_level.get())
                if (GameObject* msg = tb->child(0)) bar = msg->get_component<Text>();
        run_.stuck_step = bar ? bar->text : std::string();
        return;
    }
    has_plan_ = false;
    if (unstick_tries_ % 2 == 0) {
        unstick_left_ = driving_plan_ ? 1.5f : 0.8f;
        float side = (unstick_tries_ % 4 == 0) ? 1.0f : -1.0f;
        Vec3 d{planned_goal_.x - at.x, 0, planned_goal_.z - at.z};
        float l = std::max(1e-3f, std::hypot(d.x, d.z));
        unstick_dir_ = Vec3{d.z / l * side - d.x / l * 0.3f, 0, -d.x / l * side - d.z / l * 0.3f};
    }
}

void LevelPlayer::observe() {
    if (LevelTimer* t = LevelTimer::instance().get()) {
        double left = t->time_remaining;
        if (LevelDirector* gm = LevelDirector::instance().get())
            if (run_.level >= 0 && run_.level < static_cast<int>(gm->catalogue.timer_levels.size()))
                run_.countdown = gm->catalogue.timer_levels[run_.level];
        if (run_.countdown > 0 && left <= run_.countdown) run_.time_used = run_.countdown - left;
    }
}

}  // namespace fd
