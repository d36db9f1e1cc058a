// The result screen reads the outcome the gameplay scene stored and moves the level on.
#include "menus/result_screen.h"

#include "progress/game_state.h"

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

namespace {
struct ResultScreenState {
    Ref<ResultScreen> instance;
};
const bool resultscreen_state_cleared = clear_on_reset<ResultScreenState>("ResultScreen");
}  // namespace

Ref<ResultScreen>& ResultScreen::instance() { return game_held<ResultScreenState>().instance; }


void ResultScreen::awake() { instance() = this; }

void ResultScreen::start() {
    Time::set_time_scale(1);
    AudioListener::volume = 1;
    Application::sleep_timeout = Application::kNeverSleep;
    Application::vsync_count = 1;
    Application::target_frame_rate = 60;

    // A lost level is a loss also once the game is completed: it is never reported passed.
    if (PlayerPrefs::GetInt(keys::level_failed) == 1) {
        passing_particle->require<AudioSource>().play_one_shot(lose_clip);
        level_fail->set_active(true);
        level_pass->set_active(false);
        // A failed level is replayed, skipped with the rewarded ad, or left: not passed over.
        next_level->game_object().set_active(false);
        Log::info("***Level failed");
    } else if (PlayerPrefs::GetInt(keys::is_game_completed) == 1) {
        random_level->game_object().set_active(true);
        next_level->game_object().set_active(false);
        Log::info("-->randomLevelGenerated");
        LevelAnalytics::log_level_completed("levelCompleted: " + std::to_string(PlayerPrefs::GetInt(keys::curr_level)));
    } else {
        passing_particle->set_active(true);
        passing_particle->require<ParticleSystem>().play();
        passing_particle->require<AudioSource>().play_one_shot(win_clip);
        if (PlayerPrefs::GetInt(keys::curr_level) == 14) {
            PlayerPrefs::SetInt(keys::is_game_completed, 1);
            random_level->game_object().set_active(true);
            next_level->game_object().set_active(false);
        }
    }
    show_rate_us_or_hollowdesk_banner();
    show_ads();
}

void ResultScreen::update() {
    no_internet_connection->set_active(Application::internet_reachability() == NetworkReachability::NotReachable);
}

void ResultScreen::show_rate_us_or_hollowdesk_banner() {
    int level = PlayerPrefs::GetInt(keys::curr_level);
    if (level == 4 || level == 9 || level == 13) rate_us_panel->set_active(true);
    // 3, 7 and 11 show nothing: the promotion panel stays as the scene has it.
}

void ResultScreen::goto_next_level() {
    int finished = PlayerPrefs::GetInt(keys::curr_level);
    // Past the last level the way on is a drawn one, and it is played at once: a control
    // that only changed "currLevel" would leave this screen up and make Replay start it.
    if (finished <= 13) PlayerPrefs::SetInt(keys::curr_level, finished + 1);
    else random_level_selected();
    start_routine(*LoadingScreen::instance(), LoadingScreen::instance()->loading_screen(2));
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::curr_level)));
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::levels_each_part_unlocked)));
    // Decided on the level just finished: judged on the new index, "next" from 13 would
    // overwrite the 14 it just wrote with a random level, and the last level could never
    // be reached by playing on.
    if (finished <= 13) show_ads();
}

void ResultScreen::random_level_selected() { PlayerPrefs::SetInt(keys::curr_level, Random::range(0, 14)); }

void ResultScreen::show_rewarded_ads() { set_preference_skip_level_rewarded(); }

void ResultScreen::set_preference_skip_level_rewarded() { PlayerPrefs::SetInt(keys::result_skip_level, 1); }

