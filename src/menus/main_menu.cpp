// Level selection: opening a part unlocks its buttons up to the saved frontier.
#include "menus/main_menu.h"

#include "progress/game_state.h"

#include "ads/ads_common.h"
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

namespace {
// The live menu is kept in state held by the game, and the registration below has it cleared on a
// reset, so no reference to an earlier menu stays behind.
struct MainMenuState {
    Ref<MainMenu> instance;
};
// The constant is there for its initialiser, which registers the state while the program starts.
const bool mainmenu_state_cleared = clear_on_reset<MainMenuState>("MainMenu");
}  // namespace

Ref<MainMenu>& MainMenu::instance() { return game_held<MainMenuState>().instance; }


namespace {

// A progress-gated button: its child 1 is the lock overlay.
void unlock(GameObject& button) {
    // A button with no second child has no overlay to hide but still becomes pressable.
    if (GameObject* lock = button.child(1)) lock->set_active(false);
    if (auto* b = button.get_component<Button>()) b->interactable = true;
}

// Callers give a link's name and the settings hold its address, so an address can change without
// touching this code.
void open_link(const char* name) { Application::open_url(Settings::global().link(name)); }

}  // namespace

void MainMenu::awake() {
    // The first menu to wake keeps the place; another does not take it while that reference is
    // set.
    if (!instance()) instance() = this;
}

void MainMenu::start() {
    // Opens levels 0 to 9 when a part is shown. The values go into the saved preferences, so they
    // remain after the flag is switched off.
    if (is_testing) {
        PlayerPrefs::SetInt(keys::multiplier_level_unlocked, 4);
        PlayerPrefs::SetInt(keys::levels_each_part_unlocked, 9);
    }
    // Zero marks a first start. Setting the key to 1 makes this run once, so later starts keep the
    // player's own sound choice.
    if (PlayerPrefs::GetInt(keys::is_new_time) == 0) {
        PlayerPrefs::SetInt(keys::is_new_time, 1);
        PlayerPrefs::SetInt(keys::sound_all_on, 1);
    }
    int level = PlayerPrefs::GetInt(keys::curr_level);
    // Level 0 runs this animator and level 1 stops it; other levels leave it as the scene set it.
    if (level == 0) {
        levelone->require<Animator>().set_enabled(true);
        Log::info("======== Level is :" + std::to_string(level));
    } else if (level == 1) {
        levelone->require<Animator>().set_enabled(false);
        Log::info("======== Level is ====:" + std::to_string(level));
    }
    // Time scale and listener volume are global, so a level left while paused or muted would
    // otherwise carry that into the menu.
    Time::set_time_scale(1);
    AudioListener::volume = 1;
    Application::sleep_timeout = Application::kNeverSleep;
    Application::vsync_count = 1;
    Application::target_frame_rate = 60;
    PlayerPrefs::SetInt(keys::is_game_completed, 0);
    unlock_interacables_of_multiplier_btns();
    LevelAnalytics::log_screen_view_event(std::string("MainMenu"));
}

void MainMenu::update() {
    // Written every frame, so the notice goes away by itself once the network is back.
    no_internet_connection->set_active(Application::internet_reachability() == NetworkReachability::NotReachable);
}

// `multiplier` is the first level of the part being opened: 0, 4, 8 or 12. The part's index must
// be worked out before the unlocking, which uses it to find the buttons.
void MainMenu::set_multiplier_level_selected(int32_t multiplier) {
    multiplier_level_selected = multiplier;
    set_curr_sub_part_selected();
    Log::info("multiplierSelected = " + std::to_string(multiplier));
    unlock_interactables_of_parts_level();
}

void MainMenu::set_curr_sub_part_selected() {
    switch (multiplier_level_selected) {
        case 0: curr_sub_part_selected = 0; break;
        case 4: curr_sub_part_selected = 1; break;
        case 8: curr_sub_part_selected = 2; break;
        case 12: curr_sub_part_selected = 3; break;
        default: break;  // keeps the part opened before
    }
}

void MainMenu::unlock_interactables_of_parts_level() {
    for (int i = 0; i < max_levels_each_part; ++i) {
        // The saved value is the highest open level counted over the whole game, not within a
        // part. With 5 saved and the part at 4 opened, buttons 0 and 1 (levels 4 and 5) pass and
        // the rest are skipped.
        if (PlayerPrefs::GetInt(keys::levels_each_part_unlocked) < multiplier_level_selected + i) continue;
        // Relies on the canvas layout: parts begin at child 2, so part 2 is child 4, and that
        // part's child 1 holds the level buttons in order.
        GameObject& button = canvas_main->transform().child(curr_sub_part_selected + 2).child(1).child(i).game_object();
        if (auto* b = button.get_component<Button>()) b->interactable = true;
        // Only open buttons are animated. Nothing here locks a button again.
        Tweens::play(&button);
        if (GameObject* lock = button.child(1)) lock->set_active(false);
    }
}

