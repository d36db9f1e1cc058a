// Starts the mediation network a fixed real-time delay after start-up and clears "ShowingAD".
#pragma once

#include "engine/core/engine.h"

class AdsStartup : public fd::Component {
public:
    void start() override;
    void call_ads_now();
    static void bind(fd::Bind<AdsStartup>& b);

private:
    fd::Routine call_ads();
};
