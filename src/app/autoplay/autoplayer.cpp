// The machine player at a level: marker, prompt and countdown in; move axes, sprint,
// action key, pedals and steering out.
#include "app/autoplay/autoplayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/camera_clearance.h"
#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/animation/cutscene.h"
#include "engine/animation/tween.h"
#include "engine/core/input.h"
#include "engine/core/scenes.h"
#include "engine/nav/roads.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/ui/navhud.h"
#include "engine/ui/ui.h"
#include "level/level_director.h"
#include "level/level_timer.h"
#include "tasks/task_prompt.h"
#include "world/route_follower.h"

namespace fd {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTownSpeed = 40;       // km/h
constexpr float kStallSeconds = 3.0f;  // no progress for this long: try something else
constexpr float kHeadRadius = 0.12f;        // a grown-up's head, hair and all
constexpr float kHeadShareUnfaded = 0.025f;  // of the view, times how much of the figure shows
constexpr int kTriesBeforeGivingUp = 6;

float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float yaw_deg(Vec3 dir) { return std::atan2(dir.x, dir.z) * 180 / kPi; }

float wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg <= -180) deg += 360;
    return deg;
}

void release_all() {
    Input::set_axis(0, 0);
    for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Sprint}) Input::set_key(k, false);
}

}  // namespace

