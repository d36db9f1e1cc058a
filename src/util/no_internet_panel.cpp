// The no-internet panel.
#include "util/no_internet_panel.h"

#include "engine/core/log.h"

void Demo::start() {
    instance = this;
    InternetChecker::MyInternet += InternetCheckerD::of<&Demo::MyListener>(*this);
    if (!internet) {
        fd::Log::engine(fd::LogLevel::Error, "Demo on " + game_object().path() +
                                                 ": \"internet\" names no InternetChecker; no check was started");
        return;
    }
    internet->StartInternetCheck();
}

void Demo::CheckInternetConn() {
    InternetChecker::MyInternet += InternetCheckerD::of<&Demo::MyListener>(*this);
    if (!InternetChecker::ICInstance) {
        fd::Log::engine(fd::LogLevel::Error, "Demo on " + game_object().path() +
                                                 ": CheckInternetConn found no started InternetChecker; no check was started");
        return;
    }
    InternetChecker::ICInstance->StartInternetCheck();
}

void Demo::MyListener(bool isInternetAvailable) {
    if (isInternetAvailable) {
        internetPanel->set_active(false);
        fd::Log::info("Internet is Available");
    } else {
        internetPanel->set_active(true);
        fd::Log::info("Internet is not Available");
    }
}

void Demo::on_disable() { InternetChecker::MyInternet -= InternetCheckerD::of<&Demo::MyListener>(*this); }

void Demo::bind(fd::Bind<Demo>& b) {
    b.field("internetPanel", &Demo::internetPanel)
        .field("internet", &Demo::internet)
        .op("CheckInternetConn", &Demo::CheckInternetConn)
        .op("MyListener", &Demo::MyListener);
}

FD_REGISTER(Demo);
