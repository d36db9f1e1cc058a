// Appearance events: scene events raised when the component is switched on and off.
#pragma once

#include "engine/core/engine.h"

class timelineEnvokers : public fd::Component {
public:
    fd::SceneEvent onTimelineStart;
    fd::SceneEvent onTimelineEnds;

    void on_enable() override;
    void on_disable() override;

    static void bind(fd::Bind<timelineEnvokers>& b);
};
