// The result screen reads the outcome the gameplay scene stored and moves the level on.
#include "menus/result_screen.h"

#include "ads/ads_common.h"
#include "ads/ads_facade.h"
#include "analytics/level_analytics.h"
#include "engine/core/log.h"
#include "engine/render/particles.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "boot/loading_screen.h"
#include "progress/keys.h"

using namespace fd;

Ref<levelCompletedMan> levelCompletedMan::instancelevelCompletedMan;

void levelCompletedMan::awake() { instancelevelCompletedMan = this; }

void levelCompletedMan::start() {
    Time::set_time_scale(1);
    AudioListener::volume = 1;
    Application::sleep_timeout = Application::kNeverSleep;
    Application::vsync_count = 1;
    Application::target_frame_rate = 60;

    // A lost level is a loss also once the game is completed: it is never reported passed.
    if (PlayerPrefs::GetInt(keys::levelFailed) == 1) {
        passingParticle->require<AudioSource>().play_one_shot(loseClip);
        levelFail->set_active(true);
        levelPass->set_active(false);
        // A failed level is replayed, skipped with the rewarded ad, or left: not passed over.
        nextLevel->game_object().set_active(false);
        Log::info("***Level failed");
    } else if (PlayerPrefs::GetInt(keys::isGameCompleted) == 1) {
        randomLevel->game_object().set_active(true);
        nextLevel->game_object().set_active(false);
        Log::info("-->randomLevelGenerated");
        CustomAnalytics::logLevelCompleted("levelCompleted: " + std::to_string(PlayerPrefs::GetInt(keys::currLevel)));
    } else {
        passingParticle->set_active(true);
        passingParticle->require<ParticleSystem>().play();
        passingParticle->require<AudioSource>().play_one_shot(winClip);
        if (PlayerPrefs::GetInt(keys::currLevel) == 14) {
            PlayerPrefs::SetInt(keys::isGameCompleted, 1);
            randomLevel->game_object().set_active(true);
            nextLevel->game_object().set_active(false);
        }
    }
    showRateUsOrHollowdeskBanner();
    ____showAds();
}

void levelCompletedMan::update() {
    noInternetConnection->set_active(Application::internet_reachability() == NetworkReachability::NotReachable);
}

void levelCompletedMan::showRateUsOrHollowdeskBanner() {
    int level = PlayerPrefs::GetInt(keys::currLevel);
    if (level == 4 || level == 9 || level == 13) rateUsPanel->set_active(true);
    // 3, 7 and 11 show nothing: the promotion panel stays as the scene has it.
}

void levelCompletedMan::gotoNextLevel() {
    int finished = PlayerPrefs::GetInt(keys::currLevel);
    // Past the last level the way on is a drawn one, and it is played at once: a control
    // that only changed "currLevel" would leave this screen up and make Replay start it.
    if (finished <= 13) PlayerPrefs::SetInt(keys::currLevel, finished + 1);
    else randomLevelSelected();
    start_routine(*loading::instance, loading::instance->loadingScreen(2));
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::currLevel)));
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::levelsEachPartUnlocked)));
    // Decided on the level just finished: judged on the new index, "next" from 13 would
    // overwrite the 14 it just wrote with a random level, and the last level could never
    // be reached by playing on.
    if (finished <= 13) ____showAds();
}

void levelCompletedMan::randomLevelSelected() { PlayerPrefs::SetInt(keys::currLevel, Random::range(0, 14)); }

void levelCompletedMan::___showRewardedAds() { _____setPreferenceSkipLevelRewarede(); }

void levelCompletedMan::_____setPreferenceSkipLevelRewarede() { PlayerPrefs::SetInt(keys::levelCompleteManSkipLevel, 1); }

void levelCompletedMan::__skipCurrLevel() {
    if (PlayerPrefs::GetInt(keys::levelCompleteManSkipLevel) != 1) return;
    PlayerPrefs::SetInt(keys::levelCompleteManSkipLevel, 0);
    // A skipped level opens the next one, as the gameplay scene's skip does. A pass has
    // counted its part already, when the celebration started.
    if (PlayerPrefs::GetInt(keys::levelFailed) == 1) setmultiplierLevelUnlockedPrefernce();
    setlevelsEachPartUnlockedPreference();
    gotoNextLevel();
    CustomAnalytics::logScreenViewEvent("SkipLevel: " + std::to_string(PlayerPrefs::GetInt(keys::currLevel)));
}

