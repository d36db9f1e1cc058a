// The level director's registry entry: its own fields and operations under the scene
// name `gameMan`, then each part's.
#include "level/level_director.h"

using namespace fd;

void LevelDirector::bind(Bind<LevelDirector>& b) {
    using D = LevelDirector;
    // The director's own fields, in the order of the data model.
    b.field("isTesting", &D::is_testing)
        .field("testingLevel", &D::testing_level)
        .field("isTestingPos", &D::is_testing_pos)
        .field("testingForcePos", &D::testing_force_pos)
        .field("playersArr", &D::players_arr)
        .field("initialPosArr", &D::initial_pos_arr)
        .field("animatorControllersAnimRuntime", &D::animator_controllers_anim_runtime)
        .field("userControlsInvector_UI", &D::user_controls_ui)
        .field("sprintBtn", &D::sprint_btn)
        .field("actionBtn", &D::action_btn)
        .field("VthirdPersonCamera", &D::third_person_camera)
        .field("senstivitySlider", &D::sensitivity_slider)
        .field("invectorGameControler", &D::scene_controller)
        .field("enviroment", &D::enviroment)
        .field("birdsFlock", &D::birds_flock)
        .field("aiCar", &D::ai_car)
        .field("triggers", &D::triggers)
        .field("currTrigger", &D::curr_trigger)
        .field("directorTimelineMan", &D::cutscene_player)
        .field("timelineClipsArrLevelStart", &D::timeline_clips_arr_level_start);

    // Start-up, the chain and small switches; "activateBirds" is also invoked by name
    // after a delay.
    b.op("_initializeGame", &D::initialize_game)
        .op("sceneRestartedForcefully", &D::scene_restarted_forcefully)
        .op("PLayTimelineLevelStart", &D::play_level_start_cutscene)
        .op("activateBirds", &D::activate_birds)
        .op("_activateNextTrigger", &D::activate_next_trigger)
        .op("____changeMouseSensitivity", &D::change_mouse_sensitivity)
        .op("_changeCurrentAnimPlayer", &D::change_current_anim_player)
        .op("____TimeScaleOne", &D::time_scale_one)
        .op("____TimeScaleZero", &D::time_scale_zero)
        .op("quitApp", &D::quit_app);

    // The parts, each binding its own fields and operations: the screen (faders, skies,
    // offline notices), the catalogue, the task bar and captions ("showMainTaskLevelPanel"
    // is also invoked by name), the car switch, the scripted world actions, the countdown
    // switches and outcome, and the level's audio ("soundToggler" is invoked by name).
    LevelScreen::bind(b.part(&D::screen));
    LevelCatalogue::bind(b.part(&D::catalogue));
    TaskBar::bind(b.part(&D::task_bar));
    CarSwitch::bind(b.part(&D::car));
    ScriptedActions::bind(b.part(&D::actions));
    LevelOutcome::bind(b.part(&D::outcome));
    LevelAudio::bind(b.part(&D::audio));
}
FD_REGISTER_AS(LevelDirector, "gameMan");
