// AnalyticsStartup: shortly after its scene starts, checks the analytics SDK's
// dependencies and switches collection on when they are all available.
#pragma once

#include "engine/sdk/analytics_sdk.h"
#include "engine/core/engine.h"

class AnalyticsStartup : public fd::Component {
public:
    fd::DependencyStatus dependency_status = fd::DependencyStatus::Other;
    bool sdk_initialized = false;  // nothing in the game reads it

    void start() override;
    void start_after_delay();
    void check_and_start();

    static void bind(fd::Bind<AnalyticsStartup>& b);

private:
    void start_sdk();
};
