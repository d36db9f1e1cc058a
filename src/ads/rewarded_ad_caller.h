// The rewarded relay's requester: sits on a screen control, starts a rewarded request
// and turns the outcome into the success and failure events the scene binds.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine.h"

class RewardedAdCaller : public fd::Component {
public:
    int32_t reward_integer = 100;
    fd::SceneEvent on_watch_video_success;
    fd::SceneEvent on_watch_video_failed;

    void call_rewarded_video();
    void call_rewarded_video(std::string placement_name);
    // Receivers of the outcome messages.
    void rewarded_video_failed();

    static void bind(fd::Bind<RewardedAdCaller>& b);

private:
    void video_watches();
    void request(const std::string* placement_name);
};
