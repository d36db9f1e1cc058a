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

// One class split over files by concern: gameMan_catalogue.cpp (level catalogue),
// gameMan_startup.cpp (start-up, play set-up, faders, per-frame work, small ops),
// gameMan_triggers.cpp, gameMan_world.cpp, gameMan_outcome.cpp, gameMan_audio.cpp and
// gameMan_bind.cpp (the registry entry).
class gameMan : public fd::Component {
public:
    static constexpr int32_t kLevelCount = 16;

    static fd::Ref<gameMan> instanceGameMan;

    // ---- testing switches --------------------------------------------------------------
    bool isTesting = false;
    int32_t testingLevel = 0;
    bool isTestingPos = false;
    fd::GameObjectRef testingForcePos;

    // ---- characters and controls -------------------------------------------------------
    std::vector<fd::GameObjectRef> playersArr;     // by family member
    std::vector<fd::GameObjectRef> initialPosArr;  // by level
    std::vector<fd::AssetPtr<fd::AnimationSet>> animatorControllersAnimRuntime;
    fd::GameObjectRef userControlsInvector_UI;
    fd::GameObjectRef sprintBtn;
    fd::GameObjectRef actionBtn;
    fd::GameObjectRef VthirdPersonCamera;
    fd::Ref<fd::Slider> senstivitySlider;
    fd::Ref<fd::SceneController> invectorGameControler;

    // ---- car ---------------------------------------------------------------------------
    fd::GameObjectRef carPlayer;
    fd::GameObjectRef rccCamera;
    fd::GameObjectRef rccCanvas;
    // Who is seen in the car: the figure at the wheel for each family member (in the
    // order of playersArr; a member with none drives unseen) and the passenger's figure.
    std::vector<fd::GameObjectRef> driversInCar;
    fd::GameObjectRef passengerInCar;

    // ---- world -------------------------------------------------------------------------
    fd::GameObjectRef enviroment;
    fd::GameObjectRef birdsFlock;
    fd::GameObjectRef aiCar;

    // ---- task triggers and poses -------------------------------------------------------
    std::vector<fd::GameObjectRef> triggers;  // by level
    int32_t currTrigger = 0;
    std::vector<fd::GameObjectRef> activeDeactiveObjects;
    fd::GameObjectRef doorOpeningForcedPos;
    fd::GameObjectRef inLevelForcePos;

    // ---- cut-scenes ----------------------------------------------------------------------
    fd::Ref<fd::CutscenePlayer> directorTimelineMan;
    std::vector<fd::AssetPtr<fd::Cutscene>> timelineClipsArrLevelStart;
    std::vector<fd::AssetPtr<fd::Cutscene>> timelineClipsArrInLevel;

    // ---- faders and panels ---------------------------------------------------------------
    fd::GameObjectRef fader;
    fd::GameObjectRef fader2;
    fd::GameObjectRef faderEndLevel;
    fd::GameObjectRef fader_withoutTimelineStart;
    fd::GameObjectRef infoMainTask;
    fd::GameObjectRef tatorialInfoHand;
    fd::GameObjectRef taskBarLevel;
    fd::GameObjectRef RCC_taskBarLevel;
    fd::Ref<fd::Text> infoTextTimeline;
    fd::Ref<fd::Text> infoTextTimeline2;
    fd::Ref<fd::Text> infoInLevelText;
    bool isInfoTextDisplay = false;
    int32_t isInfoClosedByUser = 0;
    fd::GameObjectRef noInternetConnection_Vui;
    fd::GameObjectRef noInternetConnection_Rcc;

    // ---- audio ---------------------------------------------------------------------------
    fd::GameObjectRef soundon;
    fd::GameObjectRef soundoff;
    fd::Ref<fd::AudioSource> audioSourceBG;
    fd::AssetPtr<fd::AudioClip> randomConvoOne;
    fd::AssetPtr<fd::AudioClip> randomConvoTwo;
    fd::AssetPtr<fd::AudioClip> randomConvoThree;

