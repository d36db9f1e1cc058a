// The rewarded relay's dispatcher: picks the network that shows a rewarded ad and
// remembers the object the outcome is reported to.
#pragma once

#include <string>

#include "engine/core/engine.h"

class RewardedRelay : public fd::Component {
public:
    // The object of the last request that passed the network test; never cleared.
    static fd::GameObjectRef& call_back_object();
    static fd::Ref<RewardedRelay>& instance();

    void start() override;

    void call_rewarded_ad();
    void call_rewarded_ad(std::string placement_name);

    static void bind(fd::Bind<RewardedRelay>& b);

private:
    void call(const std::string* placement_name);
};
