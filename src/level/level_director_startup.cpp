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
#include "engine/physics/triggers.h"
#include "engine/ui/navhud.h"
#include "engine/services/prefs.h"
#include "engine/core/registry.h"
#include "engine/render/render_settings.h"
#include "engine/services/services.h"
#include "progress/keys.h"
#include "tasks/checkpoint.h"
#include "tasks/task_step.h"

using namespace fd;

Ref<gameMan> gameMan::instanceGameMan;

void gameMan::awake() { instanceGameMan = this; }

void gameMan::start() {
    Time::set_time_scale(1);
    Application::sleep_timeout = Application::kNeverSleep;
    Application::vsync_count = 1;
    Application::target_frame_rate = 60;
    AudioListener::volume = 1;

    isSkyDay = true;
    isAudioLisnerMuted = false;
    // The look slider starts where the player left it (the settings screen moves it too).
    senstivitySlider->set_value(GameSettings::current().look_slider_value());

    playersMapping.assign(kLevelCount, 0);
    levelMainTasks.assign(kLevelCount, std::string());
    timerLevels.assign(kLevelCount, 0.0f);
    initPlayerMapping();

    if (isTesting) PlayerPrefs::SetInt(keys::currLevel, testingLevel);

    // The band goes onto the scene's own sky, which the day sky replaces right after.
    __setSkyExposureForLevel();
    RenderSettings::set_skybox(skyDay);
    disableAllFadersEmmediately();

    if (PlayerPrefs::GetInt(keys::soundAllOn) == 0) pauseMusicAndCarAudio();

    // Taken at every start, so a record never outlives the start that follows it.
    const CarAtCheckpoint car = carAtCheckpoint();
    carAtCheckpoint() = {};

    resumed_ = checkpoint::take();

    if (PlayerPrefs::GetInt(keys::isRestartScene) == 1) {
        const bool carHeld = car.held && car.level == playedLevel() &&
                             car.trigger == PlayerPrefs::GetInt(keys::triggerFromStart);
        sceneRestartedForcefully();
        if (carHeld) resumeCarAtCheckpoint(car);
        showResumedTask();
    } else if (isLevelOfSStartTimeline()) {
        PLayTimelineLevelStart();
    } else {
        if (isLevelWithoutStartTimeline()) fader_withoutTimelineStart->set_active(true);
        _initializeGame();
    }

    CustomAnalytics::logLevelStarted("levelStarted: " + std::to_string(playedLevel()));
    CustomAnalytics::logScreenViewEvent(std::string("Gameplay"));
}

GameObject& gameMan::levelCharacter() { return *playersArr.at(playersMapping.at(playedLevel())); }

void gameMan::pauseMusicAndCarAudio() {
    setMusicPaused(true);
    if (auto* source = rccCamera->get_component<AudioSource>()) source->pause();
}

void gameMan::PLayTimelineLevelStart() {
    enviroment->set_active(true);
    infoTextTimeline->text = " ";
    directorTimelineMan->play(timelineClipsArrLevelStart.at(startClipOfLevel(playedLevel())));
}

void gameMan::_initializeGame() {
    const int32_t level = playedLevel();
    GameObject& character = levelCharacter();
    if (auto* input = character.get_component<ThirdPersonInput>()) {
        if (playersMapping.at(level) == 2) input->change_camera_state("child", true);
        else input->reset_camera_state();
    }

    isSkyDay = true;
    RenderSettings::set_skybox(skyDay);
    AudioListener::volume = 1;
    isAudioLisnerMuted = false;
    disableAllFadersEmmediately();

    currTrigger = 0;
    enviroment->set_active(true);
    character.set_active(true);
    _changeCurrentAnimPlayer(0);
    placeCharacterAt(initialPosArr.at(level));

    const float countdown = timerLevels.at(level);
    levelTimer::instanceLevelTimer->timeRemaining = countdown;
    Log::info("-->>TIMERtIME=" + format_float(countdown));
    Log::info("-->>CURRlEVEL=" + std::to_string(level));
    PlayerPrefs::SetInt(keys::levelFailed, 0);

    userControlsInvector_UI->set_active(true);
    NavHud::set_player(&character);
    if (isTestingPos) placeCharacterAt(testingForcePos);

    triggers.at(level)->transform().child(currTrigger).game_object().set_active(true);
    currTrigger = 1;

    if (isLevelWithoutStartTimeline()) invoke("showMainTaskLevelPanel", 0.7f);
    invoke("activateBirds", 10.0f);
}

