// The task bar and captions of a level: the mission bars (walking and driving), the
// cut-scene and in-level texts, the info panels, the main-task panel and the level-0
// tutorial hints.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/ui.h"

class LevelDirector;

class TaskBar {
public:
    explicit TaskBar(LevelDirector& director) : director_(director) {}

    fd::GameObjectRef info_main_task;
    fd::GameObjectRef tutorial_info_hand;
    fd::GameObjectRef task_bar_level;
    fd::GameObjectRef car_task_bar_level;
    fd::Ref<fd::Text> info_text_timeline;
    fd::Ref<fd::Text> info_text_timeline2;
    fd::Ref<fd::Text> info_in_level_text;
    bool is_info_text_display = false;
    int32_t is_info_closed_by_user = 0;

    // The walking bar shows `task` for 4.2 s, the driving bar for 12 s (the chain's own
    // labels go the same way, tasks/mission_bar.h).
    void show(std::string task);
    void show_while_driving(std::string task);
    void set_timeline_info_text(std::string info);
    void set_timeline_info_text_two(std::string info);
    void update_info_text_in_level(std::string text);
    void invert_info_text_display(fd::GameObjectRef obj);
    void invert_info_text_displays(fd::GameObjectRef obj);
    void show_main_task_level_panel();
    void play_info_button_tutorial();
    void show_second_tutorial_first_level(fd::GameObjectRef obj);

    // Its fields and operations, bound under the director's type (`gameMan`).
    static void bind(fd::Bind<LevelDirector>::Part<TaskBar> b);

private:
    LevelDirector& director_;
    void toggle_info_panel(fd::GameObjectRef obj);
};
