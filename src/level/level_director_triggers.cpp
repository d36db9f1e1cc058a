// Task-trigger chain, mission bars, captions and hints, level-0 tutorial, forced poses
// and the delayed object swap.
#include <string>

#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/animation/tween.h"
#include "engine/actors/character.h"
#include "tasks/mission_bar.h"
#include "tasks/task_chain.h"

using namespace fd;

namespace {

// Drives the scripted side of the level being played. level_chain finds the TaskChain on that
// level's entry in triggers; begin_chain starts it from a given step with a callback that records
// progress in curr_trigger, and activate_next_trigger moves it on. The remaining methods are
// separate actions: they write mission and caption text, play panel tweens, show level-0 hints,
// put the character on a preset pose, or swap two listed objects after a delay through
// disable_after and enable_after.
GameObject& child_of(GameObject& parent, int32_t index) { return parent.transform().child(index).game_object(); }

}  // namespace

// The level's steps are its chain's: a level root without one gets one here.
TaskChain* LevelDirector::level_chain() {
    // A level past the end of triggers yields null instead of an out-of-range read: with 14
    // entries, level 14 fails the test. Both callers log and return on null.
    const int32_t level = played_level();
    GameObject* container = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr;
    if (!container) return nullptr;
    // An existing chain is reused, so begin_chain and activate_next_trigger work on the same one;
    // add_component runs only when the lookup finds none.
    if (TaskChain* chain = container->get_component<TaskChain>()) return chain;
    return container->add_component<TaskChain>();
}

// `curr_trigger` follows the chain's cursor: it is what a checkpoint restart saves.
void LevelDirector::begin_chain(int32_t from) {
    TaskChain* chain = level_chain();
    if (!chain) {
        Log::error("level " + std::to_string(played_level()) + " has no trigger container in gameMan.triggers");
        return;
    }
    // The callback outlives this call, so it holds a Ref and tests it each time before writing
    // curr_trigger.
    Ref<LevelDirector> self(this);
    chain->begin({task_bar_level, car_task_bar_level, info_in_level_text}, from, [self](int32_t next) {
        if (LevelDirector* d = self.get()) d->curr_trigger = next;
    });
}

// curr_trigger is not written here; the callback given to the chain in begin_chain does that.
void LevelDirector::activate_next_trigger() {
    TaskChain* chain = level_chain();
    if (!chain) {
        Log::info("<<---------->>null trigger found");
        return;
    }
    chain->advance();
}

// ---- mission bars -------------------------------------------------------------------------

void LevelDirector::update_task_bar(std::string task) {
    show_mission(*this, task_bar_level, std::move(task), kWalkingBarSeconds);
}

void LevelDirector::update_car_task_bar(std::string task) {
    show_mission(*this, car_task_bar_level, std::move(task), kCarBarSeconds);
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
    // Logged before the move below, which may leave info52 empty.
    Log::info("string= " + info52);
    typing->set_end_text(std::move(info52));
}

void LevelDirector::update_info_text_in_level(std::string str) { info_in_level_text->text = std::move(str); }

// The flag, not the panel's own state, picks the tween. Starting from false, a first call plays
// "forward" on its panel and the next call plays "back", even if it is given a different panel.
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
    // The count is tested before it goes up, so obj shows on the call that finds it at 1: the
    // second call if it began at 0. Calls on other levels raise the count too.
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

// The index picks a child of door_opening_forced_pos and must name an existing one; the child's
// transform is the pose.
void LevelDirector::set_force_position_door_opening(int32_t index) { place_character_at(&child_of(*door_opening_forced_pos, index)); }

void LevelDirector::set_force_position_in_level(int32_t index) { place_character_at(&child_of(*in_level_force_pos, index)); }

// ---- object swap --------------------------------------------------------------------------

void LevelDirector::activate_deactivate_objects_on_trigger(int32_t curr_num) {
    // The index names the first of two neighbours: 4 hides entry 4 and shows entry 5. Both are
    // looked up before either routine starts, and equal waits keep the swap together.
    GameObjectRef off = active_deactive_objects.at(curr_num);
    GameObjectRef on = active_deactive_objects.at(curr_num + 1);
    start_routine(*this, disable_after(off, 1.5f));
    start_routine(*this, enable_after(on, 1.5f));
}
