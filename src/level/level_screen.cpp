// The level's faders, skies and offline notices.
#include "level/level_screen.h"

#include "engine/animation/animator.h"
#include "engine/render/render_settings.h"
#include "engine/services/services.h"
#include "level/level_director.h"

using namespace fd;

namespace {
// Controls what covers the view and what lies behind it: three fade overlays, the skybox and the
// two no-connection notices. Timed fades are coroutines started on director_, and each ends by
// hiding its overlay and disabling that overlay's Animator. change_sky_box relies on is_sky_day to
// know which sky comes next. bind publishes the fields and some of the methods under the
// director's type.
void stop_animator(GameObject& obj) {
    if (auto* animator = obj.get_component<Animator>()) animator->set_enabled(false);
}
}  // namespace

// ---- faders -------------------------------------------------------------------------------

void LevelScreen::disable_all_faders_immediately() {
    // Overlays that are already hidden are skipped. fader and fader2 still get half a second
    // before they go, while the end-level one is taken down within this call.
    if (fader->active_self()) start_routine(director_, disable_fader(0.5f));
    if (fader2->active_self()) start_routine(director_, disable_fader_two(0.5f));
    if (fader_end_level->active_self()) {
        stop_animator(*fader_end_level);
        fader_end_level->set_active(false);
    }
}

Routine LevelScreen::disable_fader(float wait) {
    co_await fd::wait(wait);
    fader->set_active(false);
    stop_animator(*fader);
}

Routine LevelScreen::disable_fader_two(float wait) {
    co_await fd::wait(wait);
    fader2->set_active(false);
    stop_animator(*fader2);
}

Routine LevelScreen::disable_faded_end_level_after_time(float wait) {
    co_await fd::wait(wait);
    stop_end_level_fader();
}

void LevelScreen::stop_end_level_fader() {
    fader_end_level->set_active(false);
    stop_animator(*fader_end_level);
}

void LevelScreen::driver_disable_fader(float wait) { start_routine(director_, disable_fader(wait)); }

void LevelScreen::driver_disable_fader_two(float wait) { start_routine(director_, disable_fader_two(wait)); }

void LevelScreen::play_initial_level_start_fading() {
    fader_end_level->set_active(true);
    // stop_end_level_fader leaves this Animator disabled, so showing the overlay again is not
    // enough; it has to be enabled here too. The routine below takes both down after 8 seconds.
    if (auto* animator = fader_end_level->get_component<Animator>()) animator->set_enabled(true);
    start_routine(director_, disable_faded_end_level_after_time(8.0f));
}

// ---- skies --------------------------------------------------------------------------------

void LevelScreen::set_day_sky() {
    // The flag must change together with the sky, since change_sky_box chooses by it: after this
    // call the next change gives sky_gym and sets false, and the one after gives sky_day and sets
    // true.
    is_sky_day = true;
    RenderSettings::set_skybox(sky_day);
}

void LevelScreen::change_sky_box() {
    RenderSettings::set_skybox(is_sky_day ? sky_gym : sky_day);
    is_sky_day = !is_sky_day;
}

void LevelScreen::set_sky_box_to_day() {
    RenderSettings::set_skybox(sky_day);
    disable_all_faders_immediately();
}

// ---- offline notices ----------------------------------------------------------------------

void LevelScreen::show_offline_notices() {
    // One reading decides both notices, so they show or hide together, whether the player is
    // walking or driving. A later change in the connection appears only when this is called again.
    const bool offline = Application::internet_reachability() == NetworkReachability::NotReachable;
    no_internet_connection_car->set_active(offline);
    no_internet_connection_walking->set_active(offline);
}

void LevelScreen::bind(Bind<LevelDirector>::Part<LevelScreen> b) {
    using S = LevelScreen;
    // The quoted strings are the bound names and must keep their exact spelling, odd ones
    // included, or lookups by name will miss. Some differ from the member:
    // noInternetConnection_Vui is the walking notice and noInternetConnection_Rcc the car one.
    // set_day_sky and show_offline_notices are not bound here.
    b.field("fader", &S::fader)
        .field("fader2", &S::fader2)
        .field("faderEndLevel", &S::fader_end_level)
        .field("fader_withoutTimelineStart", &S::fader_without_timeline_start)
        .field("noInternetConnection_Vui", &S::no_internet_connection_walking)
        .field("noInternetConnection_Rcc", &S::no_internet_connection_car)
        .field("skyDay", &S::sky_day)
        .field("skyGym", &S::sky_gym)
        .field("isSkyDay", &S::is_sky_day)
        .op("disableAllFadersEmmediately", &S::disable_all_faders_immediately)
        .op("_playInitialLevelStaartFaading", &S::play_initial_level_start_fading)
        .op("_driverDisableFader", &S::driver_disable_fader)
        .op("_driverDisableFader_Two", &S::driver_disable_fader_two)
        .op("_changeSkyBox", &S::change_sky_box)
        .op("__setSkyBoxToDay", &S::set_sky_box_to_day);
}
