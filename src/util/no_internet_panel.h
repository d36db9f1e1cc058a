// NoInternetPanel: shows the no-internet panel while the connectivity check says there is no connection.
#pragma once

#include "engine/core/engine.h"
#include "util/internet_checker.h"

class NoInternetPanel : public fd::Component {
public:
    fd::GameObjectRef internet_panel;
    fd::Ref<InternetChecker> internet;  // the checker used for the first check
    static fd::Ref<NoInternetPanel>& instance();  // nothing reads it

    void start() override;
    void on_disable() override;

    // Checks again through the shared checker; subscribes once more each time.
    void check_internet_conn();
    void my_listener(bool is_internet_available);

    static void bind(fd::Bind<NoInternetPanel>& b);
};
