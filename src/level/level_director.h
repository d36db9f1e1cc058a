// The level director of the gameplay scene: start-up, the trigger chain and the small
// scene switches; its parts own the other concerns.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actors/character.h"
#include "engine/animation/animator.h"
#include "engine/animation/cutscene.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/ui/ui.h"
#include "level/car_switch.h"
#include "level/level_audio.h"
#include "level/level_catalogue.h"
#include "level/level_outcome.h"
#include "level/level_screen.h"
#include "level/scripted_actions.h"
#include "level/task_bar.h"
#include "tasks/checkpoint.h"

class TaskChain;

// Scene files know one component, `gameMan`: its fields and operations are bound in
// level_director_bind.cpp, each beside the member of the part that owns it.
class LevelDirector : public fd::Component {
public:
    static constexpr int32_t kLevelCount = LevelCatalogue::kLevelCount;

    // The director of the running gameplay scene (none outside it).
    static fd::Ref<LevelDirector>& instance();

    // ---- testing switches --------------------------------------------------------------
    bool is_testing = false;
    int32_t testing_level = 0;
    bool is_testing_pos = false;
    fd::GameObjectRef testing_force_pos;

    // ---- characters and controls -------------------------------------------------------
    std::vector<fd::GameObjectRef> players_arr;     // by family member
    std::vector<fd::GameObjectRef> initial_pos_arr;  // by level
    std::vector<fd::AssetPtr<fd::AnimationSet>> animator_controllers_anim_runtime;
    fd::GameObjectRef user_controls_ui;
    fd::GameObjectRef sprint_btn;
    fd::GameObjectRef action_btn;
    fd::GameObjectRef third_person_camera;
    fd::Ref<fd::Slider> sensitivity_slider;
    fd::Ref<fd::SceneController> scene_controller;

    // ---- world -------------------------------------------------------------------------
    fd::GameObjectRef enviroment;
    fd::GameObjectRef birds_flock;
    fd::GameObjectRef ai_car;

    // ---- task triggers -----------------------------------------------------------------
    std::vector<fd::GameObjectRef> triggers;  // by level: each root carries its TaskChain
    int32_t curr_trigger = 0;                 // the played chain's cursor, as it moves

    // ---- start cut-scenes ------------------------------------------------------------------
    fd::Ref<fd::CutscenePlayer> cutscene_player;
    std::vector<fd::AssetPtr<fd::Cutscene>> timeline_clips_arr_level_start;

    // ---- the parts -------------------------------------------------------------------------
    LevelCatalogue catalogue;
    LevelScreen screen{*this};
    TaskBar task_bar{*this};
    CarSwitch car{*this};
    LevelAudio audio{*this};
    ScriptedActions actions{*this};
    LevelOutcome outcome{*this};

    // ---- engine callbacks ----------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;

    // ---- start-up ------------------------------------------------------------------------
    void initialize_game();
    void scene_restarted_forcefully();
    void play_level_start_cutscene();
    void activate_birds();

    // ---- the trigger chain ---------------------------------------------------------------
    void activate_next_trigger();

    // ---- small switches ------------------------------------------------------------------
    void change_mouse_sensitivity();
    void change_current_anim_player(int32_t anim);
    void time_scale_one();
    void time_scale_zero();
    void quit_app();

    // The level every per-level lookup uses (see progress/played_level.h).
    int32_t played_level();
    // The played member's walking figure.
    fd::GameObject& level_character();
    void place_character_at(fd::GameObjectRef pose);

    static void bind(fd::Bind<LevelDirector>& b);

private:
    uint32_t seen_settings_ = ~0u;  // the settings' serial the look slider last followed
    CheckpointProgress resumed_;  // the checkpoint's record, while the scene starts
    TaskChain* level_chain();
    void begin_chain(int32_t from);
};
