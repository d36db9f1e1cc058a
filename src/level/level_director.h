// The level director of the gameplay scene: its whole data model and every operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/actors/character.h"
#include "engine/animation/cutscene.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/ui/ui.h"
#include "tasks/checkpoint.h"

class TaskChain;

// One class split over files by concern: level_director_catalogue.cpp (level catalogue),
// level_director_startup.cpp (start-up, play set-up, faders, per-frame work, small ops),
// level_director_triggers.cpp, level_director_world.cpp, level_director_outcome.cpp, level_director_audio.cpp and
// level_director_bind.cpp (the registry entry).
class LevelDirector : public fd::Component {
public:
    static constexpr int32_t kLevelCount = 16;

    static fd::Ref<LevelDirector> instance;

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

    // ---- car ---------------------------------------------------------------------------
    fd::GameObjectRef car_player;
    fd::GameObjectRef car_camera;
    fd::GameObjectRef car_canvas;
    // Who is seen in the car: the figure at the wheel for each family member (in the
    // order of playersArr; a member with none drives unseen) and the passenger's figure.
    std::vector<fd::GameObjectRef> drivers_in_car;
    fd::GameObjectRef passenger_in_car;

    // ---- world -------------------------------------------------------------------------
    fd::GameObjectRef enviroment;
    fd::GameObjectRef birds_flock;
    fd::GameObjectRef ai_car;

    // ---- task triggers and poses -------------------------------------------------------
    std::vector<fd::GameObjectRef> triggers;  // by level: each root carries its TaskChain
    int32_t curr_trigger = 0;                 // the played chain's cursor, as it moves
    std::vector<fd::GameObjectRef> active_deactive_objects;
    fd::GameObjectRef door_opening_forced_pos;
    fd::GameObjectRef in_level_force_pos;

    // ---- cut-scenes ----------------------------------------------------------------------
    fd::Ref<fd::CutscenePlayer> cutscene_player;
    std::vector<fd::AssetPtr<fd::Cutscene>> timeline_clips_arr_level_start;
    std::vector<fd::AssetPtr<fd::Cutscene>> timeline_clips_arr_in_level;

    // ---- faders and panels ---------------------------------------------------------------
    fd::GameObjectRef fader;
    fd::GameObjectRef fader2;
    fd::GameObjectRef fader_end_level;
    fd::GameObjectRef fader_without_timeline_start;
    fd::GameObjectRef info_main_task;
    fd::GameObjectRef tutorial_info_hand;
    fd::GameObjectRef task_bar_level;
    fd::GameObjectRef car_task_bar_level;
    fd::Ref<fd::Text> info_text_timeline;
    fd::Ref<fd::Text> info_text_timeline2;
    fd::Ref<fd::Text> info_in_level_text;
    bool is_info_text_display = false;
    int32_t is_info_closed_by_user = 0;
    fd::GameObjectRef no_internet_connection_walking;
    fd::GameObjectRef no_internet_connection_car;

    // ---- audio ---------------------------------------------------------------------------
    fd::GameObjectRef soundon;
    fd::GameObjectRef soundoff;
    fd::Ref<fd::AudioSource> audio_source_bg;
    fd::AssetPtr<fd::AudioClip> random_convo_one;
    fd::AssetPtr<fd::AudioClip> random_convo_two;
    fd::AssetPtr<fd::AudioClip> random_convo_three;

    // ---- skies ---------------------------------------------------------------------------
    fd::AssetPtr<fd::Material> sky_day;
    fd::AssetPtr<fd::Material> sky_gym;
    bool is_sky_day = false;

    // ---- level catalogue (filled at every scene start) ------------------------------------
    std::vector<int32_t> players_mapping;
    std::vector<float> timer_levels;
    std::vector<std::string> level_main_tasks;

    // ---- engine callbacks ----------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;

    // ---- catalogue -----------------------------------------------------------------------
    void set_sky_exposure_for_level();

    // ---- start-up, faders, small operations ----------------------------------------------
    void initialize_game();
    void show_main_task_level_panel();
    void play_initial_level_start_fading();
    void driver_disable_fader(float wait);
    void driver_disable_fader_two(float wait);
    void change_mouse_sensitivity();
    void change_current_anim_player(int32_t anim);
    void change_sky_box();
    void set_sky_box_to_day();
    void time_scale_one();
    void time_scale_zero();
    void quit_app();

    // ---- trigger chain, mission bars, captions, tutorial, poses, swaps --------------------
    void activate_next_trigger();
    void update_task_bar(std::string task);
    void update_car_task_bar(std::string task);
    void set_timeline_info_text(std::string info);
    void set_timeline_info_text_two(std::string info52);
    void update_info_text_in_level(std::string str);
    void invert_info_text_display(fd::GameObjectRef obj);
    void invert_info_text_displays(fd::GameObjectRef obj);
    void play_info_button_tutorial();
    void show_second_tutorial_first_level(fd::GameObjectRef obj);
    void set_force_position_door_opening(int32_t index);
    void set_force_position_in_level(int32_t index);
    void activate_deactivate_objects_on_trigger(int32_t curr_num);

