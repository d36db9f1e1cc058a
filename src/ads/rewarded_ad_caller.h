// The rewarded relay's requester: sits on a screen control, starts a rewarded request
// and turns the outcome into the success and failure events the scene binds.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine.h"

class RewardVideoAdCaller : public fd::Component {
public:
    int32_t RewardInteger = 100;
    fd::SceneEvent OnWatchVideoSuccess;
    fd::SceneEvent OnWatchVideoFailed;

    void CallRewardedVideo();
    void CallRewardedVideo(std::string placementName);
    // Receivers of the outcome messages.
    void RewardedVideoFailed();

    static void bind(fd::Bind<RewardVideoAdCaller>& b);

private:
    void VideoWatches();
    void request(const std::string* placementName);
};
