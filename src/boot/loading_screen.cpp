// Loading screen registration and its polling routine.
#include "boot/loading_screen.h"

using namespace fd;

Ref<loading> loading::instance;

void loading::awake() {
    // The screen of the current scene wins over one left registered by an unloaded scene.
    loading* current = instance.get();
    if (!current || !world().scenes().is_loaded(current->game_object().scene())) instance = this;
}

void loading::load_screen(int32_t Scene) { start_routine(*this, loadingScreen(Scene)); }

Routine loading::loadingScreen(int32_t scene) {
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

void loading::bind(Bind<loading>& b) {
    b.field("load", &loading::load).field("slider", &loading::slider).op("load_screen", &loading::load_screen);
}
FD_REGISTER(loading);
