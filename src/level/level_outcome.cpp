// Level outcome: countdown switches, fail, armed and unarmed skips, replay, checkpoint
// restart, scene jumps, and the ad and promotion hooks.
#include <algorithm>
#include <string>

#include "level/level_outcome.h"

#include "ads/ads_common.h"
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
#include "progress/stars.h"
#include "tasks/task_chain.h"
#include "tasks/checkpoint.h"

using namespace fd;

namespace {

constexpr int32_t kLastLevelThatAdvances = 13;
constexpr int32_t kMainMenuScene = 1;
constexpr int32_t kGameplayScene = 2;
constexpr int32_t kResultScene = 3;

// Uniform over 0 to 13: level 15 is never reached by moving on.
int32_t random_level() { return Random::range(0, kLastLevelThatAdvances + 1); }

// The level's time and stars, kept before the result scene shows them.
void record_pass(LevelDirector& d) {
    const int32_t level = d.played_level();
    const LevelTimer* timer = LevelTimer::instance().get();
    const auto& countdowns = d.catalogue.timer_levels;
    if (!timer || level < 0 || level >= static_cast<int32_t>(countdowns.size())) return;
    progress::record_pass(level, timer->time_remaining, countdowns[level]);
}

// What was left undone: the steps before the one in hand, of all the level's steps.
void record_fail(LevelDirector& d) {
    const int32_t level = d.played_level();
    GameObject* root = level >= 0 && level < static_cast<int32_t>(d.triggers.size()) ? d.triggers[level].get() : nullptr;
    const TaskChain* chain = root ? root->get_component<TaskChain>() : nullptr;
    int32_t done = 0, total = 0, index = 0;
    if (chain)
        for (ObjectId id : root->children()) {
            const GameObject* child = world().object(id);
            if (child && chain->is_step(*child)) {
                ++total;
                done += index < d.curr_trigger - 1;
            }
            ++index;
        }
    progress::record_fail(done, total);
}

}  // namespace

// ---- countdown ----------------------------------------------------------------------------

void LevelOutcome::pause_timer() { LevelTimer::instance()->timer_is_running = false; }

void LevelOutcome::resume_timer() { LevelTimer::instance()->timer_is_running = true; }

// ---- fail ---------------------------------------------------------------------------------

void LevelOutcome::level_failed() {
    PlayerPrefs::SetInt(keys::level_failed, 1);
    record_fail(director_);
    // Takes effect at the end of the frame, so the report below still runs.
    world().scenes().load(kResultScene);
    LevelAnalytics::log_level_failed("levelFailed: " + std::to_string(director_.played_level()));
}

// ---- skips --------------------------------------------------------------------------------

void LevelOutcome::skip_level() {
    director_.audio.toggle_sound();
    resume_timer();
    set_preference_skip_level_rewarded();
    Log::info("rewaredd ads....");
}

void LevelOutcome::set_preference_skip_level_rewarded() { PlayerPrefs::SetInt(keys::director_skip_level, 1); }

void LevelOutcome::skip_curr_level() {
    Log::info("LEVEL SKIPPED...........");
    if (PlayerPrefs::GetInt(keys::director_skip_level) != 1) return;

    const int32_t level = PlayerPrefs::GetInt(keys::curr_level);
    if (level == 3 || level == 7 || level == 11)
        PlayerPrefs::SetInt(keys::multiplier_level_unlocked, PlayerPrefs::GetInt(keys::multiplier_level_unlocked) + 1);
    if (PlayerPrefs::GetInt(keys::levels_each_part_unlocked) == PlayerPrefs::GetInt(keys::curr_level))
        PlayerPrefs::SetInt(keys::levels_each_part_unlocked, PlayerPrefs::GetInt(keys::levels_each_part_unlocked) + 1);

    if (PlayerPrefs::GetInt(keys::curr_level) > kLastLevelThatAdvances) {
        PlayerPrefs::SetInt(keys::curr_level, random_level());
        // Why: staying in the scene would leave the flag armed and mix two levels in
        // one scene; the drawn level starts from the main menu like any other skip.
        PlayerPrefs::SetInt(keys::director_skip_level, 0);
        LoadingScreen::instance()->load_screen(kMainMenuScene);
        return;
    }
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::curr_level)));
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::levels_each_part_unlocked)));
    PlayerPrefs::SetInt(keys::curr_level, PlayerPrefs::GetInt(keys::curr_level) + 1);
    PlayerPrefs::SetInt(keys::director_skip_level, 0);
    LoadingScreen::instance()->load_screen(kMainMenuScene);
}

