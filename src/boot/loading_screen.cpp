// Loading screen registration and its polling routine.
#include "boot/loading_screen.h"

#include "progress/game_state.h"

using namespace fd;

namespace {
struct LoadingScreenState {
    Ref<LoadingScreen> instance;
};
const bool loadingscreen_state_cleared = clear_on_reset<LoadingScreenState>("LoadingScreen");
}  // namespace

Ref<LoadingScreen>& LoadingScreen::instance() { return game_held<LoadingScreenState>().instance; }


void LoadingScreen::awake() {
    // The screen of the current scene wins over one left registered by an unloaded scene.
    LoadingScreen* current = instance().get();
    if (!current || !world().scenes().is_loaded(current->game_object().scene())) instance() = this;
}

void LoadingScreen::load_screen(int32_t build_index) { start_routine(*this, loading_screen(build_index)); }

Routine LoadingScreen::loading_screen(int32_t scene) {
    Time::set_time_scale(1);  // a paused game must not stall the waits below
    load->set_active(true);
    load_ = world().scenes().load_async(scene);
    load_->allow_scene_activation = false;
    while (!load_->is_done()) {
        slider->set_value(load_->progress());
        if (load_->progress() == 0.9f) {
            slider->set_value(1);
            load_->allow_scene_activation = true;
        }
        // Real time: the next scene loads behind a full-screen ad, and waits beneath it.
        co_await wait_real(1.0);
    }
}

void LoadingScreen::bind(Bind<LoadingScreen>& b) {
    b.field("load", &LoadingScreen::load).field("slider", &LoadingScreen::slider).op("load_screen", &LoadingScreen::load_screen);
}
FD_REGISTER_AS(LoadingScreen, "loading");
