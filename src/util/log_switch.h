// LogSwitch: switches the game's log output on or off when its scene starts.
#pragma once

#include "engine/core/engine.h"

class LogSwitch : public fd::Component {
public:
    bool show_logs = true;

    void start() override;

    static void bind(fd::Bind<LogSwitch>& b);
};
