// The splash progress bar that leads to the main menu.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class Splash : public fd::Component {
public:
    fd::Ref<fd::Slider> slider;

    void load_main_menu();
    static void bind(fd::Bind<Splash>& b);

private:
    fd::Routine splash_progress();
};