void MainMenu::unlock_interacables_of_multiplier_btns() {
    int level = PlayerPrefs::GetInt(keys::curr_level);
    // The current level is included: 2 unlocks entries 0, 1 and 2. The size check stops a level
    // number beyond the list, so 9 with four entries unlocks just those four.
    for (int i = 0; i <= level && i < static_cast<int>(levels.size()); ++i) unlock(*levels[i]);
}

void MainMenu::activate_level(int32_t level) {
    // `level` counts within the open part, so 2 in the part that starts at 8 is saved as 10.
    int chosen = level + multiplier_level_selected;
    PlayerPrefs::SetInt(keys::curr_level, chosen);
    Log::info("levelSelected = " + std::to_string(chosen));
    // The choice is already saved by now; without a usable ads object only the ad is skipped.
    if (AdsFacade* ads = ads::live(AdsFacade::instance(), "AdsManager_Quillfen", "CallInterstitialAd"))
        ads->call_interstitial_ad();
    LevelAnalytics::log_level_started("LevelSelected: " + std::to_string(level));
}

// Together with panel_off keeps one of the two buttons active, the one that does the opposite of
// the last call.
void MainMenu::panel_on() {
    small_panel->set_active(true);
    on_button->set_active(false);
    off_button->set_active(true);
    Tweens::play(small_panel);
}

void MainMenu::panel_off() {
    small_panel->set_active(false);
    on_button->set_active(true);
    off_button->set_active(false);
    Tweens::play_backwards(small_panel);
}

// Passes the given string on with the request, where activate_level passes none.
void MainMenu::show_ads(std::string ads) {
    if (AdsFacade* facade = ads::live(AdsFacade::instance(), "AdsManager_Quillfen", "CallInterstitialAd"))
        facade->call_interstitial_ad(ads);
}

// A one-shot does not cut off a sound still playing from the same source.
void MainMenu::play_audio(AssetPtr<AudioClip> clip) { require<AudioSource>().play_one_shot(clip); }

void MainMenu::show_more_games() { open_link("developerPage"); }
void MainMenu::rate_us() { open_link("gameStorePage"); }
void MainMenu::open_privacy_policy() { open_link("privacyPolicy"); }

// Only opens a link; no scene is loaded.
void MainMenu::load_hollowdesk() {
    Log::info("hollowdeskLoading");
    open_link("promotedGame");
}

void MainMenu::quit_app() { Application::quit(); }

void MainMenu::bind(Bind<MainMenu>& b) {
    // The two needs declare what the code fetches with `require`: an AudioSource beside the menu
    // for play_audio, and an Animator on `levelone` for start. The second belongs to the field
    // named just before it, so the two must stay together.
    b.needs<AudioSource>()
        .field("noInternetConnection", &MainMenu::no_internet_connection)
        .field("smallPanel", &MainMenu::small_panel)
        .field("OnButton", &MainMenu::on_button)
        .field("OffButton", &MainMenu::off_button)
        .field("canvasMain", &MainMenu::canvas_main)
        .field("multiplierLevelSelected", &MainMenu::multiplier_level_selected)
        .field("currSubPartSelected", &MainMenu::curr_sub_part_selected)
        .field("levels", &MainMenu::levels)
        .field("maxMultiplierLevelSelected", &MainMenu::max_multiplier_level_selected)
        .field("maxlevelsEachPart", &MainMenu::max_levels_each_part)
        .field("isTesting", &MainMenu::is_testing)
        .field("levelone", &MainMenu::levelone)
        .target_needs<Animator>()
        .op("setMultiplierLevelSelected", &MainMenu::set_multiplier_level_selected)
        .op("activateLevel", &MainMenu::activate_level)
        .op("panelOn", &MainMenu::panel_on)
        .op("panelOff", &MainMenu::panel_off)
        .op("____showAds", &MainMenu::show_ads)
        .op("__playAudio", &MainMenu::play_audio)
        .op("__showMoreGames", &MainMenu::show_more_games)
        .op("__rateUs", &MainMenu::rate_us)
        .op("__privacyPolicy", &MainMenu::open_privacy_policy)
        .op("loadHollowdesk", &MainMenu::load_hollowdesk)
        .op("quitApp", &MainMenu::quit_app);
}
FD_REGISTER_AS(MainMenu, "mainMenuMan");