void LevelOutcome::skip_level_on_rewarded() {
    if (PlayerPrefs::GetInt(keys::levels_each_part_unlocked) == PlayerPrefs::GetInt(keys::curr_level)) {
        PlayerPrefs::SetInt(keys::levels_each_part_unlocked, PlayerPrefs::GetInt(keys::levels_each_part_unlocked) + 1);
        Log::error("LEVEL IS UNLOCKED   >>>>>>>>");
    }
    if (PlayerPrefs::GetInt(keys::curr_level) > kLastLevelThatAdvances) {
        PlayerPrefs::SetInt(keys::curr_level, random_level());
        // Why: the drawn level is played from its own start, not inside this one.
        restart_game();
        return;
    }
    PlayerPrefs::SetInt(keys::curr_level, PlayerPrefs::GetInt(keys::curr_level) + 1);
    restart_game();
}

// ---- replay and checkpoint restart --------------------------------------------------------

void LevelOutcome::restart_game() {
    Time::set_time_scale(1);
    director_.audio.toggle_sound();
    close_admop_banner();
    LoadingScreen::instance()->load_screen(kGameplayScene);
}

void LevelOutcome::restart_current_scene(int32_t pos) {
    director_.car.keep_for_checkpoint(director_.played_level(), director_.curr_trigger);
    // And how far the step on had come, and where the dice hid things.
    const int32_t level = director_.played_level();
    const auto& triggers = director_.triggers;
    if (GameObject* chain = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr)
        checkpoint::keep(checkpoint::record(*chain, level, std::max(0, director_.curr_trigger - 1)));
    PlayerPrefs::SetInt(keys::is_restart_scene, 1);
    PlayerPrefs::SetInt(keys::force_pos_to_set_restart_scene, pos);
    PlayerPrefs::SetInt(keys::trigger_from_start, director_.curr_trigger);
    director_.scene_controller->reset_scene();
}

// A checkpoint restart resumes the step that is on, at the wheel or on foot.
void LevelOutcome::restart_at_current_step() { restart_current_scene(0); }

// ---- scene jumps --------------------------------------------------------------------------

void LevelOutcome::goto_scene_of_built_index(int32_t index) {
    if (index == kResultScene && !pass_recorded_) record_pass(director_), pass_recorded_ = true;
    AudioListener::volume = 1;  // undoes any mute
    world().scenes().load(index);
}

void LevelOutcome::goto_scene_of_built_index_3sec_wait(int32_t index) {
    // The time counts when the last step is done, not when the scene changes.
    if (index == kResultScene && !pass_recorded_) record_pass(director_), pass_recorded_ = true;
    start_routine(director_, goto_scene_after(index, 3.0f));
}

Routine LevelOutcome::goto_scene_after(int32_t index, float wait) {
    co_await fd::wait(wait);
    goto_scene_of_built_index(index);
}

// ---- ads and promotion --------------------------------------------------------------------

// The facade lives in the start-up scene; a level started without it shows no ad.
void LevelOutcome::show_ads() {
    if (AdsFacade* ads = ads::live(AdsFacade::instance(), "AdsManager_Quillfen", "CallInterstitialAd"))
        ads->call_interstitial_ad();
    Log::error(" > " + std::string(21, '>') + "   " + std::string(6, '>') + " ");
}

void LevelOutcome::show_admop_banner() { Log::info("show admopBanner..."); }

void LevelOutcome::close_admop_banner() { Log::info("close admopBanner..."); }

void LevelOutcome::show_native_ad() {}

void LevelOutcome::destroy_native_ad() {}

void LevelOutcome::load_hollowdesk() {
    Log::info("hollowdeskLoading");
    Application::open_url(Settings::global().link("promotedGame"));
}

void LevelOutcome::bind(Bind<LevelDirector>::Part<LevelOutcome> b) {
    using P = LevelOutcome;
    b.op("__pauseTimer", &P::pause_timer)
        .op("__resumeTimer", &P::resume_timer)
        .op("levelFailed", &P::level_failed)
        .op("skipLevel", &P::skip_level)
        .op("_____setPreferenceSkipLevelRewarede", &P::set_preference_skip_level_rewarded)
        .op("__skipCurrLevel", &P::skip_curr_level)
        .op("SkipLevelOnRewarded", &P::skip_level_on_rewarded)
        .op("restartGame", &P::restart_game)
        .op("_restartCurrentScene", &P::restart_current_scene)
        .op("_gotoSceneOfBuiltIndex", &P::goto_scene_of_built_index)
        .op("_gotoSceneOfBuiltIndex_3secWait", &P::goto_scene_of_built_index_3sec_wait)
        .op("____showAds", &P::show_ads)
        .op("____showAdmopBanner", &P::show_admop_banner)
        .op("____closeAdmopBanner", &P::close_admop_banner)
        .op("____showNativeAd", &P::show_native_ad)
        .op("____destroyNativeAd", &P::destroy_native_ad)
        .op("______loadHollowdesk", &P::load_hollowdesk);
}
