// Fills the splash bar in small steps, then loads the main menu by name.
#include "boot/splash.h"

#include "engine/core/scenes.h"

using namespace fd;

void SplashScript::LoadMainMenu() { start_routine(*this, splashProgress()); }

Routine SplashScript::splashProgress() {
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

void SplashScript::bind(Bind<SplashScript>& b) {
    b.field("slider", &SplashScript::slider).op("LoadMainMenu", &SplashScript::LoadMainMenu);
}
FD_REGISTER(SplashScript);
