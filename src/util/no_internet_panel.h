// Demo: shows the no-internet panel while the connectivity check says there is no connection.
#pragma once

#include "engine/core/engine.h"
#include "util/internet_checker.h"

class Demo : public fd::Component {
public:
    fd::GameObjectRef internetPanel;
    fd::Ref<InternetChecker> internet;  // the checker used for the first check
    static inline fd::Ref<Demo> instance;  // nothing reads it

    void start() override;
    void on_disable() override;

    // Checks again through the shared checker; subscribes once more each time.
    void CheckInternetConn();
    void MyListener(bool isInternetAvailable);

    static void bind(fd::Bind<Demo>& b);
};
