// Level selection: opening a part unlocks its buttons up to the saved frontier.
#include "menus/main_menu.h"

#include "ads/ads_facade.h"
#include "analytics/level_analytics.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/animation/tween.h"
#include "engine/ui/ui.h"
#include "progress/keys.h"

using namespace fd;

Ref<mainMenuMan> mainMenuMan::instance;

namespace {

// A progress-gated button: its child 1 is the lock overlay.
void unlock(GameObject& button) {
    if (GameObject* lock = button.child(1)) lock->set_active(false);
    if (auto* b = button.get_component<Button>()) b->interactable = true;
}

void open_link(const char* name) { Application::open_url(Settings::global().link(name)); }

}  // namespace

void mainMenuMan::awake() {
    if (!instance) instance = this;
}

void mainMenuMan::start() {
    if (isTesting) {
        PlayerPrefs::SetInt(keys::multiplierLevelUnlocked, 4);
        PlayerPrefs::SetInt(keys::levelsEachPartUnlocked, 9);
    }
    if (PlayerPrefs::GetInt(keys::isNewTime) == 0) {
        PlayerPrefs::SetInt(keys::isNewTime, 1);
        PlayerPrefs::SetInt(keys::soundAllOn, 1);
    }
    int level = PlayerPrefs::GetInt(keys::currLevel);
    if (level == 0) {
        levelone->require<Animator>().set_enabled(true);
        Log::info("======== Level is :" + std::to_string(level));
    } else if (level == 1) {
        levelone->require<Animator>().set_enabled(false);
        Log::info("======== Level is ====:" + std::to_string(level));
    }
    Time::set_time_scale(1);
    AudioListener::volume = 1;
    Application::sleep_timeout = Application::kNeverSleep;
    Application::vsync_count = 1;
    Application::target_frame_rate = 60;
    PlayerPrefs::SetInt(keys::isGameCompleted, 0);
    unlockInteracablesOfMultiplierBtns();
    CustomAnalytics::logScreenViewEvent(std::string("MainMenu"));
}

void mainMenuMan::update() {
    noInternetConnection->set_active(Application::internet_reachability() == NetworkReachability::NotReachable);
}

void mainMenuMan::setMultiplierLevelSelected(int32_t multiplier) {
    multiplierLevelSelected = multiplier;
    setCurrSubPartSelected();
    Log::info("multiplierSelected = " + std::to_string(multiplier));
    unlockInteractablesOfPartsLevel();
}

void mainMenuMan::setCurrSubPartSelected() {
    switch (multiplierLevelSelected) {
        case 0: currSubPartSelected = 0; break;
        case 4: currSubPartSelected = 1; break;
        case 8: currSubPartSelected = 2; break;
        case 12: currSubPartSelected = 3; break;
        default: break;  // keeps the part opened before
    }
}

void mainMenuMan::unlockInteractablesOfPartsLevel() {
    for (int i = 0; i < maxlevelsEachPart; ++i) {
        if (PlayerPrefs::GetInt(keys::levelsEachPartUnlocked) < multiplierLevelSelected + i) continue;
        GameObject& button = canvasMain->transform().child(currSubPartSelected + 2).child(1).child(i).game_object();
        if (auto* b = button.get_component<Button>()) b->interactable = true;
        Tweens::play(&button);
        if (GameObject* lock = button.child(1)) lock->set_active(false);
    }
}

void mainMenuMan::unlockInteracablesOfMultiplierBtns() {
    int level = PlayerPrefs::GetInt(keys::currLevel);
    for (int i = 0; i <= level && i < static_cast<int>(levels.size()); ++i) unlock(*levels[i]);
}

void mainMenuMan::activateLevel(int32_t level) {
    int chosen = level + multiplierLevelSelected;
    PlayerPrefs::SetInt(keys::currLevel, chosen);
    Log::info("levelSelected = " + std::to_string(chosen));
    AdsManager_Quillfen::instance->CallInterstitialAd();
    CustomAnalytics::logLevelStarted("LevelSelected: " + std::to_string(level));
}

void mainMenuMan::panelOn() {
    smallPanel->set_active(true);
    OnButton->set_active(false);
    OffButton->set_active(true);
    Tweens::play(smallPanel);
}

void mainMenuMan::panelOff() {
    smallPanel->set_active(false);
    OnButton->set_active(true);
    OffButton->set_active(false);
    Tweens::play_backwards(smallPanel);
}

void mainMenuMan::____showAds(std::string ads) { AdsManager_Quillfen::instance->CallInterstitialAd(ads); }

void mainMenuMan::__playAudio(AssetPtr<AudioClip> clip) { require<AudioSource>().play_one_shot(clip); }

void mainMenuMan::__showMoreGames() { open_link("developerPage"); }
void mainMenuMan::__rateUs() { open_link("gameStorePage"); }
void mainMenuMan::__privacyPolicy() { open_link("privacyPolicy"); }

void mainMenuMan::loadHollowdesk() {
    Log::info("hollowdeskLoading");
    open_link("promotedGame");
}

void mainMenuMan::quitApp() { Application::quit(); }

void mainMenuMan::bind(Bind<mainMenuMan>& b) {
    b.needs<AudioSource>()
        .field("noInternetConnection", &mainMenuMan::noInternetConnection)
        .field("smallPanel", &mainMenuMan::smallPanel)
        .field("OnButton", &mainMenuMan::OnButton)
        .field("OffButton", &mainMenuMan::OffButton)
        .field("canvasMain", &mainMenuMan::canvasMain)
        .field("multiplierLevelSelected", &mainMenuMan::multiplierLevelSelected)
        .field("currSubPartSelected", &mainMenuMan::currSubPartSelected)
        .field("levels", &mainMenuMan::levels)
        .field("maxMultiplierLevelSelected", &mainMenuMan::maxMultiplierLevelSelected)
        .field("maxlevelsEachPart", &mainMenuMan::maxlevelsEachPart)
        .field("isTesting", &mainMenuMan::isTesting)
        .field("levelone", &mainMenuMan::levelone)
        .target_needs<Animator>()
        .op("setMultiplierLevelSelected", &mainMenuMan::setMultiplierLevelSelected)
        .op("activateLevel", &mainMenuMan::activateLevel)
        .op("panelOn", &mainMenuMan::panelOn)
        .op("panelOff", &mainMenuMan::panelOff)
        .op("____showAds", &mainMenuMan::____showAds)
        .op("__playAudio", &mainMenuMan::__playAudio)
        .op("__showMoreGames", &mainMenuMan::__showMoreGames)
        .op("__rateUs", &mainMenuMan::__rateUs)
        .op("__privacyPolicy", &mainMenuMan::__privacyPolicy)
        .op("loadHollowdesk", &mainMenuMan::loadHollowdesk)
        .op("quitApp", &mainMenuMan::quitApp);
}
FD_REGISTER(mainMenuMan);
