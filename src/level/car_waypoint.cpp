// Car waypoint chain: only the car (tag "playerCar") moves it on.
#include "level/car_waypoint.h"

using namespace fd;

void CarWaypoint::on_trigger_enter(Collider& other) {
    if (other.game_object().tag() != "playerCar") return;
    next_invoker_to_activate->set_active(true);
    game_object().set_active(false);
}

void CarWaypoint::bind(Bind<CarWaypoint>& b) {
    b.field("nectInvokerToActivate", &CarWaypoint::next_invoker_to_activate);
}
FD_REGISTER_AS(CarWaypoint, "onTriggerEnter_INVOKERS");
