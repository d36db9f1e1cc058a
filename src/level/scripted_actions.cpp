// Scripted world actions: doors, turning objects, delayed show and hide, in-level
// cut-scenes, forced poses, the object swap and the mesh toggle.
#include "level/scripted_actions.h"

#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/animation/tween.h"
#include "engine/actors/character.h"
#include "engine/ui/ui.h"

using namespace fd;

// ---- shared delayed routines --------------------------------------------------------------

Routine ScriptedActions::disable_after(GameObjectRef obj, float wait) {
    // `obj` is taken by value, so the coroutine frame holds its own reference after the caller has
    // returned. Nothing here cancels an earlier request: two on one object both run to their end.
    co_await fd::wait(wait);
    obj->set_active(false);
}

Routine ScriptedActions::enable_after(GameObjectRef obj, float wait) {
    co_await fd::wait(wait);
    obj->set_active(true);
}

// ---- doors and turning objects ------------------------------------------------------------

void ScriptedActions::rotate_door_right(GameObjectRef door) {
    // The opening tween is picked by its name and starts at once; the way back is left to a
    // routine, so the caller does not wait.
    Tweens::play(door, "right");
    start_routine(director_, reverse_door_rotation(door));
    Log::info("inRightRot");
}

// Shares its return with the right-hand door: "reset" is played whichever way the door went.
void ScriptedActions::rotate_door_left(GameObjectRef door) {
    Tweens::play(door, "left");
    start_routine(director_, reverse_door_rotation(door));
    Log::info("inLeftRot");
}

// Holds for 15 s counted from the opening call, so the opening movement is part of it. The further
// 1.2 s gives "reset" time to run before the door's tweens are rewound, 16.2 s after the call.
Routine ScriptedActions::reverse_door_rotation(GameObjectRef door) {
    co_await fd::wait(15.0);
    Tweens::play(door, "reset");
    co_await fd::wait(1.2);
    Tweens::rewind(door);
}

// The side reaches the routine through the field and not as a parameter, so the field must be
// written before the routine starts. Right turns to -90 on y, left to -180.
void ScriptedActions::rotate_object_tween(GameObjectRef obj, bool right) {
    is_right_rotate_door = right;
    if (right) start_routine(director_, rotate_object_and_then_reset(obj, 0, -90, 0, 7));
    else start_routine(director_, rotate_object_and_then_reset(obj, 0, -180, 0, 7));
}

void ScriptedActions::rotate_object_right_tween(GameObjectRef obj) { rotate_object_tween(obj, true); }

void ScriptedActions::rotate_object_left_tween(GameObjectRef obj) { rotate_object_tween(obj, false); }

// x, y and z describe only the first turn. The second takes its target from the side: 90 on y for
// right, 180 for left.
Routine ScriptedActions::rotate_object_and_then_reset(GameObjectRef obj, float x, float y, float z, float wait) {
    Log::info(obj->name());
    // Read once: a later request does not turn this routine the other way.
    const bool right = is_right_rotate_door;
    Log::info(right ? "inRightRotateFun" : "inLeftRotateFun");
    Tweens::rotate_to(obj, {x, y, z}, 2.0f);
    // The wait is tripled: the 7 that rotate_object_tween passes puts 21 s between the starts of
    // the two turns.
    co_await fd::wait(wait * 3.0);
    Tweens::rotate_to(obj, right ? Vec3{0, 90, 0} : Vec3{0, 180, 0}, 2.0f);
    Log::info("done_RotateFun_Reset");
}

// Plays nothing forward itself: the object's tweens are started elsewhere, and this only rewinds
// them 10 s after the call.
void ScriptedActions::driver_reverse_tween_after_ten_seconds(GameObjectRef obj) {
    start_routine(director_, reverse_tween_animation(obj));
}

Routine ScriptedActions::reverse_tween_animation(GameObjectRef obj) {
    co_await fd::wait(10.0);
    Tweens::rewind(obj);
}

// The same 15 s as the hold in reverse_door_rotation: when both are started together, the trigger
// comes back as the door begins its "reset".
void ScriptedActions::enable_trigger_door_after_time(GameObjectRef obj) { start_routine(director_, enabler_trigger_object(obj, 15.0f)); }

Routine ScriptedActions::enabler_trigger_object(GameObjectRef obj, float wait) {
    co_await fd::wait(wait);
    // Only the component is switched on, not the object, and an object without this trigger is
    // passed over.
    if (auto* trigger = obj->get_component<GenericActionTrigger>()) trigger->set_enabled(true);
}

// ---- delayed show and hide ----------------------------------------------------------------

void ScriptedActions::disable_action_btn() { start_routine(director_, disable_after(director_.action_btn, 0.2f)); }

void ScriptedActions::disable_object(GameObjectRef obj) { start_routine(director_, disable_after(obj, 5.0f)); }

