// The splash progress bar that leads to the main menu.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class SplashScript : public fd::Component {
public:
    fd::Ref<fd::Slider> slider;

    void LoadMainMenu();
    static void bind(fd::Bind<SplashScript>& b);

private:
    fd::Routine splashProgress();
};
