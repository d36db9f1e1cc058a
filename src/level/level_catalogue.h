// The level catalogue: member, main task, countdown, start kind and sky band of each level.
#pragma once

#include "engine/core/registry.h"

#include <cstdint>
#include <string>
#include <vector>

class LevelDirector;

class LevelCatalogue {
public:
    static constexpr int32_t kLevelCount = 16;

    // Filled at every scene start.
    std::vector<int32_t> players_mapping;
    std::vector<float> timer_levels;
    std::vector<std::string> level_main_tasks;
    int32_t assistant_player = 0;

    void init_player_mapping();
    bool is_level_with_start_cutscene();
    bool is_level_without_start_cutscene();
    void set_sky_exposure_for_level();
    // The cut-scene that starts `level` among the director's start clips.
    static int32_t start_clip_of_level(int32_t level);
    // Its fields and operations, bound under the director's type (`gameMan`).
    static void bind(fd::Bind<LevelDirector>::Part<LevelCatalogue> b);
};
