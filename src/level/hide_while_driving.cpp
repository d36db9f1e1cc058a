// Hidden while the driving HUD is on.
#include "level/hide_while_driving.h"

using namespace fd;

void HideWhileDriving::update() {
    if (GameObject* hud = driving_hud.get(); hud && hud->active_in_hierarchy()) game_object().set_active(false);
}

void HideWhileDriving::bind(Bind<HideWhileDriving>& b) { b.field("drivingHud", &HideWhileDriving::driving_hud); }
FD_REGISTER(HideWhileDriving);