void gameMan::sceneRestartedForcefully() {
    const int32_t level = playedLevel();
    isSkyDay = true;
    enviroment->set_active(true);
    GameObject& character = levelCharacter();
    character.set_active(true);
    _changeCurrentAnimPlayer(0);

    GameObject& poses = *inLevelForcePos;
    placeCharacterAt(&poses.transform().child(PlayerPrefs::GetInt(keys::forcePosToSetRestartScene)).game_object());
    userControlsInvector_UI->set_active(true);

    // The step that was on is on again, not done: one before the next to switch on. The
    // chain before it leaves its things where they were put, and so do its own parts.
    NavHud::set_player(&character);
    GameObject& chain = *triggers.at(level);
    const int32_t resumed = std::max(0, PlayerPrefs::GetInt(keys::triggerFromStart) - 1);
    const bool ours = resumed_.held && resumed_.level == level && resumed_.step == resumed;
    checkpoint::resume(chain, resumed, ours ? &resumed_ : nullptr);
    GameObject& step = chain.transform().child(resumed).game_object();
    step.set_active(true);
    if (auto* marker = step.get_component<NavMarker>()) marker->set_enabled(true);
    currTrigger = resumed + 1;

    // Why: without it the resumed level would count down from the scene's initial
    // value (1500 s) instead of the level's own countdown.
    levelTimer::instanceLevelTimer->timeRemaining = timerLevels.at(level);

    PlayerPrefs::SetInt(keys::isRestartScene, 0);
    PlayerPrefs::SetInt(keys::forcePosToSetRestartScene, 0);
    PlayerPrefs::SetInt(keys::triggerFromStart, 0);
}

// The car where it stood, clear of the other cars, and the member at the wheel when driving
// or when the step on is one only the car reaches.
void gameMan::resumeCarAtCheckpoint(const CarAtCheckpoint& car) {
    carPlayer->transform().set_position(car.position);
    carPlayer->transform().set_rotation(car.rotation);
    if (auto* controller = carPlayer->get_component<VehicleController>()) controller->move_clear();
    GameObject* resumed = currTrigger > 0 ? triggers.at(playedLevel())->child(currTrigger - 1) : nullptr;
    const TriggerEvents* events = resumed ? resumed->get_component<TriggerEvents>() : nullptr;
    const bool carStep = events && !events->tag.empty() && events->tag == carPlayer->tag();
    if (car.driving || carStep) getInCar(levelCharacter());
    passengerAfterStart_ = car.passenger ? 1 : 0;
}

// The words of the step on, on the bar of the controls the member has now: the task last
// shown before the checkpoint, else the step's marker.
void gameMan::showResumedTask() {
    const CheckpointProgress& progress = resumed_;
    std::string task = progress.held ? progress.task : std::string();
    if (task.empty() && currTrigger > 0)
        if (GameObject* step = triggers.at(playedLevel())->child(currTrigger - 1))
            if (auto* marker = step->get_component<NavMarker>()) task = marker->label;
    if (progress.held && !progress.hint.empty()) _updateInfoTextInLevel(progress.hint);
    if (task.empty()) return;
    const bool driving = rccCanvas->active_self();
    (driving ? RCC_taskBarLevel : taskBarLevel)->transform().child(0).game_object().set_active(true);
    if (driving) __updateTaskBAR__RCC(task);
    else __updateTaskBAR(task);
}

// ---- faders -------------------------------------------------------------------------------

