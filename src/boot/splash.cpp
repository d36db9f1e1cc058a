// Fills the splash bar in small steps, then loads the main menu by name.
#include "boot/splash.h"

#include "engine/core/scenes.h"

using namespace fd;

void Splash::load_main_menu() { start_routine(*this, splash_progress()); }

Routine Splash::splash_progress() {
    // Single precision on purpose: the step runs 101 times before it passes 1.
    float step = 0.0f;
    co_await wait(0.01);
    for (;;) {
        slider->set_value(slider->value() + step);
        step += 0.01f;
        if (step > 1.0f) break;
        co_await wait(0.01);
    }
    co_await wait(1.0);
    world().scenes().load_async("mainMenu");
}

void Splash::bind(Bind<Splash>& b) {
    b.field("slider", &Splash::slider).op("LoadMainMenu", &Splash::load_main_menu);
}
FD_REGISTER_AS(Splash, "SplashScript");