void ResultScreen::skip_curr_level() {
    if (PlayerPrefs::GetInt(keys::result_skip_level) != 1) return;
    PlayerPrefs::SetInt(keys::result_skip_level, 0);
    // A skipped level opens the next one, as the gameplay scene's skip does. A pass has
    // counted its part already, when the celebration started.
    if (PlayerPrefs::GetInt(keys::level_failed) == 1) setmultiplier_level_unlocked_prefernce();
    setlevels_each_part_unlocked_preference();
    goto_next_level();
    LevelAnalytics::log_screen_view_event("SkipLevel: " + std::to_string(PlayerPrefs::GetInt(keys::curr_level)));
}

void ResultScreen::setmultiplier_level_unlocked_prefernce() {
    int level = PlayerPrefs::GetInt(keys::curr_level);
    if (level == 3 || level == 7 || level == 11)
        PlayerPrefs::SetInt(keys::multiplier_level_unlocked, PlayerPrefs::GetInt(keys::multiplier_level_unlocked) + 1);
}

void ResultScreen::setlevels_each_part_unlocked_preference() {
    int frontier = PlayerPrefs::GetInt(keys::levels_each_part_unlocked);
    if (frontier == PlayerPrefs::GetInt(keys::curr_level)) PlayerPrefs::SetInt(keys::levels_each_part_unlocked, frontier + 1);
}

// The facade lives in the start-up scene; a result screen started without it shows no ad.
void ResultScreen::show_ads() {
    if (AdsFacade* ads = ads::live(AdsFacade::instance(), "AdsManager_Quillfen", "CallInterstitialAd"))
        ads->call_interstitial_ad();
}

void ResultScreen::play_audio(AssetPtr<AudioClip> clip) { require<AudioSource>().play_one_shot(clip); }

void ResultScreen::rate_us() { Application::open_url(Settings::global().link("gameStorePage")); }

void ResultScreen::load_hollowdesk() {
    Log::info("hollowdeskLoading");
    Application::open_url(Settings::global().link("promotedGame"));
}

void ResultScreen::quit_app() { Application::quit(); }

void ResultScreen::bind(Bind<ResultScreen>& b) {
    b.needs<AudioSource>()
        .field("noInternetConnection", &ResultScreen::no_internet_connection)
        .field("rateUsPanel", &ResultScreen::rate_us_panel)
        .field("hollowdeskPanel", &ResultScreen::hollowdesk_panel)
        .field("nextLevel", &ResultScreen::next_level)
        .field("replayLevel", &ResultScreen::replay_level)
        .field("randomLevel", &ResultScreen::random_level)
        .field("levelPass", &ResultScreen::level_pass)
        .field("levelFail", &ResultScreen::level_fail)
        .field("passingParticle", &ResultScreen::passing_particle)
        .target_needs<AudioSource>()
        .target_needs<ParticleSystem>()
        .field("winClip", &ResultScreen::win_clip)
        .field("loseClip", &ResultScreen::lose_clip)
        .op("gotoNextLevel", &ResultScreen::goto_next_level)
        .op("randomLevelSelected", &ResultScreen::random_level_selected)
        .op("___showRewardedAds", &ResultScreen::show_rewarded_ads)
        .op("_____setPreferenceSkipLevelRewarede", &ResultScreen::set_preference_skip_level_rewarded)
        .op("__skipCurrLevel", &ResultScreen::skip_curr_level)
        .op("setmultiplierLevelUnlockedPrefernce", &ResultScreen::setmultiplier_level_unlocked_prefernce)
        .op("setlevelsEachPartUnlockedPreference", &ResultScreen::setlevels_each_part_unlocked_preference)
        .op("____showAds", &ResultScreen::show_ads)
        .op("__playAudio", &ResultScreen::play_audio)
        .op("__rateUs", &ResultScreen::rate_us)
        .op("______loadHollowdesk", &ResultScreen::load_hollowdesk)
        .op("quitApp", &ResultScreen::quit_app)
        .op("gotoCurrentLevel", &ResultScreen::goto_current_level)
        .op("gotoMainMenu", &ResultScreen::goto_main_menu)
        .op("____closeAdmopBanner", &ResultScreen::close_admop_banner);
}
FD_REGISTER_AS(ResultScreen, "levelCompletedMan");
