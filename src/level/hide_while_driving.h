// Switches its object off while the car is driven (the task panel must not cover the road).
#pragma once

#include "engine/core/engine.h"

// The driving HUD is on exactly while the car is driven (the level director switches it
// with the car's camera), so its being on is the sign. Switched off, this object stays
// off until something shows it again.
class HideWhileDriving : public fd::Component {
public:
    fd::GameObjectRef driving_hud;

    void update() override;
    static void bind(fd::Bind<HideWhileDriving>& b);
};
