// Appearance events: scene events raised when the component is switched on and off.
#pragma once

#include "engine/core/engine.h"

class CutsceneInvokers : public fd::Component {
public:
    fd::SceneEvent on_timeline_start;
    fd::SceneEvent on_timeline_ends;

    void on_enable() override;
    void on_disable() override;

    static void bind(fd::Bind<CutsceneInvokers>& b);
};