    // ---- skies ---------------------------------------------------------------------------
    fd::AssetPtr<fd::Material> skyDay;
    fd::AssetPtr<fd::Material> skyGym;
    bool isSkyDay = false;

    // ---- level catalogue (filled at every scene start) ------------------------------------
    std::vector<int32_t> playersMapping;
    std::vector<float> timerLevels;
    std::vector<std::string> levelMainTasks;

    // ---- engine callbacks ----------------------------------------------------------------
    void awake() override;
    void start() override;
    void update() override;

    // ---- catalogue -----------------------------------------------------------------------
    void __setSkyExposureForLevel();

    // ---- start-up, faders, small operations ----------------------------------------------
    void _initializeGame();
    void showMainTaskLevelPanel();
    void _playInitialLevelStaartFaading();
    void _driverDisableFader(float wait);
    void _driverDisableFader_Two(float wait);
    void ____changeMouseSensitivity();
    void _changeCurrentAnimPlayer(int32_t anim);
    void _changeSkyBox();
    void __setSkyBoxToDay();
    void ____TimeScaleOne();
    void ____TimeScaleZero();
    void quitApp();

    // ---- trigger chain, mission bars, captions, tutorial, poses, swaps --------------------
    void _activateNextTrigger();
    void __updateTaskBAR(std::string task);
    void __updateTaskBAR__RCC(std::string task);
    void _setTimelineInfoText(std::string info);
    void _Two_setTimelineInfoText(std::string info52);
    void _updateInfoTextInLevel(std::string str);
    void invertInfoTextDisplay(fd::GameObjectRef obj);
    void invertInfoTextDisplays(fd::GameObjectRef obj);
    void __playInfoBtnTatorial();
    void __showSecondtatporialFirstLevel(fd::GameObjectRef obj);
    void _SetForcePositionDooropening(int32_t index);
    void _SetForcePositionInLevel(int32_t index);
    void _activateDeactivateObjectsOnTrigger(int32_t currNum);

    // ---- scripted world actions ----------------------------------------------------------
    void ___rotateDoorRight(fd::GameObjectRef door);
    void ___rotateDoorLeft(fd::GameObjectRef door);
    void _rotateObjectRightTween(fd::GameObjectRef obj);
    void _rotateObjectLeftTween(fd::GameObjectRef obj);
    void _driverReverseAnimationDoTweenafterTenSECONDS(fd::GameObjectRef obj);
    void _enableTrigerDoorAfterTime(fd::GameObjectRef obj);
    void enableRccControls(fd::GameObjectRef player);
    void disableRccControls(fd::GameObjectRef player);
    void _changeCarPos(fd::GameObjectRef pos);
    void __stopCarSpeed(fd::GameObjectRef car);
    void _disableActionBtn();
    void _disableGameObject(fd::GameObjectRef obj);
    void _disableGameobjAfetrTwoSec(fd::GameObjectRef obj);
    void _driverActivateControlsAfetrTime(fd::GameObjectRef obj);
    void _playTimeline(int32_t timeline);
    void __playAudioTimeline(fd::AssetPtr<fd::AudioClip> clip);
    void __carUiPresses(fd::GameObjectRef obj);
    void __carUiReleased(fd::GameObjectRef obj);
    void invertMeshRenderer(fd::GameObjectRef obj);

    // ---- countdown -----------------------------------------------------------------------
    void __pauseTimer();
    void __resumeTimer();

    // ---- outcome -------------------------------------------------------------------------
    void levelFailed();
    void skipLevel();
    void _____setPreferenceSkipLevelRewarede();
    void __skipCurrLevel();
    void SkipLevelOnRewarded();
    void restartGame();
    void _restartCurrentScene(int32_t pos);
    void _gotoSceneOfBuiltIndex(int32_t index);
    void _gotoSceneOfBuiltIndex_3secWait(int32_t index);
    void ____showAds();
    void ____showAdmopBanner();
    void ____closeAdmopBanner();
    void ____showNativeAd();
    void ____destroyNativeAd();
    void ______loadHollowdesk();

