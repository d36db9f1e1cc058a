// Level start-up: creation, scene start and its three paths, play set-up, checkpoint
// resume, faders, the per-frame work and the small scene operations.
#include <algorithm>
#include <string>

#include "analytics/level_analytics.h"
#include "level/level_director.h"
#include "progress/game_settings.h"
#include "level/level_timer.h"
#include "engine/actors/vehicle.h"
#include "engine/core/log.h"
#include "engine/ui/navhud.h"
#include "engine/services/prefs.h"
#include "engine/core/registry.h"
#include "engine/render/render_settings.h"
#include "engine/services/services.h"
#include "progress/keys.h"
#include "tasks/checkpoint.h"
#include "tasks/task_chain.h"
#include "tasks/task_step.h"

using namespace fd;

Ref<LevelDirector> LevelDirector::instance;

void LevelDirector::awake() { instance = this; }

void LevelDirector::start() {
    Time::set_time_scale(1);
    Application::sleep_timeout = Application::kNeverSleep;
    Application::vsync_count = 1;
    Application::target_frame_rate = 60;
    AudioListener::volume = 1;

    is_sky_day = true;
    is_audio_listener_muted = false;
    // The look slider starts where the player left it (the settings screen moves it too).
    sensitivity_slider->set_value(GameSettings::current().look_slider_value());

    players_mapping.assign(kLevelCount, 0);
    level_main_tasks.assign(kLevelCount, std::string());
    timer_levels.assign(kLevelCount, 0.0f);
    init_player_mapping();

    if (is_testing) PlayerPrefs::SetInt(keys::curr_level, testing_level);

    // The band goes onto the scene's own sky, which the day sky replaces right after.
    set_sky_exposure_for_level();
    RenderSettings::set_skybox(sky_day);
    disable_all_faders_immediately();

    if (PlayerPrefs::GetInt(keys::sound_all_on) == 0) pause_music_and_car_audio();

    // Taken at every start, so a record never outlives the start that follows it.
    const CarAtCheckpoint car = car_at_checkpoint();
    car_at_checkpoint() = {};

    resumed_ = checkpoint::take();

    if (PlayerPrefs::GetInt(keys::is_restart_scene) == 1) {
        const bool car_held = car.held && car.level == played_level() &&
                             car.trigger == PlayerPrefs::GetInt(keys::trigger_from_start);
        scene_restarted_forcefully();
        if (car_held) resume_car_at_checkpoint(car);
    } else if (is_level_with_start_cutscene()) {
        play_level_start_cutscene();
    } else {
        if (is_level_without_start_cutscene()) fader_without_timeline_start->set_active(true);
        initialize_game();
    }

    LevelAnalytics::log_level_started("levelStarted: " + std::to_string(played_level()));
    LevelAnalytics::log_screen_view_event(std::string("Gameplay"));
}

GameObject& LevelDirector::level_character() { return *players_arr.at(players_mapping.at(played_level())); }

void LevelDirector::pause_music_and_car_audio() {
    set_music_paused(true);
    if (auto* source = car_camera->get_component<AudioSource>()) source->pause();
}

void LevelDirector::play_level_start_cutscene() {
    enviroment->set_active(true);
    info_text_timeline->text = " ";
    cutscene_player->play(timeline_clips_arr_level_start.at(start_clip_of_level(played_level())));
}

void LevelDirector::initialize_game() {
    const int32_t level = played_level();
    GameObject& character = level_character();
    if (auto* input = character.get_component<ThirdPersonInput>()) {
        if (players_mapping.at(level) == 2) input->change_camera_state("child", true);
        else input->reset_camera_state();
    }

    is_sky_day = true;
    RenderSettings::set_skybox(sky_day);
    AudioListener::volume = 1;
    is_audio_listener_muted = false;
    disable_all_faders_immediately();

    curr_trigger = 0;
    enviroment->set_active(true);
    character.set_active(true);
    change_current_anim_player(0);
    place_character_at(initial_pos_arr.at(level));

    const float countdown = timer_levels.at(level);
    LevelTimer::instance->time_remaining = countdown;
    Log::info("-->>TIMERtIME=" + format_float(countdown));
    Log::info("-->>CURRlEVEL=" + std::to_string(level));
    PlayerPrefs::SetInt(keys::level_failed, 0);

    user_controls_ui->set_active(true);
    NavHud::set_player(&character);
    if (is_testing_pos) place_character_at(testing_force_pos);

    begin_chain(0);

    if (is_level_without_start_cutscene()) invoke("showMainTaskLevelPanel", 0.7f);
    invoke("activateBirds", 10.0f);
}

void LevelDirector::scene_restarted_forcefully() {
    const int32_t level = played_level();
    is_sky_day = true;
    enviroment->set_active(true);
    GameObject& character = level_character();
    character.set_active(true);
    change_current_anim_player(0);

    GameObject& poses = *in_level_force_pos;
    place_character_at(&poses.transform().child(PlayerPrefs::GetInt(keys::force_pos_to_set_restart_scene)).game_object());
    user_controls_ui->set_active(true);

    // The step that was on is on again, not done: one before the next to switch on, its
    // label on its bar and its marker shown. The chain before it leaves its things where they
    // were put, and so do its own parts.
    NavHud::set_player(&character);
    const int32_t resumed = std::max(0, PlayerPrefs::GetInt(keys::trigger_from_start) - 1);
    const bool ours = resumed_.held && resumed_.level == level && resumed_.step == resumed;
    if (GameObject* chain = triggers.at(level).get()) checkpoint::resume(*chain, resumed, ours ? &resumed_ : nullptr);
    begin_chain(resumed);
    if (TaskChain* chain = level_chain()) chain->show_step(resumed);

    // Why: without it the resumed level would count down from the scene's initial
    // value (1500 s) instead of the level's own countdown.
    LevelTimer::instance->time_remaining = timer_levels.at(level);

    PlayerPrefs::SetInt(keys::is_restart_scene, 0);
    PlayerPrefs::SetInt(keys::force_pos_to_set_restart_scene, 0);
    PlayerPrefs::SetInt(keys::trigger_from_start, 0);
}

