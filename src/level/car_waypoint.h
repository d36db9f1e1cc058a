// A car waypoint: when the car reaches it, the next waypoint appears and this one goes.
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

class onTriggerEnter_INVOKERS : public fd::Component {
public:
    fd::GameObjectRef nectInvokerToActivate;

    void on_trigger_enter(fd::Collider& other) override;

    static void bind(fd::Bind<onTriggerEnter_INVOKERS>& b);
};
