// Hidden while the driving HUD is on.
#include "level/hide_while_driving.h"

using namespace fd;

void HideWhileDriving::update() {
    if (GameObject* hud = drivingHud.get(); hud && hud->active_in_hierarchy()) game_object().set_active(false);
}

void HideWhileDriving::bind(Bind<HideWhileDriving>& b) { b.field("drivingHud", &HideWhileDriving::drivingHud); }
FD_REGISTER(HideWhileDriving);