// The car where it stood, clear of the other cars, and the member at the wheel when driving
// or when the step on is one only the car reaches.
void LevelDirector::resume_car_at_checkpoint(const CarAtCheckpoint& car) {
    car_player->transform().set_position(car.position);
    car_player->transform().set_rotation(car.rotation);
    if (auto* controller = car_player->get_component<VehicleController>()) controller->move_clear();
    GameObject* resumed = curr_trigger > 0 ? triggers.at(played_level())->child(curr_trigger - 1) : nullptr;
    const TaskStep* step = resumed ? resumed->get_component<TaskStep>() : nullptr;
    const bool car_step = step && step->kind == StepKind::Drive;
    if (car.driving || car_step) get_in_car(level_character());
    passenger_after_start_ = car.passenger ? 1 : 0;
}

// ---- faders -------------------------------------------------------------------------------

namespace {
void stop_animator(GameObject& obj) {
    if (auto* animator = obj.get_component<Animator>()) animator->set_enabled(false);
}
}  // namespace

void LevelDirector::disable_all_faders_immediately() {
    if (fader->active_self()) start_routine(*this, disable_fader(0.5f));
    if (fader2->active_self()) start_routine(*this, disable_fader_two(0.5f));
    if (fader_end_level->active_self()) {
        stop_animator(*fader_end_level);
        fader_end_level->set_active(false);
    }
}

Routine LevelDirector::disable_fader(float wait) {
    co_await fd::wait(wait);
    fader->set_active(false);
    stop_animator(*fader);
}

Routine LevelDirector::disable_fader_two(float wait) {
    co_await fd::wait(wait);
    fader2->set_active(false);
    stop_animator(*fader2);
}

Routine LevelDirector::disable_faded_end_level_after_time(float wait) {
    co_await fd::wait(wait);
    fader_end_level->set_active(false);
    stop_animator(*fader_end_level);
}

void LevelDirector::driver_disable_fader(float wait) { start_routine(*this, disable_fader(wait)); }

void LevelDirector::driver_disable_fader_two(float wait) { start_routine(*this, disable_fader_two(wait)); }

void LevelDirector::play_initial_level_start_fading() {
    fader_end_level->set_active(true);
    if (auto* animator = fader_end_level->get_component<Animator>()) animator->set_enabled(true);
    start_routine(*this, disable_faded_end_level_after_time(8.0f));
}

// ---- every frame --------------------------------------------------------------------------

void LevelDirector::update() {
    // After every start of the scene, so a level's props shown at their start do not undo it.
    if (passenger_after_start_ >= 0) {
        if (GameObject* passenger = passenger_in_car.get()) passenger->set_active(passenger_after_start_ == 1);
        passenger_after_start_ = -1;
    }
    change_mouse_sensitivity();
    if (Application::internet_reachability() == NetworkReachability::NotReachable) {
        no_internet_connection_car->set_active(true);
        no_internet_connection_walking->set_active(true);
    } else {
        no_internet_connection_car->set_active(false);
        no_internet_connection_walking->set_active(false);
    }
}

void LevelDirector::change_mouse_sensitivity() {
    GameSettings& settings = GameSettings::current();
    // The settings screen moved the sensitivity: the slider follows; else the slider leads.
    if (settings.serial != seen_settings_) sensitivity_slider->set_value(settings.look_slider_value());
    else settings.set_look_sensitivity(sensitivity_slider->value());  // stored only when it moved
    seen_settings_ = settings.serial;
    const float value = sensitivity_slider->value();
    auto* camera = third_person_camera->get_component<ThirdPersonCamera>();
    if (!camera) return;
    CameraState& state = camera->current_state();
    state.x_sensitivity = value;
    state.y_sensitivity = settings.invert_look ? -value : value;
}

// ---- small operations ---------------------------------------------------------------------

void LevelDirector::show_main_task_level_panel() { info_main_task->set_active(true); }

void LevelDirector::activate_birds() {
    birds_flock->set_active(true);
    ai_car->set_active(true);
}

void LevelDirector::change_current_anim_player(int32_t anim) {
    sprint_btn->set_active(anim != 1);
    if (auto* animator = level_character().get_component<Animator>())
        animator->set_controller(animator_controllers_anim_runtime.at(anim));
}

void LevelDirector::change_sky_box() {
    RenderSettings::set_skybox(is_sky_day ? sky_gym : sky_day);
    is_sky_day = !is_sky_day;
}

void LevelDirector::set_sky_box_to_day() {
    RenderSettings::set_skybox(sky_day);
    disable_all_faders_immediately();
}

void LevelDirector::time_scale_one() { Time::set_time_scale(1); }

void LevelDirector::time_scale_zero() { Time::set_time_scale(0); }

void LevelDirector::quit_app() { Application::quit(); }
