// Scripted world actions of a level: doors and turning objects, delayed show and hide,
// in-level cut-scenes, forced poses, the object swap and the mesh toggle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/animation/cutscene.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

// Gathers the timed and immediate changes a level makes to its world, as a part of the director
// and not a component of its own. A call with a delay returns at once and leaves the rest to a
// private routine, which runs on the director. Poses and cut-scenes also go through the director,
// to its character placement and its cut-scene player. The turning side is handed from call to
// routine through a shared field, so it is written before the routine starts.
class LevelDirector;

class ScriptedActions {
public:
    explicit ScriptedActions(LevelDirector& director) : director_(director) {}

    // Chosen by position, so the order is part of what callers of play_timeline rely on.
    std::vector<fd::AssetPtr<fd::Cutscene>> timeline_clips_arr_in_level;
    // Read as neighbours: one entry is hidden and the one after it shown.
    std::vector<fd::GameObjectRef> active_deactive_objects;
    // A parent whose children are the poses, picked by index.
    fd::GameObjectRef door_opening_forced_pos;
    fd::GameObjectRef in_level_force_pos;
    // The side last asked for, shared by the objects turned this way; a running turn keeps its own
    // copy.
    bool is_right_rotate_door = false;

    // ---- doors and turning objects ---------------------------------------------------------
    void rotate_door_right(fd::GameObjectRef door);
    void rotate_door_left(fd::GameObjectRef door);
    void rotate_object_right_tween(fd::GameObjectRef obj);
    void rotate_object_left_tween(fd::GameObjectRef obj);
    void driver_reverse_tween_after_ten_seconds(fd::GameObjectRef obj);
    void enable_trigger_door_after_time(fd::GameObjectRef obj);

    // ---- delayed show and hide -------------------------------------------------------------
    void disable_action_btn();
    void disable_object(fd::GameObjectRef obj);
    void disable_object_after_two_seconds(fd::GameObjectRef obj);
    void driver_activate_controls_after_time(fd::GameObjectRef obj);
    void activate_deactivate_objects_on_trigger(int32_t curr_num);

    // ---- cut-scenes, poses, meshes ---------------------------------------------------------
    void play_timeline(int32_t timeline);
    void set_force_position_door_opening(int32_t index);
    void set_force_position_in_level(int32_t index);
    void invert_mesh_renderer(fd::GameObjectRef obj);

    // Its fields and operations, bound under the director's type (`gameMan`).
    static void bind(fd::Bind<LevelDirector>::Part<ScriptedActions> b);

private:
    // A reference, so the director must outlive this part.
    LevelDirector& director_;
    void rotate_object_tween(fd::GameObjectRef obj, bool right);
    fd::Routine disable_after(fd::GameObjectRef obj, float wait);
    fd::Routine enable_after(fd::GameObjectRef obj, float wait);
    fd::Routine reverse_door_rotation(fd::GameObjectRef door);
    fd::Routine rotate_object_and_then_reset(fd::GameObjectRef obj, float x, float y, float z, float wait);
    fd::Routine reverse_tween_animation(fd::GameObjectRef obj);
    fd::Routine enabler_trigger_object(fd::GameObjectRef obj, float wait);
    fd::Routine toggle_controls_after_time(fd::GameObjectRef obj);
    fd::Routine activate_timeline(int32_t timeline);
};
