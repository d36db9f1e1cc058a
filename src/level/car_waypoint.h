// A car waypoint: when the car reaches it, the next waypoint appears and this one goes.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

class CarWaypoint : public fd::Component {
public:
    fd::GameObjectRef next_invoker_to_activate;

    void on_trigger_enter(fd::Collider& other) override;

    static void bind(fd::Bind<CarWaypoint>& b);
};
