// Level outcome: countdown switches, fail, armed and unarmed skips, replay, checkpoint
// restart, scene jumps, and the ad and promotion hooks.
#include <string>

#include "ads/AdsManager_Quillfen.h"
#include "analytics/CustomAnalytics.h"
#include "level/gameMan.h"
#include "level/levelTimer.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"
#include "progress/loading.h"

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
    PlayerPrefs::SetInt("levelFailed", 1);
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

void gameMan::_____setPreferenceSkipLevelRewarede() { PlayerPrefs::SetInt("gameManSkipLevel", 1); }

void gameMan::__skipCurrLevel() {
    Log::info("LEVEL SKIPPED...........");
    if (PlayerPrefs::GetInt("gameManSkipLevel") != 1) return;

    const int32_t level = PlayerPrefs::GetInt("currLevel");
    if (level == 3 || level == 7 || level == 11)
        PlayerPrefs::SetInt("multiplierLevelUnlocked", PlayerPrefs::GetInt("multiplierLevelUnlocked") + 1);
    if (PlayerPrefs::GetInt("levelsEachPartUnlocked") == PlayerPrefs::GetInt("currLevel"))
        PlayerPrefs::SetInt("levelsEachPartUnlocked", PlayerPrefs::GetInt("levelsEachPartUnlocked") + 1);

    if (PlayerPrefs::GetInt("currLevel") > kLastLevelThatAdvances) {
        PlayerPrefs::SetInt("currLevel", random_level());
        // Why: staying in the scene would leave the flag armed and mix two levels in
        // one scene; the drawn level starts from the main menu like any other skip.
        PlayerPrefs::SetInt("gameManSkipLevel", 0);
        loading::instance->load_screen(kMainMenuScene);
        return;
    }
    Log::info(std::to_string(PlayerPrefs::GetInt("currLevel")));
    Log::info(std::to_string(PlayerPrefs::GetInt("levelsEachPartUnlocked")));
    PlayerPrefs::SetInt("currLevel", PlayerPrefs::GetInt("currLevel") + 1);
    PlayerPrefs::SetInt("gameManSkipLevel", 0);
    loading::instance->load_screen(kMainMenuScene);
}

void gameMan::SkipLevelOnRewarded() {
    if (PlayerPrefs::GetInt("levelsEachPartUnlocked") == PlayerPrefs::GetInt("currLevel")) {
        PlayerPrefs::SetInt("levelsEachPartUnlocked", PlayerPrefs::GetInt("levelsEachPartUnlocked") + 1);
        Log::error("LEVEL IS UNLOCKED   >>>>>>>>");
    }
    if (PlayerPrefs::GetInt("currLevel") > kLastLevelThatAdvances) {
        PlayerPrefs::SetInt("currLevel", random_level());
        // Why: the drawn level is played from its own start, not inside this one.
        restartGame();
        return;
    }
    PlayerPrefs::SetInt("currLevel", PlayerPrefs::GetInt("currLevel") + 1);
    restartGame();
}

// ---- replay and checkpoint restart --------------------------------------------------------

void gameMan::restartGame() {
    Time::set_time_scale(1);
    ___ToggleSound();
    ____closeAdmopBanner();
    loading::instance->load_screen(kGameplayScene);
}

void gameMan::_restartCurrentScene(int32_t pos) {
    PlayerPrefs::SetInt("isRestartScene", 1);
    PlayerPrefs::SetInt("forcePosToSetRestartScene", pos);
    PlayerPrefs::SetInt("triggerFromStart", currTrigger);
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
