// Puts the current level's main task on its Text when its panel opens.
#pragma once

#include "engine/core/engine.h"

// The level director shows the main task panel but never fills it; this reads the
// catalogue of the live director, so one panel serves all sixteen levels.
class MainTaskLabel : public fd::Component {
public:
    void on_enable() override;
    static void bind(fd::Bind<MainTaskLabel>&) {}
};
