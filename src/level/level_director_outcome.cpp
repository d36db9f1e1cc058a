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

void LevelDirector::pause_timer() { LevelTimer::instance->timer_is_running = false; }

void LevelDirector::resume_timer() { LevelTimer::instance->timer_is_running = true; }

// ---- fail ---------------------------------------------------------------------------------

void LevelDirector::level_failed() {
    PlayerPrefs::SetInt(keys::level_failed, 1);
    // Takes effect at the end of the frame, so the report below still runs.
    world().scenes().load(kResultScene);
    LevelAnalytics::log_level_failed("levelFailed: " + std::to_string(played_level()));
}

// ---- skips --------------------------------------------------------------------------------

void LevelDirector::skip_level() {
    toggle_sound();
    resume_timer();
    set_preference_skip_level_rewarded();
    Log::info("rewaredd ads....");
}

void LevelDirector::set_preference_skip_level_rewarded() { PlayerPrefs::SetInt(keys::director_skip_level, 1); }

void LevelDirector::skip_curr_level() {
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
        LoadingScreen::instance->load_screen(kMainMenuScene);
        return;
    }
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::curr_level)));
    Log::info(std::to_string(PlayerPrefs::GetInt(keys::levels_each_part_unlocked)));
    PlayerPrefs::SetInt(keys::curr_level, PlayerPrefs::GetInt(keys::curr_level) + 1);
    PlayerPrefs::SetInt(keys::director_skip_level, 0);
    LoadingScreen::instance->load_screen(kMainMenuScene);
}

void LevelDirector::skip_level_on_rewarded() {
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

void LevelDirector::restart_game() {
    Time::set_time_scale(1);
    toggle_sound();
    close_admop_banner();
    LoadingScreen::instance->load_screen(kGameplayScene);
}

LevelDirector::CarAtCheckpoint& LevelDirector::car_at_checkpoint() {
    static CarAtCheckpoint car;
    return car;
}

void LevelDirector::restart_current_scene(int32_t pos) {
    // The reload builds the car anew in its driveway: how it stood goes across with the keys.
    CarAtCheckpoint& car = car_at_checkpoint();
    car = {};
    if (GameObject* body = car_player.get()) {
        car.held = true;
        car.level = played_level();
        car.trigger = curr_trigger;
        // Getting in counts as driving already, getting out as walking.
        car.driving = getting_in_ || (car_canvas->active_self() && !level_character().active_self() && !getting_out_);
        GameObject* passenger = passenger_in_car.get();
        car.passenger = passenger && passenger->active_self();
        car.position = body->transform().position();
        car.rotation = body->transform().rotation();
    }
    // And how far the step on had come, and where the dice hid things.
    const int32_t level = played_level();
    if (GameObject* chain = level < static_cast<int32_t>(triggers.size()) ? triggers[level].get() : nullptr)
        checkpoint::keep(checkpoint::record(*chain, level, std::max(0, curr_trigger - 1)));
    PlayerPrefs::SetInt(keys::is_restart_scene, 1);
    PlayerPrefs::SetInt(keys::force_pos_to_set_restart_scene, pos);
    PlayerPrefs::SetInt(keys::trigger_from_start, curr_trigger);
    scene_controller->reset_scene();
}

// A checkpoint restart resumes the step that is on, at the wheel or on foot.
void LevelDirector::restart_at_current_step() { restart_current_scene(0); }

// ---- scene jumps --------------------------------------------------------------------------

void LevelDirector::goto_scene_of_built_index(int32_t index) {
    AudioListener::volume = 1;  // undoes any mute
    world().scenes().load(index);
}

void LevelDirector::goto_scene_of_built_index_3sec_wait(int32_t index) { start_routine(*this, goto_scene_after(index, 3.0f)); }

Routine LevelDirector::goto_scene_after(int32_t index, float wait) {
    co_await fd::wait(wait);
    goto_scene_of_built_index(index);
}

// ---- ads and promotion --------------------------------------------------------------------

void LevelDirector::show_ads() {
    AdsFacade::instance->call_interstitial_ad();
    Log::error(" > " + std::string(21, '>') + "   " + std::string(6, '>') + " ");
}

void LevelDirector::show_admop_banner() { Log::info("show admopBanner..."); }

void LevelDirector::close_admop_banner() { Log::info("close admopBanner..."); }

void LevelDirector::show_native_ad() {}

void LevelDirector::destroy_native_ad() {}

void LevelDirector::load_hollowdesk() {
    Log::info("hollowdeskLoading");
    Application::open_url(Settings::global().link("promotedGame"));
}
