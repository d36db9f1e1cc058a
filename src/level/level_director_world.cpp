// Scripted world actions: doors, turning objects, walking and driving, delayed show and
// hide, in-level cut-scenes and clips, pedal tilt, mesh toggle.
#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/animation/tween.h"
#include "engine/actors/vehicle.h"
#include "engine/ui/navhud.h"

using namespace fd;

namespace {
// Carries out scripted actions on doors, the car, cut-scenes and single objects. Many of the
// methods only start a coroutine on the director, which waits a fixed time and then acts, so the
// call returns before the effect is seen. Getting in and out of the car are mirror sequences that
// swap the walker, the seated driver, the cameras, the car canvas and the NavHud ride.
// is_right_rotate_door carries the turning side into its routine, while getting_in_ and
// getting_out_ mark a car switch that is still waiting.
void stop_animator(GameObject& obj) {
    if (auto* animator = obj.get_component<Animator>()) animator->set_enabled(false);
}
}  // namespace

// ---- shared delayed routines --------------------------------------------------------------

Routine LevelDirector::disable_after(GameObjectRef obj, float wait) {
    // Coroutine parameters taken by value live in the coroutine's frame, so obj and wait remain
    // usable after the suspension. The object itself must still exist when the wait ends.
    co_await fd::wait(wait);
    obj->set_active(false);
}

Routine LevelDirector::enable_after(GameObjectRef obj, float wait) {
    co_await fd::wait(wait);
    obj->set_active(true);
}

// ---- doors and turning objects ------------------------------------------------------------

void LevelDirector::rotate_door_right(GameObjectRef door) {
    Tweens::play(door, "right");
    start_routine(*this, reverse_door_rotation(door));
    Log::info("inRightRot");
}

void LevelDirector::rotate_door_left(GameObjectRef door) {
    Tweens::play(door, "left");
    start_routine(*this, reverse_door_rotation(door));
    Log::info("inLeftRot");
}

// The door stays turned for 15 seconds, then "reset" gets 1.2 seconds to play before the rewind,
// which puts the rewind 16.2 seconds after the routine begins. Both door sides share this.
Routine LevelDirector::reverse_door_rotation(GameObjectRef door) {
    co_await fd::wait(15.0);
    Tweens::play(door, "reset");
    co_await fd::wait(1.2);
    Tweens::rewind(door);
}

void LevelDirector::rotate_object_tween(GameObjectRef obj, bool right) {
    // Set before the routine starts, because the routine reads the side from this field and not
    // from an argument.
    is_right_rotate_door = right;
    if (right) start_routine(*this, rotate_object_and_then_reset(obj, 0, -90, 0, 7));
    else start_routine(*this, rotate_object_and_then_reset(obj, 0, -180, 0, 7));
}

void LevelDirector::rotate_object_right_tween(GameObjectRef obj) { rotate_object_tween(obj, true); }

void LevelDirector::rotate_object_left_tween(GameObjectRef obj) { rotate_object_tween(obj, false); }

Routine LevelDirector::rotate_object_and_then_reset(GameObjectRef obj, float x, float y, float z, float wait) {
    Log::info(obj->name());
    // Read once: a later request does not turn this routine the other way.
    const bool right = is_right_rotate_door;
    Log::info(right ? "inRightRotateFun" : "inLeftRotateFun");
    Tweens::rotate_to(obj, {x, y, z}, 2.0f);
    // Both callers pass 7, so the second turn starts 21 seconds after the first one was started,
    // not 7.
    co_await fd::wait(wait * 3.0);
    Tweens::rotate_to(obj, right ? Vec3{0, 90, 0} : Vec3{0, 180, 0}, 2.0f);
    Log::info("done_RotateFun_Reset");
}

void LevelDirector::driver_reverse_tween_after_ten_seconds(GameObjectRef obj) {
    start_routine(*this, reverse_tween_animation(obj));
}

Routine LevelDirector::reverse_tween_animation(GameObjectRef obj) {
    co_await fd::wait(10.0);
    Tweens::rewind(obj);
}

void LevelDirector::enable_trigger_door_after_time(GameObjectRef obj) { start_routine(*this, enabler_trigger_object(obj, 15.0f)); }

Routine LevelDirector::enabler_trigger_object(GameObjectRef obj, float wait) {
    co_await fd::wait(wait);
    // Only the trigger component is switched on; an object without one is left as it is.
    if (auto* trigger = obj->get_component<GenericActionTrigger>()) trigger->set_enabled(true);
}

// ---- walking and driving ------------------------------------------------------------------

void LevelDirector::enable_car_controls(GameObjectRef player) {
    // Raised before the routine starts and lowered after its half-second wait, so the flag covers
    // the time between the request and the actual switch.
    getting_in_ = true;
    start_routine(*this, car_enabler_waiter(player));
}

void LevelDirector::disable_car_controls(GameObjectRef player) {
    getting_out_ = true;
    start_routine(*this, car_disabler_waiter(player));
}

// Players and drivers are paired by position in two arrays, and the loop stops at the shorter one.
// With four players and three drivers, the fourth player gets null, and the callers then show or
// hide no driver. Reordering one array without the other would seat the wrong member.
GameObject* LevelDirector::driver_in_car_of(const GameObject& player) const {
    for (size_t i = 0; i < players_arr.size() && i < drivers_in_car.size(); ++i)
        if (players_arr[i].get() == &player) return drivers_in_car[i].get();
    return nullptr;
}

