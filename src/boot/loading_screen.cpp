// Loading screen registration and its polling routine.
#include "boot/loading_screen.h"

using namespace fd;

Ref<LoadingScreen> LoadingScreen::instance;

void LoadingScreen::awake() {
    // The screen of the current scene wins over one left registered by an unloaded scene.
    LoadingScreen* current = instance.get();
    if (!current || !world().scenes().is_loaded(current->game_object().scene())) instance = this;
}

void LoadingScreen::load_screen(int32_t build_index) { start_routine(*this, loading_screen(build_index)); }

Routine LoadingScreen::loading_screen(int32_t scene) {
    Time::set_time_scale(1);  // a paused game must not stall the waits below
    load->set_active(true);
    asyn = world().scenes().load_async(scene);
    asyn->allow_scene_activation = false;
    while (!asyn->is_done()) {
        slider->set_value(asyn->progress());
        if (asyn->progress() == 0.9f) {
            slider->set_value(1);
            asyn->allow_scene_activation = true;
        }
        co_await wait(1.0);
    }
}

void LoadingScreen::bind(Bind<LoadingScreen>& b) {
    b.field("load", &LoadingScreen::load).field("slider", &LoadingScreen::slider).op("load_screen", &LoadingScreen::load_screen);
}
FD_REGISTER_AS(LoadingScreen, "loading");
