// Mission bars, captions and hints, the info panels and the level-0 tutorial.
#include "level/task_bar.h"

#include <string>

#include "engine/animation/tween.h"
#include "engine/core/log.h"
#include "level/level_director.h"
#include "tasks/mission_bar.h"

using namespace fd;

// ---- mission bars -------------------------------------------------------------------------

void TaskBar::show(std::string task) { show_mission(director_, task_bar_level, std::move(task), kWalkingBarSeconds); }

// Takes the same path as the walking bar, with its own bar object and duration. The text is taken
// by value and moved on, so a caller's string stays as it was.
void TaskBar::show_while_driving(std::string task) {
    show_mission(director_, car_task_bar_level, std::move(task), kCarBarSeconds);
}

// ---- captions and hints -------------------------------------------------------------------

void TaskBar::set_timeline_info_text(std::string info) {
    // Sets only the text the typing animation ends on; a label without that animation is left
    // alone.
    if (auto* typing = info_text_timeline->get_component<TextTyping>()) typing->set_end_text(std::move(info));
}

void TaskBar::set_timeline_info_text_two(std::string info) {
    auto* typing = info_text_timeline2->get_component<TextTyping>();
    if (!typing) {
        Log::info("infoTextTimeline2 has no TextTyping animation; its caption is left unchanged");
        return;
    }
    // Logged before the move below, after which the content of `info` can no longer be relied on.
    Log::info("string= " + info);
    typing->set_end_text(std::move(info));
}

void TaskBar::update_info_text_in_level(std::string text) { info_in_level_text->text = std::move(text); }

// Each call flips the flag, so calls alternate: "forward", "back", "forward". The flag records the
// last direction asked for, not how far the tween has got.
void TaskBar::toggle_info_panel(GameObjectRef obj) {
    // One flag for every panel toggled this way.
    if (is_info_text_display) {
        Tweens::play(obj, "back");
        is_info_text_display = false;
    } else {
        Tweens::play(obj, "forward");
        is_info_text_display = true;
    }
}

// This and the next operation share the flag, so a call to either turns the direction for both.
void TaskBar::invert_info_text_display(GameObjectRef obj) { toggle_info_panel(obj); }

void TaskBar::invert_info_text_displays(GameObjectRef obj) { toggle_info_panel(obj); }

// Activating the panel is also what makes a MainTaskLabel on it fill in its text, through
// on_enable.
void TaskBar::show_main_task_level_panel() { info_main_task->set_active(true); }

// ---- tutorial of level 0 ------------------------------------------------------------------

void TaskBar::play_info_button_tutorial() {
    // Other levels leave the hand as it is; they do not hide it.
    if (director_.played_level() == 0) tutorial_info_hand->set_active(true);
}

// From a count of 0, the first call shows nothing, the second shows `obj` in level 0, and later
// ones only count.
void TaskBar::show_second_tutorial_first_level(GameObjectRef obj) {
    if (director_.played_level() == 0 && is_info_closed_by_user == 1) obj->set_active(true);
    // Raised after the test, since raising it first would show the object on the first call, and
    // outside it, so calls in other levels count too.
    is_info_closed_by_user = is_info_closed_by_user + 1;
}

void TaskBar::bind(Bind<LevelDirector>::Part<TaskBar> b) {
    using P = TaskBar;
    // The panel flag and the close counter are bound as well, so a scene can set their starting
    // values.
    b.field("infoMainTask", &P::info_main_task)
        .field("tatorialInfoHand", &P::tutorial_info_hand)
        .field("taskBarLevel", &P::task_bar_level)
        .field("RCC_taskBarLevel", &P::car_task_bar_level)
        .field("infoTextTimeline", &P::info_text_timeline)
        .field("infoTextTimeline2", &P::info_text_timeline2)
        .field("infoInLevelText", &P::info_in_level_text)
        .field("isInfoTextDisplay", &P::is_info_text_display)
        .field("isInfoClosedByUser", &P::is_info_closed_by_user)
        .op("__updateTaskBAR", &P::show)
        .op("__updateTaskBAR__RCC", &P::show_while_driving)
        .op("_setTimelineInfoText", &P::set_timeline_info_text)
        .op("_Two_setTimelineInfoText", &P::set_timeline_info_text_two)
        .op("_updateInfoTextInLevel", &P::update_info_text_in_level)
        .op("invertInfoTextDisplay", &P::invert_info_text_display)
        .op("invertInfoTextDisplays", &P::invert_info_text_displays)
        .op("showMainTaskLevelPanel", &P::show_main_task_level_panel)
        .op("__playInfoBtnTatorial", &P::play_info_button_tutorial)
        .op("__showSecondtatporialFirstLevel", &P::show_second_tutorial_first_level);
}
