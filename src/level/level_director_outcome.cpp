// Level outcome: countdown switches, fail, armed and unarmed skips, replay, checkpoint
// restart, scene jumps, and the ad and promotion hooks.
#include <algorithm>
#include <string>

#include "ads/ads_facade.h"
#include "analytics/level_analytics.h"
#include "level/level_director.h"
#include "level/level_timer.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "boot/loading_screen.h"
#include "progress/keys.h"
#include "tasks/checkpoint.h"

using namespace fd;

namespace {

constexpr int32_t kLastLevelThatAdvances = 13;
constexpr int32_t kMainMenuScene = 1;
constexpr int32_t kGameplayScene = 2;
constexpr int32_t kResultScene = 3;

// Uniform over 0 to 13: level 15 is never reached by moving on.
int32_t random_level() { return Random::range(0, kLastLevelThatAdvances + 1); }

}  // namespace

// ---- countdown ----------------------------------------------------------------------------

void gameMan::__pauseTimer() { levelTimer::instanceLevelTimer->timerIsRunning = false; }

void gameMan::__resumeTimer() { levelTimer::instanceLevelTimer->timerIsRunning = true; }

// ---- fail ---------------------------------------------------------------------------------

void gameMan::levelFailed() {
    PlayerPrefs::SetInt(keys::levelFailed, 1);
    // Takes effect at the end of the frame, so the report below still runs.
    world().scenes().load(kResultScene);
    CustomAnalytics::logLevelFailed("levelFailed: " + std::to_string(playedLevel()));
}

// ---- skips --------------------------------------------------------------------------------

void gameMan::skipLevel() {
    ___ToggleSound();
    __resumeTimer();
    _____setPreferenceSkipLevelRewarede();
    Log::info("rewaredd ads....");
}

void gameMan::_____setPreferenceSkipLevelRewarede() { PlayerPrefs::SetInt(keys::gameManSkipLevel, 1); }

void gameMan::__skipCurrLevel() {
    Log::info("LEVEL SKIPPED...........");
    if (PlayerPrefs::GetInt(keys::gameManSkipLevel) != 1) return;

    const int32_t level = PlayerPrefs::GetInt(keys::currLevel);
    if (level == 3 || level == 7 || level == 11)
        PlayerPrefs::SetInt(keys::multiplierLevelUnlocked, PlayerPrefs::GetInt(keys::multiplierLevelUnlocked) + 1);
    if (PlayerPrefs::GetInt(keys::levelsEachPartUnlocked) == PlayerPrefs::GetInt(keys::currLevel))
        PlayerPrefs::SetInt(keys::levelsEachPartUnlocked, PlayerPrefs::GetInt(keys::levelsEachPartUnlocked) + 1);

    if (PlayerPrefs::GetInt(keys::currLevel) > kLastLevelThatAdvances) {
        PlayerPrefs::SetInt(keys::currLevel, random_level());
        // Why: staying in the scene would leave the flag armed and mix two levels in
        // one scene; the drawn level starts from the main menu like any other skip.
        PlayerPrefs::SetInt(keys::gameManSkipLevel, 0);
        loading::instance->load_screen(kMainMenuScene);
        return;
    }
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::currLevel)));
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::levelsEachPartUnlocked)));
    PlayerPrefs::SetInt(keys::currLevel, PlayerPrefs::GetInt(keys::currLevel) + 1);
    PlayerPrefs::SetInt(keys::gameManSkipLevel, 0);
    loading::instance->load_screen(kMainMenuScene);
}

void gameMan::SkipLevelOnRewarded() {
    if (PlayerPrefs::GetInt(keys::levelsEachPartUnlocked) == PlayerPrefs::GetInt(keys::currLevel)) {
        PlayerPrefs::SetInt(keys::levelsEachPartUnlocked, PlayerPrefs::GetInt(keys::levelsEachPartUnlocked) + 1);
        Log::error("LEVEL IS UNLOCKED   >>>>>>>>");
    }
    if (PlayerPrefs::GetInt(keys::currLevel) > kLastLevelThatAdvances) {
        PlayerPrefs::SetInt(keys::currLevel, random_level());
        // Why: the drawn level is played from its own start, not inside this one.
        restartGame();
        return;
    }
    PlayerPrefs::SetInt(keys::currLevel, PlayerPrefs::GetInt(keys::currLevel) + 1);
    restartGame();
}

// ---- replay and checkpoint restart --------------------------------------------------------

void gameMan::restartGame() {
    Time::set_time_scale(1);
    ___ToggleSound();
    ____closeAdmopBanner();
    loading::instance->load_screen(kGameplayScene);
}

gameMan::CarAtCheckpoint& gameMan::carAtCheckpoint() {
    static CarAtCheckpoint car;
    return car;
}

void gameMan::_restartCurrentScene(int32_t pos) {
    // The reload builds the car anew in its driveway: how it stood goes across with the keys.
    CarAtCheckpoint& car = carAtCheckpoint();
    car = {};
    if (GameObject* body = carPlayer.get()) {
        car.held = true;
        car.level = playedLevel();
        car.trigger = currTrigger;
        // Getting in counts as driving already, getting out as walking.
        car.driving = gettingIn_ || (rccCanvas->active_self() && !levelCharacter().active_self() && !gettingOut_);
        GameObject* passenger = passengerInCar.get();
        car.passenger = passenger && passenger->active_self();
        car.position = body->transform().position();
        car.rotation = body->transform().rotation();
    }
    // And how far the step on had come, where the dice hid things, the words on screen.
    const int32_t level = playedLevel();
    if (GameObject* chain = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr) {
        CheckpointProgress progress = checkpoint::record(*chain, level, std::max(0, currTrigger - 1));
        progress.task = shownTask_;
        progress.hint = shownHint_;
        checkpoint::keep(std::move(progress));
    }
    PlayerPrefs::SetInt(keys::isRestartScene, 1);
    PlayerPrefs::SetInt(keys::forcePosToSetRestartScene, pos);
    PlayerPrefs::SetInt(keys::triggerFromStart, currTrigger);
    invectorGameControler->reset_scene();
}

// ---- scene jumps --------------------------------------------------------------------------

void gameMan::_gotoSceneOfBuiltIndex(int32_t index) {
    AudioListener::volume = 1;  // undoes any mute
    world().scenes().load(index);
}

void gameMan::_gotoSceneOfBuiltIndex_3secWait(int32_t index) { start_routine(*this, gotoSceneAfter(index, 3.0f)); }

Routine gameMan::gotoSceneAfter(int32_t index, float wait) {
    co_await fd::wait(wait);
    _gotoSceneOfBuiltIndex(index);
}

// ---- ads and promotion --------------------------------------------------------------------

void gameMan::____showAds() {
    AdsManager_Quillfen::instance->CallInterstitialAd();
    Log::error(" > " + std::string(21, '>') + "   " + std::string(6, '>') + " ");
}

void gameMan::____showAdmopBanner() { Log::info("show admopBanner..."); }

void gameMan::____closeAdmopBanner() { Log::info("close admopBanner..."); }

void gameMan::____showNativeAd() {}

void gameMan::____destroyNativeAd() {}

void gameMan::______loadHollowdesk() {
    Log::info("hollowdeskLoading");
    Application::open_url(Settings::global().link("promotedGame"));
}