namespace {
void stop_animator(GameObject& obj) {
    if (auto* animator = obj.get_component<Animator>()) animator->set_enabled(false);
}
}  // namespace

void gameMan::disableAllFadersEmmediately() {
    if (fader->active_self()) start_routine(*this, disableFader(0.5f));
    if (fader2->active_self()) start_routine(*this, disableFader_Two(0.5f));
    if (faderEndLevel->active_self()) {
        stop_animator(*faderEndLevel);
        faderEndLevel->set_active(false);
    }
}

Routine gameMan::disableFader(float wait) {
    co_await fd::wait(wait);
    fader->set_active(false);
    stop_animator(*fader);
}

Routine gameMan::disableFader_Two(float wait) {
    co_await fd::wait(wait);
    fader2->set_active(false);
    stop_animator(*fader2);
}

Routine gameMan::disableFadedEndLevelAfterTime(float wait) {
    co_await fd::wait(wait);
    faderEndLevel->set_active(false);
    stop_animator(*faderEndLevel);
}

void gameMan::_driverDisableFader(float wait) { start_routine(*this, disableFader(wait)); }

void gameMan::_driverDisableFader_Two(float wait) { start_routine(*this, disableFader_Two(wait)); }

void gameMan::_playInitialLevelStaartFaading() {
    faderEndLevel->set_active(true);
    if (auto* animator = faderEndLevel->get_component<Animator>()) animator->set_enabled(true);
    start_routine(*this, disableFadedEndLevelAfterTime(8.0f));
}

// ---- every frame --------------------------------------------------------------------------

void gameMan::update() {
    // After every start of the scene, so a level's props shown at their start do not undo it.
    if (passengerAfterStart_ >= 0) {
        if (GameObject* passenger = passengerInCar.get()) passenger->set_active(passengerAfterStart_ == 1);
        passengerAfterStart_ = -1;
    }
    ____changeMouseSensitivity();
    if (Application::internet_reachability() == NetworkReachability::NotReachable) {
        noInternetConnection_Rcc->set_active(true);
        noInternetConnection_Vui->set_active(true);
    } else {
        noInternetConnection_Rcc->set_active(false);
        noInternetConnection_Vui->set_active(false);
    }
}

void gameMan::____changeMouseSensitivity() {
    GameSettings& settings = GameSettings::current();
    // The settings screen moved the sensitivity: the slider follows; else the slider leads.
    if (settings.serial != seen_settings_) senstivitySlider->set_value(settings.look_slider_value());
    else settings.set_look_sensitivity(senstivitySlider->value());  // stored only when it moved
    seen_settings_ = settings.serial;
    const float value = senstivitySlider->value();
    auto* camera = VthirdPersonCamera->get_component<ThirdPersonCamera>();
    if (!camera) return;
    CameraState& state = camera->current_state();
    state.x_sensitivity = value;
    state.y_sensitivity = settings.invert_look ? -value : value;
}

// ---- small operations ---------------------------------------------------------------------

void gameMan::showMainTaskLevelPanel() { infoMainTask->set_active(true); }

void gameMan::activateBirds() {
    birdsFlock->set_active(true);
    aiCar->set_active(true);
}

void gameMan::_changeCurrentAnimPlayer(int32_t anim) {
    sprintBtn->set_active(anim != 1);
    if (auto* animator = levelCharacter().get_component<Animator>())
        animator->set_controller(animatorControllersAnimRuntime.at(anim));
}

void gameMan::_changeSkyBox() {
    RenderSettings::set_skybox(isSkyDay ? skyGym : skyDay);
    isSkyDay = !isSkyDay;
}

void gameMan::__setSkyBoxToDay() {
    RenderSettings::set_skybox(skyDay);
    disableAllFadersEmmediately();
}

void gameMan::____TimeScaleOne() { Time::set_time_scale(1); }

void gameMan::____TimeScaleZero() { Time::set_time_scale(0); }

void gameMan::quitApp() { Application::quit(); }