// The walker goes and the same member shows at the wheel, moving with the car.
void LevelDirector::get_in_car(GameObject& player) {
    player.set_active(false);
    NavHud::set_ride(car_player);
    if (GameObject* driver = driver_in_car_of(player)) driver->set_active(true);
    car_canvas->set_active(true);
    car_camera->set_active(true);
    third_person_camera->set_active(false);
}

// The driver's door, on the car's own source.
void LevelDirector::car_door_sound() {
    if (GameObject* car = car_player.get())
        if (auto* door = car->get_component<AudioSource>()) door->play();
}

Routine LevelDirector::car_enabler_waiter(GameObjectRef player) {
    car_door_sound();
    // The door sound starts before this wait, so it is heard ahead of the change of view.
    co_await fd::wait(0.5);
    getting_in_ = false;
    get_in_car(*player);
    fader_end_level->set_active(false);
    stop_animator(*fader_end_level);
}

Routine LevelDirector::car_disabler_waiter(GameObjectRef player) {
    car_door_sound();
    co_await fd::wait(0.5);
    getting_out_ = false;
    car_canvas->set_active(false);
    car_camera->set_active(false);
    // Out of the car: beside the driver's door, where the parked car is not in the way.
    if (!player->active_self())
        if (GameObject* car = car_player.get())
            if (auto* controller = car->get_component<VehicleController>()) controller->place_beside_driver_door(*player);
    // The seated figure goes before the walker comes back, so the same member is not shown twice.
    if (GameObject* driver = driver_in_car_of(*player)) driver->set_active(false);
    player->set_active(true);
    // An empty ride undoes the set_ride(car_player) made in get_in_car.
    NavHud::set_ride({});
    third_person_camera->set_active(true);
    fader_end_level->set_active(false);
    stop_animator(*fader_end_level);
}

// Sets the car's position and rotation only; bringing it to a halt is left to stop_car_speed.
void LevelDirector::change_car_pos(GameObjectRef pos) {
    car_player->transform().set_position(pos->transform().position());
    car_player->transform().set_rotation(pos->transform().rotation());
}

void LevelDirector::stop_car_speed(GameObjectRef car) {
    if (auto* controller = car->get_component<VehicleController>()) controller->stop_car();
}

// ---- delayed show and hide ----------------------------------------------------------------

void LevelDirector::disable_action_btn() { start_routine(*this, disable_after(action_btn, 0.2f)); }

void LevelDirector::disable_object(GameObjectRef obj) { start_routine(*this, disable_after(obj, 5.0f)); }

// The wait is 2.5 seconds, half that of disable_object.
void LevelDirector::disable_object_after_two_seconds(GameObjectRef obj) { start_routine(*this, disable_after(obj, 2.5f)); }

void LevelDirector::driver_activate_controls_after_time(GameObjectRef obj) {
    start_routine(*this, toggle_controls_after_time(obj));
}

Routine LevelDirector::toggle_controls_after_time(GameObjectRef obj) {
    co_await fd::wait(3.0);
    // Switches on the Image component alone; the object's own active state is not touched.
    if (auto* image = obj->get_component<Image>()) image->set_enabled(true);
}

// ---- in-level cut-scenes and clips --------------------------------------------------------

void LevelDirector::play_timeline(int32_t timeline) {
    is_testing = false;
    start_routine(*this, activate_timeline(timeline));
}

Routine LevelDirector::activate_timeline(int32_t timeline) {
    co_await fd::wait(0.8);
    // The index is checked after the wait, just before use. With five clips, 0 to 4 play and
    // anything else ends the routine with no cut-scene.
    if (timeline < 0 || timeline >= static_cast<int32_t>(timeline_clips_arr_in_level.size())) co_return;
    cutscene_player->play(timeline_clips_arr_in_level[timeline]);
}

// The clip is moved into the routine, which keeps its own AssetPtr across the wait, so the caller
// need not hold on to one.
void LevelDirector::play_audio_timeline(AssetPtr<AudioClip> clip) { start_routine(*this, play_clip_timeline(std::move(clip))); }

Routine LevelDirector::play_clip_timeline(AssetPtr<AudioClip> clip) {
    co_await fd::wait(0.2);
    // Plays on the director's own AudioSource, replacing whatever clip was set there; without a
    // source nothing happens.
    if (auto* source = get_component<AudioSource>()) {
        source->clip = clip;
        source->play();
    }
}

// ---- pedals and meshes --------------------------------------------------------------------

void LevelDirector::car_ui_presses(GameObjectRef obj) { obj->transform().rotate({30, 0, 0}); }

// Both pedal turns are relative, so one release must follow each press: +30 and then -30 degrees
// brings the pedal back, while two presses in a row leave it at 60.
void LevelDirector::car_ui_released(GameObjectRef obj) { obj->transform().rotate({-30, 0, 0}); }

void LevelDirector::invert_mesh_renderer(GameObjectRef obj) {
    // Flips the renderer's current state, so a second call restores the first.
    if (auto* renderer = obj->get_component<MeshRenderer>()) renderer->set_enabled(!renderer->enabled());
}
