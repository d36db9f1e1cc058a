// The level director: scene start and its three paths, play set-up, the trigger chain,
// faders, the per-frame work and the small scene switches.
#include "level/level_director.h"

#include <algorithm>
#include <string>

#include "analytics/level_analytics.h"
#include "progress/game_settings.h"
#include "level/level_timer.h"
#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/core/log.h"
#include "engine/ui/navhud.h"
#include "engine/services/prefs.h"
#include "engine/render/render_settings.h"
#include "engine/services/services.h"
#include "progress/game_state.h"
#include "progress/keys.h"
#include "progress/played_level.h"
#include "tasks/checkpoint.h"
#include "tasks/task_chain.h"

using namespace fd;

namespace {
const bool registered = clear_on_reset<Ref<LevelDirector>>("level director");
}  // namespace

Ref<LevelDirector>& LevelDirector::instance() { return game_held<Ref<LevelDirector>>(); }

void LevelDirector::awake() {
    instance() = this;
    played_level::set_director(*this);
}

int32_t LevelDirector::played_level() { return played_level::current(); }

void LevelDirector::start() {
    Time::set_time_scale(1);
    Application::sleep_timeout = Application::kNeverSleep;
    Application::vsync_count = 1;
    Application::target_frame_rate = 60;
    AudioListener::volume = 1;

    screen.is_sky_day = true;
    audio.is_audio_listener_muted = false;
    // The look slider starts where the player left it (the settings screen moves it too).
    sensitivity_slider->set_value(GameSettings::current().look_slider_value());

    catalogue.init_player_mapping();

    if (is_testing) PlayerPrefs::SetInt(keys::curr_level, testing_level);

    // The band goes onto the scene's own sky, which the day sky replaces right after.
    catalogue.set_sky_exposure_for_level();
    RenderSettings::set_skybox(screen.sky_day);
    screen.disable_all_faders_immediately();

    if (PlayerPrefs::GetInt(keys::sound_all_on) == 0) audio.pause_music_and_car_audio();

    // Taken at every start, so a record never outlives the start that follows it.
    const CarAtCheckpoint kept = CarSwitch::take_checkpoint();

    resumed_ = checkpoint::take();

    if (PlayerPrefs::GetInt(keys::is_restart_scene) == 1) {
        const bool car_held = kept.held && kept.level == played_level() &&
                              kept.trigger == PlayerPrefs::GetInt(keys::trigger_from_start);
        scene_restarted_forcefully();
        if (car_held) car.resume_at_checkpoint(kept);
    } else if (catalogue.is_level_with_start_cutscene()) {
        play_level_start_cutscene();
    } else {
        if (catalogue.is_level_without_start_cutscene()) screen.fader_without_timeline_start->set_active(true);
        initialize_game();
    }

    LevelAnalytics::log_level_started("levelStarted: " + std::to_string(played_level()));
    LevelAnalytics::log_screen_view_event(std::string("Gameplay"));
}

GameObject& LevelDirector::level_character() { return *players_arr.at(catalogue.players_mapping.at(played_level())); }

void LevelDirector::place_character_at(GameObjectRef pose) {
    GameObject& character = level_character();
    character.transform().set_position(pose->transform().position());
    character.transform().set_rotation(pose->transform().rotation());
    // The camera follows a teleport at once, from behind her: else the frame is drawn from
    // where she was, or looks her in the face.
    if (auto* in = character.get_component<ThirdPersonInput>())
        if (ThirdPersonCamera* cam = in->camera.get()) cam->look_behind();
}

void LevelDirector::play_level_start_cutscene() {
    enviroment->set_active(true);
    task_bar.info_text_timeline->text = " ";
    cutscene_player->play(timeline_clips_arr_level_start.at(LevelCatalogue::start_clip_of_level(played_level())));
}

void LevelDirector::initialize_game() {
    const int32_t level = played_level();
    GameObject& character = level_character();
    if (auto* input = character.get_component<ThirdPersonInput>()) {
        if (catalogue.players_mapping.at(level) == 2) input->change_camera_state("child", true);
        else input->reset_camera_state();
    }

    screen.set_day_sky();
    AudioListener::volume = 1;
    audio.is_audio_listener_muted = false;
    screen.disable_all_faders_immediately();

    curr_trigger = 0;
    enviroment->set_active(true);
    character.set_active(true);
    change_current_anim_player(0);
    place_character_at(initial_pos_arr.at(level));

    const float countdown = catalogue.timer_levels.at(level);
    LevelTimer::instance()->time_remaining = countdown;
    Log::info("-->>TIMERtIME=" + format_float(countdown));
    Log::info("-->>CURRlEVEL=" + std::to_string(level));
    PlayerPrefs::SetInt(keys::level_failed, 0);

    user_controls_ui->set_active(true);
    NavHud::set_player(&character);
    if (is_testing_pos) place_character_at(testing_force_pos);

    begin_chain(0);

    if (catalogue.is_level_without_start_cutscene()) invoke("showMainTaskLevelPanel", 0.7f);
    invoke("activateBirds", 10.0f);
}

void LevelDirector::scene_restarted_forcefully() {
    const int32_t level = played_level();
    screen.is_sky_day = true;
    enviroment->set_active(true);
    GameObject& character = level_character();
    character.set_active(true);
    change_current_anim_player(0);

    GameObject& poses = *actions.in_level_force_pos;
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
    LevelTimer::instance()->time_remaining = catalogue.timer_levels.at(level);

    PlayerPrefs::SetInt(keys::is_restart_scene, 0);
    PlayerPrefs::SetInt(keys::force_pos_to_set_restart_scene, 0);
    PlayerPrefs::SetInt(keys::trigger_from_start, 0);
}

// ---- the trigger chain -------------------------------------------------------------------

// The level's steps are its chain's: a level root without one gets one here.
TaskChain* LevelDirector::level_chain() {
    const int32_t level = played_level();
    GameObject* container = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr;
    if (!container) return nullptr;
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
    Ref<LevelDirector> self(this);
    chain->begin({task_bar.task_bar_level, task_bar.car_task_bar_level, task_bar.info_in_level_text}, from,
                 [self](int32_t next) {
                     if (LevelDirector* d = self.get()) d->curr_trigger = next;
                 });
}

void LevelDirector::activate_next_trigger() {
    TaskChain* chain = level_chain();
    if (!chain) {
        Log::info("<<---------->>null trigger found");
        return;
    }
    chain->advance();
}

// ---- every frame --------------------------------------------------------------------------

void LevelDirector::update() {
    // After every start of the scene, so a level's props shown at their start do not undo it.
    car.after_every_start();
    change_mouse_sensitivity();
    screen.show_offline_notices();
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

void LevelDirector::activate_birds() {
    birds_flock->set_active(true);
    ai_car->set_active(true);
}

void LevelDirector::change_current_anim_player(int32_t anim) {
    sprint_btn->set_active(anim != 1);
    if (auto* animator = level_character().get_component<Animator>())
        animator->set_controller(animator_controllers_anim_runtime.at(anim));
}

void LevelDirector::time_scale_one() { Time::set_time_scale(1); }

void LevelDirector::time_scale_zero() { Time::set_time_scale(0); }

void LevelDirector::quit_app() { Application::quit(); }
