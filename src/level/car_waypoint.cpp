// Car waypoint chain: only the car (tag "playerCar") moves it on.
#include "level/car_waypoint.h"

using namespace fd;

void onTriggerEnter_INVOKERS::on_trigger_enter(Collider& other) {
    if (other.game_object().tag() != "playerCar") return;
    nectInvokerToActivate->set_active(true);
    game_object().set_active(false);
}

void onTriggerEnter_INVOKERS::bind(Bind<onTriggerEnter_INVOKERS>& b) {
    b.field("nectInvokerToActivate", &onTriggerEnter_INVOKERS::nectInvokerToActivate);
}
FD_REGISTER(onTriggerEnter_INVOKERS);
