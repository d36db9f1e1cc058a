// The no-internet panel.
#include "util/no_internet_panel.h"

#include "progress/game_state.h"

#include "engine/core/log.h"

using fd::Ref;
using fd::GameObjectRef;

namespace {
// Shows or hides a panel according to connectivity results. start() subscribes my_listener to the
// shared list and asks the assigned checker for a check, while check_internet_conn() goes through
// the checker that started last. The answer comes back through my_listener, either within the
// request or from a later update of the checker.
struct NoInternetPanelState {
    Ref<NoInternetPanel> instance;
};
const bool nointernetpanel_state_cleared = clear_on_reset<NoInternetPanelState>("NoInternetPanel");
}  // namespace

Ref<NoInternetPanel>& NoInternetPanel::instance() { return game_held<NoInternetPanelState>().instance; }

void NoInternetPanel::start() {
    instance() = this;
    // This must come before the check is started: without a network the result is delivered inside
    // start_internet_check(), and a later subscription would miss it.
    InternetChecker::my_internet() += InternetListener::of<&NoInternetPanel::my_listener>(*this);
    if (!internet) {
        fd::Log::engine(fd::LogLevel::Error, "Demo on " + game_object().path() +
                                                 ": \"internet\" names no InternetChecker; no check was started");
        // The subscription remains, so a check started elsewhere still switches the panel.
        return;
    }
    internet->start_internet_check();
}

void NoInternetPanel::check_internet_conn() {
    InternetChecker::my_internet() += InternetListener::of<&NoInternetPanel::my_listener>(*this);
    if (!InternetChecker::latest()) {
        fd::Log::engine(fd::LogLevel::Error, "Demo on " + game_object().path() +
                                                 ": CheckInternetConn found no started InternetChecker; no check was started");
        return;
    }
    InternetChecker::latest()->start_internet_check();
}

void NoInternetPanel::my_listener(bool is_internet_available) {
    if (is_internet_available) {
        internet_panel->set_active(false);
        fd::Log::info("Internet is Available");
    } else {
        internet_panel->set_active(true);
        fd::Log::info("Internet is not Available");
    }
}

// The listener built here compares equal to the subscribed one, since both hold the same owner id
// and thunk; no copy has to be stored for the removal.
void NoInternetPanel::on_disable() { InternetChecker::my_internet() -= InternetListener::of<&NoInternetPanel::my_listener>(*this); }

void NoInternetPanel::bind(fd::Bind<NoInternetPanel>& b) {
    b.field("internetPanel", &NoInternetPanel::internet_panel)
        .field("internet", &NoInternetPanel::internet)
        .op("CheckInternetConn", &NoInternetPanel::check_internet_conn)
        .op("MyListener", &NoInternetPanel::my_listener);
}

FD_REGISTER_AS(NoInternetPanel, "Demo");