    // ---- scripted world actions ----------------------------------------------------------
    void rotate_door_right(fd::GameObjectRef door);
    void rotate_door_left(fd::GameObjectRef door);
    void rotate_object_right_tween(fd::GameObjectRef obj);
    void rotate_object_left_tween(fd::GameObjectRef obj);
    void driver_reverse_tween_after_ten_seconds(fd::GameObjectRef obj);
    void enable_trigger_door_after_time(fd::GameObjectRef obj);
    void enable_car_controls(fd::GameObjectRef player);
    void disable_car_controls(fd::GameObjectRef player);
    void change_car_pos(fd::GameObjectRef pos);
    void stop_car_speed(fd::GameObjectRef car);
    void disable_action_btn();
    void disable_object(fd::GameObjectRef obj);
    void disable_object_after_two_seconds(fd::GameObjectRef obj);
    void driver_activate_controls_after_time(fd::GameObjectRef obj);
    void play_timeline(int32_t timeline);
    void play_audio_timeline(fd::AssetPtr<fd::AudioClip> clip);
    void car_ui_presses(fd::GameObjectRef obj);
    void car_ui_released(fd::GameObjectRef obj);
    void invert_mesh_renderer(fd::GameObjectRef obj);

    // ---- countdown -----------------------------------------------------------------------
    void pause_timer();
    void resume_timer();

    // ---- outcome -------------------------------------------------------------------------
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

    // ---- in-level audio and settings -----------------------------------------------------
    void play_audio(fd::AssetPtr<fd::AudioClip> clip);
    void play_sound_after5_sec(fd::AssetPtr<fd::AudioClip> clip);
    void play_audio_background(fd::AssetPtr<fd::AudioClip> clip);
    void toggle_sound();
    void sound_all_on();
    void sound_all_off();
    void play_game_music();
    void pause_game_music();
    void play_random_conversation(fd::GameObjectRef source);

    // The level every per-level lookup uses: "currLevel" as stored, or level 0 when the
    // store holds something outside 0-15 (said once per scene start).
    int32_t played_level();

    static void bind(fd::Bind<LevelDirector>& b);

private:
    uint32_t seen_settings_ = ~0u;  // the settings' serial the look slider last followed
    // ---- catalogue -----------------------------------------------------------------------
    void init_player_mapping();
    bool is_level_with_start_cutscene();
    bool is_level_without_start_cutscene();
    int32_t start_clip_of_level(int32_t level) const;

    // ---- start-up ------------------------------------------------------------------------
    void scene_restarted_forcefully();
    void play_level_start_cutscene();
    void disable_all_faders_immediately();
    void activate_birds();
    fd::GameObject& level_character();
    void pause_music_and_car_audio();
    fd::Routine disable_fader(float wait);
    fd::Routine disable_fader_two(float wait);
    fd::Routine disable_faded_end_level_after_time(float wait);

    // ---- triggers ------------------------------------------------------------------------
    TaskChain* level_chain();
    void begin_chain(int32_t from);
    void place_character_at(fd::GameObjectRef pose);
    void toggle_info_panel(fd::GameObjectRef obj);

    // ---- world ---------------------------------------------------------------------------
    void rotate_object_tween(fd::GameObjectRef obj, bool right);
    fd::Routine disable_after(fd::GameObjectRef obj, float wait);
    fd::Routine enable_after(fd::GameObjectRef obj, float wait);
    fd::Routine reverse_door_rotation(fd::GameObjectRef door);
    void car_door_sound();
    fd::Routine rotate_object_and_then_reset(fd::GameObjectRef obj, float x, float y, float z, float wait);
    fd::Routine reverse_tween_animation(fd::GameObjectRef obj);
    fd::Routine enabler_trigger_object(fd::GameObjectRef obj, float wait);
    fd::GameObject* driver_in_car_of(const fd::GameObject& player) const;
    void get_in_car(fd::GameObject& player);
    fd::Routine car_enabler_waiter(fd::GameObjectRef player);
    fd::Routine car_disabler_waiter(fd::GameObjectRef player);
    fd::Routine toggle_controls_after_time(fd::GameObjectRef obj);
    fd::Routine activate_timeline(int32_t timeline);
    fd::Routine play_clip_timeline(fd::AssetPtr<fd::AudioClip> clip);

    // ---- outcome -------------------------------------------------------------------------
    fd::Routine goto_scene_after(int32_t index, float wait);

    // The car as a checkpoint restart found it, kept across the reload of the scene:
    // written by _restartCurrentScene, taken by the next start of the gameplay scene.
    struct CarAtCheckpoint {
        bool held = false;
        int32_t level = -1, trigger = -1;
        bool driving = false;    // the member was at the wheel
        bool passenger = false;  // and the passenger's figure was in
        fd::Vec3 position;
        fd::Quat rotation;
    };
    static CarAtCheckpoint& car_at_checkpoint();
    void resume_car_at_checkpoint(const CarAtCheckpoint& car);
    CheckpointProgress resumed_;  // the checkpoint's record, while the scene starts
    int8_t passenger_after_start_ = -1;  // 0 or 1: set the passenger so once every start has run
    bool getting_in_ = false, getting_out_ = false;  // the half second before the switch

    // ---- audio ---------------------------------------------------------------------------
    void sound_toggler();
    void set_music_paused(bool paused);
    fd::Routine play_audio_after(fd::AssetPtr<fd::AudioClip> clip, float wait);
    fd::Routine play_conversation(fd::Ref<fd::AudioSource> source);

    int32_t assistant_player = 0;
    bool is_audio_listener_muted = false;
    bool is_right_rotate_door = false;
    bool level_range_reported_ = false;
};
