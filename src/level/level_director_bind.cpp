// The level director's registry entry: every field and operation under the scene name
// `gameMan`, each beside the member of the part that owns it.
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
        .field("timelineClipsArrLevelStart", &D::timeline_clips_arr_level_start)
        .field("fader", &D::fader)
        .field("fader2", &D::fader2)
        .field("faderEndLevel", &D::fader_end_level)
        .field("fader_withoutTimelineStart", &D::fader_without_timeline_start)
        .field("noInternetConnection_Vui", &D::no_internet_connection_walking)
        .field("noInternetConnection_Rcc", &D::no_internet_connection_car)
        .field("skyDay", &D::sky_day)
        .field("skyGym", &D::sky_gym)
        .field("isSkyDay", &D::is_sky_day);

    // Start-up, the chain, faders and small switches; "activateBirds" is also invoked by
    // name after a delay.
    b.op("_initializeGame", &D::initialize_game)
        .op("sceneRestartedForcefully", &D::scene_restarted_forcefully)
        .op("PLayTimelineLevelStart", &D::play_level_start_cutscene)
        .op("disableAllFadersEmmediately", &D::disable_all_faders_immediately)
        .op("activateBirds", &D::activate_birds)
        .op("_activateNextTrigger", &D::activate_next_trigger)
        .op("_playInitialLevelStaartFaading", &D::play_initial_level_start_fading)
        .op("_driverDisableFader", &D::driver_disable_fader)
        .op("_driverDisableFader_Two", &D::driver_disable_fader_two)
        .op("____changeMouseSensitivity", &D::change_mouse_sensitivity)
        .op("_changeCurrentAnimPlayer", &D::change_current_anim_player)
        .op("_changeSkyBox", &D::change_sky_box)
        .op("__setSkyBoxToDay", &D::set_sky_box_to_day)
        .op("____TimeScaleOne", &D::time_scale_one)
        .op("____TimeScaleZero", &D::time_scale_zero)
        .op("quitApp", &D::quit_app);

    // The catalogue.
    b.part(&D::catalogue)
        .field("playersMapping", &LevelCatalogue::players_mapping)
        .field("timerLevels", &LevelCatalogue::timer_levels)
        .field("levelMainTasks", &LevelCatalogue::level_main_tasks)
        .field("maapAssistantPlayer", &LevelCatalogue::assistant_player)
        .op("initPlayerMapping", &LevelCatalogue::init_player_mapping)
        .op("isLevelOfSStartTimeline", &LevelCatalogue::is_level_with_start_cutscene)
        .op("isLevelWithoutStartTimeline", &LevelCatalogue::is_level_without_start_cutscene)
        .op("__setSkyExposureForLevel", &LevelCatalogue::set_sky_exposure_for_level);

    // The task bar and captions; "showMainTaskLevelPanel" is also invoked by name.
    b.part(&D::task_bar)
        .field("infoMainTask", &TaskBar::info_main_task)
        .field("tatorialInfoHand", &TaskBar::tutorial_info_hand)
        .field("taskBarLevel", &TaskBar::task_bar_level)
        .field("RCC_taskBarLevel", &TaskBar::car_task_bar_level)
        .field("infoTextTimeline", &TaskBar::info_text_timeline)
        .field("infoTextTimeline2", &TaskBar::info_text_timeline2)
        .field("infoInLevelText", &TaskBar::info_in_level_text)
        .field("isInfoTextDisplay", &TaskBar::is_info_text_display)
        .field("isInfoClosedByUser", &TaskBar::is_info_closed_by_user)
        .op("__updateTaskBAR", &TaskBar::show)
        .op("__updateTaskBAR__RCC", &TaskBar::show_while_driving)
        .op("_setTimelineInfoText", &TaskBar::set_timeline_info_text)
        .op("_Two_setTimelineInfoText", &TaskBar::set_timeline_info_text_two)
        .op("_updateInfoTextInLevel", &TaskBar::update_info_text_in_level)
        .op("invertInfoTextDisplay", &TaskBar::invert_info_text_display)
        .op("invertInfoTextDisplays", &TaskBar::invert_info_text_displays)
        .op("showMainTaskLevelPanel", &TaskBar::show_main_task_level_panel)
        .op("__playInfoBtnTatorial", &TaskBar::play_info_button_tutorial)
        .op("__showSecondtatporialFirstLevel", &TaskBar::show_second_tutorial_first_level);

    // The car switch.
    b.part(&D::car)
        .field("carPlayer", &CarSwitch::car_player)
        .field("rccCamera", &CarSwitch::car_camera)
        .field("rccCanvas", &CarSwitch::car_canvas)
        .field("driversInCar", &CarSwitch::drivers_in_car)
        .field("passengerInCar", &CarSwitch::passenger_in_car)
        .op("enableRccControls", &CarSwitch::enable_car_controls)
        .op("disableRccControls", &CarSwitch::disable_car_controls)
        .op("_changeCarPos", &CarSwitch::change_car_pos)
        .op("__stopCarSpeed", &CarSwitch::stop_car_speed)
        .op("__carUiPresses", &CarSwitch::car_ui_presses)
        .op("__carUiReleased", &CarSwitch::car_ui_released);

    // Scripted world actions.
    b.part(&D::actions)
        .field("timelineClipsArrInLevel", &ScriptedActions::timeline_clips_arr_in_level)
        .field("activeDeactiveObjects", &ScriptedActions::active_deactive_objects)
        .field("doorOpeningForcedPos", &ScriptedActions::door_opening_forced_pos)
        .field("inLevelForcePos", &ScriptedActions::in_level_force_pos)
        .field("isRightRotateDoor", &ScriptedActions::is_right_rotate_door)
        .op("___rotateDoorRight", &ScriptedActions::rotate_door_right)
        .op("___rotateDoorLeft", &ScriptedActions::rotate_door_left)
        .op("_rotateObjectRightTween", &ScriptedActions::rotate_object_right_tween)
        .op("_rotateObjectLeftTween", &ScriptedActions::rotate_object_left_tween)
        .op("_driverReverseAnimationDoTweenafterTenSECONDS", &ScriptedActions::driver_reverse_tween_after_ten_seconds)
        .op("_enableTrigerDoorAfterTime", &ScriptedActions::enable_trigger_door_after_time)
        .op("_disableActionBtn", &ScriptedActions::disable_action_btn)
        .op("_disableGameObject", &ScriptedActions::disable_object)
        .op("_disableGameobjAfetrTwoSec", &ScriptedActions::disable_object_after_two_seconds)
        .op("_driverActivateControlsAfetrTime", &ScriptedActions::driver_activate_controls_after_time)
        .op("_activateDeactivateObjectsOnTrigger", &ScriptedActions::activate_deactivate_objects_on_trigger)
        .op("_playTimeline", &ScriptedActions::play_timeline)
        .op("_SetForcePositionDooropening", &ScriptedActions::set_force_position_door_opening)
        .op("_SetForcePositionInLevel", &ScriptedActions::set_force_position_in_level)
        .op("invertMeshRenderer", &ScriptedActions::invert_mesh_renderer);

    // Countdown switches and outcome.
    b.part(&D::outcome)
        .op("__pauseTimer", &LevelOutcome::pause_timer)
        .op("__resumeTimer", &LevelOutcome::resume_timer)
        .op("levelFailed", &LevelOutcome::level_failed)
        .op("skipLevel", &LevelOutcome::skip_level)
        .op("_____setPreferenceSkipLevelRewarede", &LevelOutcome::set_preference_skip_level_rewarded)
        .op("__skipCurrLevel", &LevelOutcome::skip_curr_level)
        .op("SkipLevelOnRewarded", &LevelOutcome::skip_level_on_rewarded)
        .op("restartGame", &LevelOutcome::restart_game)
        .op("_restartCurrentScene", &LevelOutcome::restart_current_scene)
        .op("_gotoSceneOfBuiltIndex", &LevelOutcome::goto_scene_of_built_index)
        .op("_gotoSceneOfBuiltIndex_3secWait", &LevelOutcome::goto_scene_of_built_index_3sec_wait)
        .op("____showAds", &LevelOutcome::show_ads)
        .op("____showAdmopBanner", &LevelOutcome::show_admop_banner)
        .op("____closeAdmopBanner", &LevelOutcome::close_admop_banner)
        .op("____showNativeAd", &LevelOutcome::show_native_ad)
        .op("____destroyNativeAd", &LevelOutcome::destroy_native_ad)
        .op("______loadHollowdesk", &LevelOutcome::load_hollowdesk);

    // The level's audio; "soundToggler" is invoked by name after a delay.
    b.part(&D::audio)
        .field("soundon", &LevelAudio::soundon)
        .field("soundoff", &LevelAudio::soundoff)
        .field("audioSourceBG", &LevelAudio::audio_source_bg)
        .field("randomConvoOne", &LevelAudio::random_convo_one)
        .field("randomConvoTwo", &LevelAudio::random_convo_two)
        .field("randomConvoThree", &LevelAudio::random_convo_three)
        .field("isAudioLisnerMuted", &LevelAudio::is_audio_listener_muted)
        .op("__playAudio", &LevelAudio::play_audio)
        .op("___playSoundAfter5Sec", &LevelAudio::play_sound_after5_sec)
        .op("__playAudioTimeline", &LevelAudio::play_audio_timeline)
        .op("__playAudioBackground", &LevelAudio::play_audio_background)
        .op("___ToggleSound", &LevelAudio::toggle_sound)
        .op("soundToggler", &LevelAudio::sound_toggler)
        .op("____soundAllOn", &LevelAudio::sound_all_on)
        .op("____soundAllOff", &LevelAudio::sound_all_off)
        .op("__playGameMusic", &LevelAudio::play_game_music)
        .op("__pauseGameMusic", &LevelAudio::pause_game_music)
        .op("___playRandomConversation", &LevelAudio::play_random_conversation);
}
FD_REGISTER_AS(LevelDirector, "gameMan");
