// The pause panel's sound switch: shows whether the game's sound is on and flips it
// through the level's own sound switch, so the HUD's buttons follow.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class PauseSoundSwitch : public fd::Component {
public:
    fd::Ref<fd::Text> label;

    void on_enable() override;
    void toggle();

    static void bind(fd::Bind<PauseSoundSwitch>& b);

private:
    void show();
};