void levelCompletedMan::setmultiplierLevelUnlockedPrefernce() {
    int level = PlayerPrefs::GetInt(keys::currLevel);
    if (level == 3 || level == 7 || level == 11)
        PlayerPrefs::SetInt(keys::multiplierLevelUnlocked, PlayerPrefs::GetInt(keys::multiplierLevelUnlocked) + 1);
}

void levelCompletedMan::setlevelsEachPartUnlockedPreference() {
    int frontier = PlayerPrefs::GetInt(keys::levelsEachPartUnlocked);
    if (frontier == PlayerPrefs::GetInt(keys::currLevel)) PlayerPrefs::SetInt(keys::levelsEachPartUnlocked, frontier + 1);
}

// The facade lives in the start-up scene; a result screen started without it shows no ad.
void levelCompletedMan::____showAds() {
    if (AdsManager_Quillfen* ads = ads::live(AdsManager_Quillfen::instance, "AdsManager_Quillfen", "CallInterstitialAd"))
        ads->CallInterstitialAd();
}

void levelCompletedMan::__playAudio(AssetPtr<AudioClip> clip) { require<AudioSource>().play_one_shot(clip); }

void levelCompletedMan::__rateUs() { Application::open_url(Settings::global().link("gameStorePage")); }

void levelCompletedMan::______loadHollowdesk() {
    Log::info("hollowdeskLoading");
    Application::open_url(Settings::global().link("promotedGame"));
}

void levelCompletedMan::quitApp() { Application::quit(); }

void levelCompletedMan::bind(Bind<levelCompletedMan>& b) {
    b.needs<AudioSource>()
        .field("noInternetConnection", &levelCompletedMan::noInternetConnection)
        .field("rateUsPanel", &levelCompletedMan::rateUsPanel)
        .field("hollowdeskPanel", &levelCompletedMan::hollowdeskPanel)
        .field("nextLevel", &levelCompletedMan::nextLevel)
        .field("replayLevel", &levelCompletedMan::replayLevel)
        .field("randomLevel", &levelCompletedMan::randomLevel)
        .field("levelPass", &levelCompletedMan::levelPass)
        .field("levelFail", &levelCompletedMan::levelFail)
        .field("passingParticle", &levelCompletedMan::passingParticle)
        .target_needs<AudioSource>()
        .target_needs<ParticleSystem>()
        .field("winClip", &levelCompletedMan::winClip)
        .field("loseClip", &levelCompletedMan::loseClip)
        .op("gotoNextLevel", &levelCompletedMan::gotoNextLevel)
        .op("randomLevelSelected", &levelCompletedMan::randomLevelSelected)
        .op("___showRewardedAds", &levelCompletedMan::___showRewardedAds)
        .op("_____setPreferenceSkipLevelRewarede", &levelCompletedMan::_____setPreferenceSkipLevelRewarede)
        .op("__skipCurrLevel", &levelCompletedMan::__skipCurrLevel)
        .op("setmultiplierLevelUnlockedPrefernce", &levelCompletedMan::setmultiplierLevelUnlockedPrefernce)
        .op("setlevelsEachPartUnlockedPreference", &levelCompletedMan::setlevelsEachPartUnlockedPreference)
        .op("____showAds", &levelCompletedMan::____showAds)
        .op("__playAudio", &levelCompletedMan::__playAudio)
        .op("__rateUs", &levelCompletedMan::__rateUs)
        .op("______loadHollowdesk", &levelCompletedMan::______loadHollowdesk)
        .op("quitApp", &levelCompletedMan::quitApp)
        .op("gotoCurrentLevel", &levelCompletedMan::gotoCurrentLevel)
        .op("gotoMainMenu", &levelCompletedMan::gotoMainMenu)
        .op("____closeAdmopBanner", &levelCompletedMan::____closeAdmopBanner);
}
FD_REGISTER(levelCompletedMan);
