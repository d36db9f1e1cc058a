// Third-person character controller: camera states and the follow camera, the controlled
// member, the action trigger and the scene controller.
#include "engine/actors/character.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/actors/camera_clearance.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/engine_state.h"

namespace fd {
namespace {

// Kept in order of enabling, newest last; controlled() depends on that order. The entries are Refs
// that can turn null, so readers test each one before use.
std::vector<Ref<ThirdPersonInput>>& live_inputs() { return Engine::held<std::vector<Ref<ThirdPersonInput>>>(Layer::Actors); }

}  // namespace

// ---- CameraState --------------------------------------------------------------------------

void CameraState::bind(Bind<CameraState>& b) {
    b.field("name", &CameraState::name)
        .field("height", &CameraState::height)
        .field("distance", &CameraState::distance)
        .field("xSensitivity", &CameraState::x_sensitivity)
        .field("ySensitivity", &CameraState::y_sensitivity);
}
FD_REGISTER(CameraState);

// ---- ThirdPersonCamera --------------------------------------------------------------------

CameraState* ThirdPersonCamera::find_state(std::string_view name) const {
    // With duplicate names the first component wins; the comparison is case-sensitive.
    for (const auto& c : game_object().components())
        if (auto* s = dynamic_cast<CameraState*>(c.get()); s && s->name == name) return s;
    return nullptr;
}

// Null only when the object has no CameraState at all. A default_state that names no existing
// state falls back to the first, which awake relies on when it reports the wrong name and still
// starts.
CameraState* ThirdPersonCamera::default_of() const {
    CameraState* first = nullptr;
    // The cast assigns on every pass, so a loop that finds nothing leaves first null.
    for (const auto& c : game_object().components())
        if ((first = dynamic_cast<CameraState*>(c.get()))) break;
    if (!first || default_state.empty()) return first;
    return find_state(default_state) ? find_state(default_state) : first;
}

// The test of current_ makes the set-up run once, so change_state, reset_state and current_state
// can call this before the engine has woken the camera.
void ThirdPersonCamera::awake() {
    if (current_) return;
    GameObject& obj = game_object();
    // The state with untouched defaults is added first because default_of takes the first one when
    // default_state is empty.
    if (!default_of()) {
        obj.add_component<CameraState>();
        auto* child = obj.add_component<CameraState>();
        child->name = "child";
        child->height = 1.1f;
        child->distance = 2.4f;
        child->x_sensitivity = 2.0f;
        child->y_sensitivity = 2.0f;
    }
    CameraState* start = default_of();
    if (!default_state.empty() && !find_state(default_state))
        Log::engine(LogLevel::Error, obj.path() + " (ThirdPersonCamera): no camera state \"" + default_state +
                                         "\"; starting in \"" + start->name + "\"");
    current_ = start;
    height_ = start->height;
    distance_ = start->distance;
}

// An unknown name changes nothing, not even a blend in progress. Without blending, distance_ jumps
// here, but place still eases an outward move: with free room, 3.5 to 2.4 m shows at once, while
// 2.4 to 3.5 m glides out.
bool ThirdPersonCamera::change_state(std::string_view name, bool blend) {
    awake();  // a camera not yet woken sets up its states first
    CameraState* s = find_state(name);
    if (!s) {
        Log::engine(LogLevel::Error, game_object().path() + " (ThirdPersonCamera): no camera state \"" +
                                         std::string(name) + "\"; the state stays \"" + current_->name + "\"");
        return false;
    }
    current_ = s;
    blending_ = blend;
    if (!blend) {
        height_ = s->height;
        distance_ = s->distance;
    }
    return true;
}

void ThirdPersonCamera::reset_state() {
    awake();
    current_ = default_of();
    blending_ = true;
}

CameraState& ThirdPersonCamera::current_state() {
    awake();
    CameraState* s = current_.get();
    if (!s) throw NullReference("camera without a state");
    return *s;
}
const std::string& ThirdPersonCamera::current_state_name() { return current_state().name; }

// Yaw wraps with its sign kept: 359 plus dx 1 at sensitivity 3 gives 362, stored as 2. A positive
// dy lowers the pitch and so looks up: 10 with dy 4 at sensitivity 3 becomes -2, within the
// limits. Each call restarts the settle delay, even one with both inputs 0, so call it only for
// real input.
void ThirdPersonCamera::look(float dx, float dy) {
    const CameraState& s = current_state();
    yaw = std::fmod(yaw + dx * s.x_sensitivity, 360.0f);
    pitch = std::clamp(pitch - dy * s.y_sensitivity, min_pitch, max_pitch);
    since_look_ = 0;
}

// The direction of travel comes from how far the target moved since the last call, not from where
// it faces. The position is stored before the early returns below, so the difference spans one
// step even while settling is held off.
void ThirdPersonCamera::settle_behind(float dt) {
    GameObject* t = target_.get();
    if (!t || dt <= 0) return;
    Vec3 p = t->transform().position();
    Vec3 d = p - last_target_;
    // False on the first call after set_target or look_behind, when last_target_ is out of date;
    // without this a change of figure or a teleport would pass for walking.
    bool had = std::exchange(has_last_target_, true);
    last_target_ = p;
    since_look_ += dt;
    if (!had || since_look_ < settle_delay || settle_rate <= 0) return;
    // Height is left out, so stairs and falls do not count as speed. The limits below are 0.3 and
    // 20 m/s as distances: at dt 0.02 s, 0.006 m and 0.4 m.
    float travelled = std::sqrt(d.x * d.x + d.z * d.z);
    if (travelled < 0.3f * dt || travelled > 20 * dt) return;  // standing, or placed elsewhere
    // The arguments are x then z to match yaw, where 0 looks along +Z and +X is 90 degrees.
    float off = angle_delta(yaw, std::atan2(d.x, d.z) * kRadToDeg);
    // Only walking forwards settles it: a sidestep or a walk back at the camera keeps the
    // view, since swinging round would turn the walk too (a held sidestep walks a circle).
    if (std::fabs(off) > settle_cone) return;
    // The exponential makes the swing independent of the frame rate, and the limit caps it. At dt
    // 0.02 s and settle_turn 60 the cap is 1.2 degrees: 40 degrees off at rate 0.8 turns 0.63, at
    // rate 2 it would turn 1.57 and is cut to 1.2.
    float limit = std::max(0.0f, settle_turn) * dt;
    yaw = std::fmod(yaw + std::clamp(off * (1.0f - std::exp(-settle_rate * dt)), -limit, limit), 360.0f);
}

void ThirdPersonCamera::set_target(GameObjectRef t) {
    target_ = t;
    has_last_target_ = false;
    snap();
}

void ThirdPersonCamera::update() {
    CameraState& s = current_state();
    if (blending_) {
        // At blend_speed 4 and dt 0.02 s, k is about 0.077, so a blend from 3.5 to 2.4 m gives
        // about 3.42 m after the first frame.
        float k = 1.0f - std::exp(-std::max(0.0f, blend_speed) * Time::delta_time());
        height_ += (s.height - height_) * k;
        distance_ += (s.distance - distance_) * k;
        // The easing only approaches its goal, so the last millimetre is closed here; otherwise
        // blending_ might stay set long after the change is visible.
        if (std::fabs(s.height - height_) < 1e-3f && std::fabs(s.distance - distance_) < 1e-3f) {
            height_ = s.height;
            distance_ = s.distance;
            blending_ = false;
        }
    }
    // Settling turns yaw, so it comes before place, which builds this frame's view from it.
    settle_behind(Time::delta_time());
    place(false);
}

void ThirdPersonCamera::snap() { place(true); }

void ThirdPersonCamera::look_behind() {
    if (GameObject* t = target_.get()) {
        const Vec3 ahead = t->transform().rotation() * Vec3{0, 0, 1};
        // A figure facing straight up or down has no heading; the yaw then stays as it was. Pitch
        // is left alone in either case.
        if (ahead.x * ahead.x + ahead.z * ahead.z > 1e-6f) yaw = std::atan2(ahead.x, ahead.z) * kRadToDeg;
        // Both resets keep settle_behind from acting on the old state: the delay starts anew, and
        // the jump to the new place is not measured as travel.
        since_look_ = 0;
        has_last_target_ = false;
    }
    snap();
}

Vec3 ThirdPersonCamera::pivot() const {
    GameObject* t = target_.get();
    return t ? t->transform().position() + Vec3{0, height_, 0} : transform().position();
}

// Shown again (after a cut-scene): in place before the frame is drawn from it.
void ThirdPersonCamera::on_enable() { snap(); }

// A null figure makes fade_ restore the meshes it had faded, so the figure is not left transparent
// for whatever draws the scene while this camera is off.
void ThirdPersonCamera::on_disable() { fade_.set(nullptr, 1); }

// Finds the free room, eases reach_ and side_ towards it, checks the eased pose against the walls
// again, then writes position, rotation and fade. Rotation follows yaw and pitch without easing.
// Without a target nothing moves.
void ThirdPersonCamera::place(bool at_once) {
    GameObject* t = target_.get();
    if (!t) return;
    Quat view = Quat::euler({pitch, yaw, 0});
    Vec3 pivot = this->pivot();
    Vec3 back = view * Vec3{0, 0, -1};
    Vec3 right = Quat::euler({0, yaw, 0}) * Vec3{1, 0, 0};
    // Walls, furniture and people between the figure and the camera: the camera comes in
    // front of them at once, and eases back out once they are no longer in the way; too
    // close behind the head, it looks over a shoulder instead.
    CameraRoom room{0, distance_};
    // With collision_radius 0 no sweep runs here or below, and the camera stands the full
    // distance_ straight back.
    if (collision_radius > 0) {
        CameraClearance c;
        c.radius = collision_radius;
        room = find_camera_room(c, pivot, back, right, distance_, t);
    }
    const float ease = at_once ? 1.0f : 1.0f - std::exp(-std::max(0.0f, blend_speed) * Time::delta_time());
    // Inward moves take effect at once, so the camera does not linger behind a wall; outward ones
    // ease. From 3 m with room for 1.2 it goes straight to 1.2; when 3 m is free again, the next
    // frame at ease 0.077 gives about 1.34.
    if (at_once || room.reach < reach_) reach_ = room.reach;
    else reach_ += (room.reach - reach_) * ease;
    if (room.reach - reach_ < 1e-3f) reach_ = room.reach;
    // Aside twice as fast as back out: the room behind the head is short meanwhile.
    side_ += (room.side - side_) * (at_once ? 1.0f : 1.0f - (1.0f - ease) * (1.0f - ease));
    // Closing the last millimetre lets side_ return to exactly 0, which ends the sideways sweep
    // below.
    if (std::fabs(room.side - side_) < 1e-3f) side_ = room.side;
    // Where the eased pose would cut a corner, it keeps to what is free now.
    float aside = side_;
    // While side_ eases, above all from one shoulder to the other, it passes offsets that
    // find_camera_room did not measure. free_run returns a plain length, so the sign is put back
    // on afterwards.
    if (collision_radius > 0 && std::fabs(side_) > 1e-3f)
        aside = free_run(pivot, right * (side_ > 0 ? 1.0f : -1.0f), std::fabs(side_), collision_radius, t) *
                (side_ > 0 ? 1.0f : -1.0f);
    Vec3 from = pivot + right * aside;
    float reach = reach_;
    // room.reach was measured from room.side; from any other offset the way back is a different
    // line and needs its own sweep. Only the local reach and aside are shortened, so reach_ and
    // side_ go on easing undisturbed.
    if (collision_radius > 0 && std::fabs(aside - room.side) > 1e-3f)
        reach = std::min(reach, free_run(from, back, reach, collision_radius, t));
    Vec3 at = from + back * reach;
    transform().set_position(at);
    transform().set_rotation(view);
    // Near the head, the figure would fill the view: it fades, and is gone within a body's width.
    fade_.set(t, FigureFade::opacity_at((at - pivot).length(), fade_near, fade_far));
}

void ThirdPersonCamera::bind(Bind<ThirdPersonCamera>& b) {
    b.field("defaultState", &ThirdPersonCamera::default_state)
        .field("yaw", &ThirdPersonCamera::yaw)
        .field("pitch", &ThirdPersonCamera::pitch)
        .field("minPitch", &ThirdPersonCamera::min_pitch)
        .field("maxPitch", &ThirdPersonCamera::max_pitch)
        .field("blendSpeed", &ThirdPersonCamera::blend_speed)
        .field("settleDelay", &ThirdPersonCamera::settle_delay)
        .field("settleRate", &ThirdPersonCamera::settle_rate)
        .field("settleTurn", &ThirdPersonCamera::settle_turn)
        .field("settleCone", &ThirdPersonCamera::settle_cone)
        .field("collisionRadius", &ThirdPersonCamera::collision_radius)
        .field("fadeNear", &ThirdPersonCamera::fade_near)
        .field("fadeFar", &ThirdPersonCamera::fade_far)
        .op("reset_state", &ThirdPersonCamera::reset_state);
}
FD_REGISTER(ThirdPersonCamera);

// ---- ThirdPersonInput ---------------------------------------------------------------------

ThirdPersonInput* ThirdPersonInput::controlled() {
    // Searched from the newest back, passing over inactive members: with A enabled before B the
    // answer is B, and A once B is inactive.
    auto& v = live_inputs();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (ThirdPersonInput* in = it->get(); in && in->is_active_and_enabled()) return in;
    return nullptr;
}

void ThirdPersonInput::on_enable() {
    auto& v = live_inputs();
    ComponentId me = id();
    // Removing its own old entry before the push moves a re-enabled member to the end, which gives
    // it control, and keeps it from being listed twice. Dead entries go at the same time.
    std::erase_if(v, [&](const Ref<ThirdPersonInput>& r) { return r.id() == me || !r; });
    v.push_back(Ref<ThirdPersonInput>(this));
    if (!camera) camera = world().find_object_of_type<ThirdPersonCamera>();
    if (ThirdPersonCamera* cam = camera.get()) {
        // The state goes first because set_target snaps the camera: an unblended state's height
        // and distance are then already in place for that snap.
        apply_camera_state();
        cam->set_target(GameObjectRef(&game_object()));
    }
}

void ThirdPersonInput::on_disable() {
    ComponentId me = id();
    std::erase_if(live_inputs(), [&](const Ref<ThirdPersonInput>& r) { return r.id() == me || !r; });
}

void ThirdPersonInput::change_camera_state(const std::string& name, bool blend) {
    state_ = name;
    blend_ = blend;
    if (controlled() == this) apply_camera_state();
}

void ThirdPersonInput::reset_camera_state() {
    state_.clear();
    blend_ = true;
    if (controlled() == this) apply_camera_state();
}

void ThirdPersonInput::apply_camera_state() {
    ThirdPersonCamera* cam = camera.get();
    if (!cam) return;
    // An empty name stands for the camera's default, which is always blended, so blend_ matters
    // only for a named state. If the camera lacks that name, it logs the error and keeps its
    // state.
    if (state_.empty()) cam->reset_state();
    else cam->change_state(state_, blend_);
}

void ThirdPersonInput::bind(Bind<ThirdPersonInput>& b) {
    // The op is bound to the one-argument wrapper, so a change made through it always blends.
    b.field("camera", &ThirdPersonInput::camera)
        .op("change_camera_state", &ThirdPersonInput::change_camera_state_blended)
        .op("reset_camera_state", &ThirdPersonInput::reset_camera_state);
}
FD_REGISTER(ThirdPersonInput);

// ---- GenericActionTrigger -----------------------------------------------------------------

void GenericActionTrigger::start() {
    // Only this object's own components are searched, not its children, and the first trigger
    // found is used. Without one, volume_ stays empty and player_inside returns false from then
    // on.
    for (const auto& c : game_object().components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->is_trigger) {
            volume_ = col;
            return;
        }
    Log::engine(LogLevel::Error, game_object().path() +
                                     " (GenericActionTrigger): no trigger collider on this object (a BoxCollider or "
                                     "SphereCollider with isTrigger: true); the action is never offered");
}

bool GenericActionTrigger::player_inside() const {
    Collider* volume = volume_.get();
    ThirdPersonInput* in = ThirdPersonInput::controlled();
    if (!volume || !volume->is_active_and_enabled() || !in) return false;
    Collider* body = body_collider(in->game_object());
    // The test uses the body's world bounds, not its exact shape, so a rounded or turned body can
    // count as inside slightly before it touches.
    return body && body->is_active_and_enabled() && volume->overlaps(body->world_bounds());
}

void GenericActionTrigger::update() {
    // The key is tested first, so the overlap is worked out only on frames with a press.
    if (Input::key_down(Key::Action) && player_inside()) onPressAction.raise();
}

void GenericActionTrigger::bind(Bind<GenericActionTrigger>& b) {
    b.field("onPressAction", &GenericActionTrigger::onPressAction)
        .op("set_enabled", &GenericActionTrigger::set_enabled_op);
}
FD_REGISTER(GenericActionTrigger);

// ---- SceneController ----------------------------------------------------------------------

void SceneController::reset_scene() { world().scenes().reload_active(); }

void SceneController::bind(Bind<SceneController>& b) { b.op("reset_scene", &SceneController::reset_scene); }
FD_REGISTER(SceneController);

}  // namespace fd