    // ---- in-level audio and settings -----------------------------------------------------
    void __playAudio(fd::AssetPtr<fd::AudioClip> clip);
    void ___playSoundAfter5Sec(fd::AssetPtr<fd::AudioClip> clip);
    void __playAudioBackground(fd::AssetPtr<fd::AudioClip> clip);
    void ___ToggleSound();
    void ____soundAllOn();
    void ____soundAllOff();
    void __playGameMusic();
    void __pauseGameMusic();
    void ___playRandomConversation(fd::GameObjectRef source);

    // The level every per-level lookup uses: "currLevel" as stored, or level 0 when the
    // store holds something outside 0-15 (said once per scene start).
    int32_t playedLevel();

    static void bind(fd::Bind<gameMan>& b);

private:
    uint32_t seen_settings_ = ~0u;  // the settings' serial the look slider last followed
    // ---- catalogue -----------------------------------------------------------------------
    void initPlayerMapping();
    bool isLevelOfSStartTimeline();
    bool isLevelWithoutStartTimeline();
    int32_t startClipOfLevel(int32_t level) const;

    // ---- start-up ------------------------------------------------------------------------
    void sceneRestartedForcefully();
    void PLayTimelineLevelStart();
    void disableAllFadersEmmediately();
    void activateBirds();
    fd::GameObject& levelCharacter();
    void pauseMusicAndCarAudio();
    fd::Routine disableFader(float wait);
    fd::Routine disableFader_Two(float wait);
    fd::Routine disableFadedEndLevelAfterTime(float wait);

    // ---- triggers ------------------------------------------------------------------------
    void placeCharacterAt(fd::GameObjectRef pose);
    void toggleInfoPanel(fd::GameObjectRef obj);
    fd::Routine hideTaskBarMessage(fd::GameObjectRef bar, float wait);

    // ---- world ---------------------------------------------------------------------------
    void rotateObjectTween(fd::GameObjectRef obj, bool right);
    fd::Routine disableGameObject(fd::GameObjectRef obj, float wait);
    fd::Routine enableGameObject(fd::GameObjectRef obj, float wait);
    fd::Routine reverseDoorRotation(fd::GameObjectRef door);
    void carDoorSound();
    fd::Routine rotateObjectAndThenReset(fd::GameObjectRef obj, float x, float y, float z, float wait);
    fd::Routine revinfDotweenAnimation(fd::GameObjectRef obj);
    fd::Routine enablerTriggerObject(fd::GameObjectRef obj, float wait);
    fd::GameObject* driverInCarOf(const fd::GameObject& player) const;
    void getInCar(fd::GameObject& player);
    fd::Routine rccEnablerWaiter(fd::GameObjectRef player);
    fd::Routine rccDisablerWaiter(fd::GameObjectRef player);
    fd::Routine activaateDeactivateControlsAfterTime(fd::GameObjectRef obj);
    fd::Routine activateTimeline(int32_t timeline);
    fd::Routine playClipTimeline(fd::AssetPtr<fd::AudioClip> clip);

    // ---- outcome -------------------------------------------------------------------------
    fd::Routine gotoSceneAfter(int32_t index, float wait);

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
    static CarAtCheckpoint& carAtCheckpoint();
    void resumeCarAtCheckpoint(const CarAtCheckpoint& car);
    int8_t passengerAfterStart_ = -1;  // 0 or 1: set the passenger so once every start has run
    bool gettingIn_ = false, gettingOut_ = false;  // the half second before the switch

    // ---- audio ---------------------------------------------------------------------------
    void soundToggler();
    void setMusicPaused(bool paused);
    fd::Routine playAudioAfter(fd::AssetPtr<fd::AudioClip> clip, float wait);
    fd::Routine playConversation(fd::Ref<fd::AudioSource> source);

    int32_t maapAssistantPlayer = 0;
    bool isAudioLisnerMuted = false;
    bool isRightRotateDoor = false;
    bool levelRangeReported_ = false;
};
