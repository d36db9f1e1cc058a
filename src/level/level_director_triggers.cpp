// Task-trigger chain, mission bars, captions and hints, level-0 tutorial, forced poses
// and the delayed object swap.
#include <string>

#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/ui/navhud.h"
#include "engine/animation/tween.h"
#include "engine/actors/character.h"

using namespace fd;

namespace {

void set_marker(GameObject& trigger, bool on) {
    if (auto* marker = trigger.get_component<NavMarker>()) marker->set_enabled(on);
}

GameObject& child_of(GameObject& parent, int32_t index) { return parent.transform().child(index).game_object(); }

}  // namespace

void LevelDirector::activate_next_trigger() {
    const int32_t level = played_level();
    GameObject* container = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr;
    if (!container) {
        Log::info("<<---------->>null trigger found");
        return;
    }
    GameObject& next = child_of(*container, curr_trigger);
    next.set_active(true);
    if (curr_trigger > 0) set_marker(child_of(*container, curr_trigger - 1), false);
    set_marker(next, true);
    curr_trigger = curr_trigger + 1;
}

// ---- mission bars -------------------------------------------------------------------------

void LevelDirector::update_task_bar(std::string task) {
    GameObject& message = child_of(*task_bar_level, 0);
    if (auto* text = message.get_component<Text>()) text->text = std::move(task);
    Tweens::play(task_bar_level, "missonDisplay");
    start_routine(*this, hide_task_bar_message(task_bar_level, 4.2f));
}

void LevelDirector::update_car_task_bar(std::string task) {
    GameObject& message = child_of(*car_task_bar_level, 0);
    if (auto* text = message.get_component<Text>()) text->text = std::move(task);
    Tweens::play(car_task_bar_level, "missonDisplay");
    start_routine(*this, hide_task_bar_message(car_task_bar_level, 12.0f));
}

// Every message starts its own routine: an earlier one still hides the text at its time.
Routine LevelDirector::hide_task_bar_message(GameObjectRef bar, float wait) {
    co_await fd::wait(wait);
    child_of(*bar, 0).set_active(false);
}

// ---- captions and hints -------------------------------------------------------------------

void LevelDirector::set_timeline_info_text(std::string info) {
    if (auto* typing = info_text_timeline->get_component<TextTyping>()) typing->set_end_text(std::move(info));
}

void LevelDirector::set_timeline_info_text_two(std::string info52) {
    auto* typing = info_text_timeline2->get_component<TextTyping>();
    if (!typing) {
        Log::info("infoTextTimeline2 has no TextTyping animation; its caption is left unchanged");
        return;
    }
    Log::info("string= " + info52);
    typing->set_end_text(std::move(info52));
}

void LevelDirector::update_info_text_in_level(std::string str) { info_in_level_text->text = std::move(str); }

void LevelDirector::toggle_info_panel(GameObjectRef obj) {
    // One flag for every panel toggled this way.
    if (is_info_text_display) {
        Tweens::play(obj, "back");
        is_info_text_display = false;
    } else {
        Tweens::play(obj, "forward");
        is_info_text_display = true;
    }
}

void LevelDirector::invert_info_text_display(GameObjectRef obj) { toggle_info_panel(obj); }

void LevelDirector::invert_info_text_displays(GameObjectRef obj) { toggle_info_panel(obj); }

// ---- tutorial of level 0 ------------------------------------------------------------------

void LevelDirector::play_info_button_tutorial() {
    if (played_level() == 0) tutorial_info_hand->set_active(true);
}

void LevelDirector::show_second_tutorial_first_level(GameObjectRef obj) {
    if (played_level() == 0 && is_info_closed_by_user == 1) obj->set_active(true);
    is_info_closed_by_user = is_info_closed_by_user + 1;
}

// ---- forced poses -------------------------------------------------------------------------

void LevelDirector::place_character_at(GameObjectRef pose) {
    GameObject& character = level_character();
    character.transform().set_position(pose->transform().position());
    character.transform().set_rotation(pose->transform().rotation());
    // The camera follows a teleport at once: else the frame is drawn from where she was.
    if (auto* in = character.get_component<ThirdPersonInput>())
        if (ThirdPersonCamera* cam = in->camera.get()) cam->snap();
}

void LevelDirector::set_force_position_door_opening(int32_t index) { place_character_at(&child_of(*door_opening_forced_pos, index)); }

void LevelDirector::set_force_position_in_level(int32_t index) { place_character_at(&child_of(*in_level_force_pos, index)); }

// ---- object swap --------------------------------------------------------------------------

void LevelDirector::activate_deactivate_objects_on_trigger(int32_t curr_num) {
    GameObjectRef off = active_deactive_objects.at(curr_num);
    GameObjectRef on = active_deactive_objects.at(curr_num + 1);
    start_routine(*this, disable_after(off, 1.5f));
    start_routine(*this, enable_after(on, 1.5f));
}
