// How a level ends or is left: countdown switches, fail, armed and unarmed skips, replay,
// checkpoint restart, scene jumps, and the ad and promotion hooks.
#pragma once

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

class LevelDirector;

class LevelOutcome {
public:
    explicit LevelOutcome(LevelDirector& director) : director_(director) {}

    void pause_timer();
    void resume_timer();
    void level_failed();
    void skip_level();
    void set_preference_skip_level_rewarded();
    void skip_curr_level();
    void skip_level_on_rewarded();
    void restart_game();
    void restart_current_scene(int32_t pos);
    // The designer's reload (--watch): the scene from its files again, resumed at the step
    // that is on now, as a checkpoint restart resumes it.
    void restart_at_current_step();
    void goto_scene_of_built_index(int32_t index);
    void goto_scene_of_built_index_3sec_wait(int32_t index);
    void show_ads();
    void show_admop_banner();
    void close_admop_banner();
    void show_native_ad();
    void destroy_native_ad();
    void load_hollowdesk();

    // Its fields and operations, bound under the director's type (`gameMan`).
    static void bind(fd::Bind<LevelDirector>::Part<LevelOutcome> b);

private:
    LevelDirector& director_;
    bool pass_recorded_ = false;  // a level's pass counts once, however its end is bound
    fd::Routine goto_scene_after(int32_t index, float wait);
};
