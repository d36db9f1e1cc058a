// DisableLogs: switches the game's log output on or off when its scene starts.
#pragma once

#include "engine/core/engine.h"

class DisableLogs : public fd::Component {
public:
    bool ShowLogs = true;

    void start() override;

    static void bind(fd::Bind<DisableLogs>& b);
};
