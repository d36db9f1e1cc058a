// Starts the mediation network a fixed real-time delay after start-up and clears "ShowingAD".
#pragma once

#include "engine/core/engine.h"

class AdsInitilizer : public fd::Component {
public:
    void start() override;
    void CallAdsNow();
    static void bind(fd::Bind<AdsInitilizer>& b);

private:
    fd::Routine CallAds();
};