// The wait is 2.5 s, half that of disable_object.
void ScriptedActions::disable_object_after_two_seconds(GameObjectRef obj) { start_routine(director_, disable_after(obj, 2.5f)); }

void ScriptedActions::driver_activate_controls_after_time(GameObjectRef obj) {
    start_routine(director_, toggle_controls_after_time(obj));
}

// After 3 s only the Image is switched on. The object's own active state is not touched, so it
// must already be active for the image to be seen.
Routine ScriptedActions::toggle_controls_after_time(GameObjectRef obj) {
    co_await fd::wait(3.0);
    if (auto* image = obj->get_component<Image>()) image->set_enabled(true);
}

// ---- in-level cut-scenes and clips --------------------------------------------------------

void ScriptedActions::play_timeline(int32_t timeline) {
    // Cleared at once and not in the routine, so the flag is already off during the 0.8 s before
    // the clip.
    director_.is_testing = false;
    start_routine(director_, activate_timeline(timeline));
}

Routine ScriptedActions::activate_timeline(int32_t timeline) {
    co_await fd::wait(0.8);
    // Checked after the wait, against the list as it then is. With three clips, 0 to 2 play, while
    // -1 or 3 ends the routine and leaves the player alone.
    if (timeline < 0 || timeline >= static_cast<int32_t>(timeline_clips_arr_in_level.size())) co_return;
    director_.cutscene_player->play(timeline_clips_arr_in_level[timeline]);
}

// ---- forced poses, object swap, meshes -----------------------------------------------------

namespace {
// An index is a place among the parent's children, so reordering the pose objects changes which
// pose each number gives.
GameObject& child_of(GameObject& parent, int32_t index) { return parent.transform().child(index).game_object(); }
}  // namespace

// The chosen child is the pose itself; the director does the placing. `index` must name an
// existing child.
void ScriptedActions::set_force_position_door_opening(int32_t index) {
    director_.place_character_at(&child_of(*door_opening_forced_pos, index));
}

// The same placing from a second parent, so the two groups of poses are numbered apart.
void ScriptedActions::set_force_position_in_level(int32_t index) {
    director_.place_character_at(&child_of(*in_level_force_pos, index));
}

// Works on neighbours in the list: 2 hides entry 2 and shows entry 3. Both lookups come before
// either routine starts, so if the second entry is missing, `at` throws with nothing begun. The
// equal waits make the two changes fall together.
void ScriptedActions::activate_deactivate_objects_on_trigger(int32_t curr_num) {
    GameObjectRef off = active_deactive_objects.at(curr_num);
    GameObjectRef on = active_deactive_objects.at(curr_num + 1);
    start_routine(director_, disable_after(off, 1.5f));
    start_routine(director_, enable_after(on, 1.5f));
}


// Flips the state it finds, so two calls cancel out. Only the drawing changes; the object stays
// active.
void ScriptedActions::invert_mesh_renderer(GameObjectRef obj) {
    if (auto* renderer = obj->get_component<MeshRenderer>()) renderer->set_enabled(!renderer->enabled());
}

void ScriptedActions::bind(Bind<LevelDirector>::Part<ScriptedActions> b) {
    using P = ScriptedActions;
    // The quoted names are what the fields and operations are bound under, so a C++ member can be
    // renamed as long as its string here stays.
    b.field("timelineClipsArrInLevel", &P::timeline_clips_arr_in_level)
        .field("activeDeactiveObjects", &P::active_deactive_objects)
        .field("doorOpeningForcedPos", &P::door_opening_forced_pos)
        .field("inLevelForcePos", &P::in_level_force_pos)
        .field("isRightRotateDoor", &P::is_right_rotate_door)
        .op("___rotateDoorRight", &P::rotate_door_right)
        .op("___rotateDoorLeft", &P::rotate_door_left)
        .op("_rotateObjectRightTween", &P::rotate_object_right_tween)
        .op("_rotateObjectLeftTween", &P::rotate_object_left_tween)
        .op("_driverReverseAnimationDoTweenafterTenSECONDS", &P::driver_reverse_tween_after_ten_seconds)
        .op("_enableTrigerDoorAfterTime", &P::enable_trigger_door_after_time)
        .op("_disableActionBtn", &P::disable_action_btn)
        .op("_disableGameObject", &P::disable_object)
        .op("_disableGameobjAfetrTwoSec", &P::disable_object_after_two_seconds)
        .op("_driverActivateControlsAfetrTime", &P::driver_activate_controls_after_time)
        .op("_activateDeactivateObjectsOnTrigger", &P::activate_deactivate_objects_on_trigger)
        .op("_playTimeline", &P::play_timeline)
        .op("_SetForcePositionDooropening", &P::set_force_position_door_opening)
        .op("_SetForcePositionInLevel", &P::set_force_position_in_level)
        .op("invertMeshRenderer", &P::invert_mesh_renderer);
}