void LevelPlayer::begin(int level) {
    run_ = LevelRun{};
    run_.level = level;
    has_plan_ = false;
    last_marker_ = nullptr;
    best_remaining_ = 1e30f;
    since_progress_ = 0;
    unstick_tries_ = 0;
    unstick_left_ = 0;
    last_prompt_.clear();
    refused_prompt_.clear();
    prompt_held_ = 0;
    camera_clock_ = 0;
    prompt_seen_ = goal_seen_ = Noticed{};
    walkable_.begin();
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
    if (!as_player_) {
        walkable_.ensure();
        if (walkable_.watch_doors(dt)) has_plan_ = false;
    }

    if (walker) {
        const TaskPrompt* prompt = TaskPrompt::instance().get();
        const Text* label = prompt ? prompt->label.get() : nullptr;
        if (label && label->game_object().active_in_hierarchy() && !label->text.empty()) {
            // A person takes a moment to read a new prompt before pressing.
            if (as_player_ && !react(prompt_seen_, label, label->text, dt)) return;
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
    if (as_player_) {
        static const std::string none;
        if (!react(goal_seen_, goal.marker, none, dt)) return;
        if (walker) walk_by_sight(*walker, goal, dt);
        else drive_by_sight(car->game_object(), goal, dt);
        return;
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
    walkable_.walk(from, to, path_);
    next_ = 0;
    planned_goal_ = to;
    has_plan_ = true;
    driving_plan_ = false;
}

bool LevelPlayer::heading(GameObject& walker, Vec3 pos, Vec3 aim, float dt, Vec3& dir) {
    dir = {aim.x - pos.x, 0, aim.z - pos.z};
    if (unstick_left_ > 0) {
        unstick_left_ -= dt;
        dir = unstick_dir_;
        Input::set_key(Key::Action, true);  // a closed door opens with the action key
    }
    float len = std::hypot(dir.x, dir.z);
    if (len < 1e-4f) return false;
    dir = dir * (1 / len);
    // Someone standing in the way (a family member, a passer-by) is walked round on the right.
    SweepHit hit;
    Vec3 chest = pos + Vec3{0, 0.9f, 0};
    if (Physics::sweep_capsule(chest, chest + dir * 1.2f, 0.3f, 1.6f, &walker, hit, Physics::Bodies))
        dir = (dir + Vec3{dir.z, 0, -dir.x} * 1.5f).normalized();
    return true;
}

void LevelPlayer::walk(GameObject& walker, const Goal& goal, float dt) {
    Vec3 pos = walker.transform().position();
    if (!has_plan_ || driving_plan_ || ground(goal.at, planned_goal_) > 0.5f) plan_walk(pos, goal.at);
    while (next_ + 1 < path_.size() && ground(pos, path_[next_]) < 0.35f) ++next_;
    Vec3 aim = path_[next_];
    float remaining = ground(pos, aim);
    for (size_t i = next_ + 1; i < path_.size(); ++i) remaining += ground(path_[i - 1], path_[i]);
    if (remaining < 0.15f) return;

    Vec3 dir;
    if (!heading(walker, pos, aim, dt, dir)) return;
    ThirdPersonInput* in = walker.get_component<ThirdPersonInput>();
    ThirdPersonCamera* cam = in ? in->camera.get() : nullptr;
    float view = (cam ? cam->yaw : 0) * kPi / 180;
    Vec3 fwd{std::sin(view), 0, std::cos(view)}, right{std::cos(view), 0, -std::sin(view)};
    Input::set_axis(dir.x * right.x + dir.z * right.z, dir.x * fwd.x + dir.z * fwd.z);
    Input::set_key(Key::Sprint, remaining > 1.5f);
    watch_progress(pos, remaining, dt);
}

void LevelPlayer::drive(GameObject& car_obj, const Goal& goal, float dt) {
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
    steer_to(car_obj, aim, remaining, dt);
}

// Throttle, brake and steering towards `aim`, slowing for bends, the goal and what is ahead.
void LevelPlayer::steer_to(GameObject& car_obj, Vec3 aim, float remaining, float dt) {
    auto* car = car_obj.get_component<VehicleController>();
    Vec3 pos = car_obj.transform().position();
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
                           {1.0f, 0.6f, 0.2f}, &car_obj, hit, Physics::Bodies)) {
        // Traffic coming the other way (it waits, then backs off, for what comes at it):
        // keep right of it while there is room on the right (no kerb, nothing there).
        // Anything else: wait behind it.
        const GameObject* other = hit.collider ? hit.collider->game_object().parent() : nullptr;
        SweepHit side;
        const Vec3 right{fwd.z, 0, -fwd.x}, body = pos + Vec3{0, 0.85f, 0};
        if (other && other->get_component<RouteFollower>() && dot(other->transform().forward(), fwd) < -0.5f &&
            !Physics::sweep_box(body, body + right * 1.5f, car_obj.transform().rotation(), {0.9f, 0.55f, 2.1f},
                                &car_obj, side)) {
            target = std::min(target, 10.0f);
            error = std::max(error, 10.0f);
        } else {
            target = 0;
        }
    }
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

void LevelPlayer::watch_camera() {
    camera_clock_ += Time::delta_time();
    if (camera_clock_ < 0.5) return;
    camera_clock_ = 0;
    if (auto* cut = world().find_object_of_type<CutscenePlayer>(); cut && cut->is_playing()) return;
    ThirdPersonInput* in = ThirdPersonInput::controlled();
    ThirdPersonCamera* cam = in ? in->camera.get() : nullptr;
    if (!cam || !cam->is_active_and_enabled() || cam->target().get() != &in->game_object()) return;
    const Vec3 at = cam->transform().position();
    ++run_.camera_samples;
    const bool inside =
        Physics::penetrates_box(at, cam->transform().rotation(), {0.1f, 0.1f, 0.1f}, &in->game_object(), 0.005f);
    // The played figure's head, as much of it as shows, covers no more than a small share
    // of the view: nearer, it fades.
    const Camera* lens = cam->game_object().get_component<Camera>();
    const float share = head_share_of_view((at - cam->pivot()).length(), kHeadRadius,
                                           lens ? lens->field_of_view : 60.0f, 16.0f / 9.0f);
    const bool in_the_face = share * cam->figure_opacity() > kHeadShareUnfaded;
    if (!inside && !in_the_face) return;
    if (run_.camera_faults++ == 0) run_.camera_fault_at = at;
}

void LevelPlayer::observe() {
    watch_camera();
    if (LevelTimer* t = LevelTimer::instance().get()) {
        double left = t->time_remaining;
        if (LevelDirector* gm = LevelDirector::instance().get())
            if (run_.level >= 0 && run_.level < static_cast<int>(gm->catalogue.timer_levels.size()))
                run_.countdown = gm->catalogue.timer_levels[run_.level];
        if (run_.countdown > 0 && left <= run_.countdown) run_.time_used = run_.countdown - left;
    }
}

}  // namespace fd
