// The rewarded relay's dispatcher: picks the network that shows a rewarded ad and
// remembers the object the outcome is reported to.
#pragma once

#include <string>

#include "engine/core/engine.h"

class WatchRewardedVideoAd : public fd::Component {
public:
    // The object of the last request that passed the network test; never cleared.
    static fd::GameObjectRef callBackObject;
    static fd::Ref<WatchRewardedVideoAd> instance;

    void start() override;

    void CallRewardedAd();
    void CallRewardedAd(std::string placementName);

    static void bind(fd::Bind<WatchRewardedVideoAd>& b);

private:
    void call(const std::string* placementName);
};
