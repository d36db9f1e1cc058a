// The connectivity check and its listener list.
#include "util/internet_checker.h"

#include <algorithm>

// ---- listeners --------------------------------------------------------------------------

bool InternetCheckerD::alive() const { return fn_ || fd::world().component(owner_); }

void InternetCheckerD::operator()(bool available) const {
    if (fn_) {
        fd::world().guarded(nullptr, "InternetChecker.MyInternet listener", [&] { fn_(available); });
        return;
    }
    if (fd::Component* c = fd::world().component(owner_))
        fd::world().guarded(c, "InternetChecker.MyInternet listener", [&] { thunk_(*c, available); });
}

InternetEvent& InternetEvent::operator+=(InternetCheckerD d) {
    list_.push_back(d);
    return *this;
}

InternetEvent& InternetEvent::operator-=(InternetCheckerD d) {
    auto it = std::find(list_.rbegin(), list_.rend(), d);
    if (it != list_.rend()) list_.erase(std::next(it).base());
    return *this;
}

void InternetEvent::invoke(bool available) {
    // A listener may subscribe or unsubscribe (a panel that hides disables its owner).
    const std::vector<InternetCheckerD> snapshot = list_;
    for (const InternetCheckerD& d : snapshot) d(available);
    std::erase_if(list_, [](const InternetCheckerD& d) { return !d.alive(); });
}

size_t InternetEvent::count(const InternetCheckerD& d) const {
    return static_cast<size_t>(std::count(list_.begin(), list_.end(), d));
}

// ---- the checker ------------------------------------------------------------------------

void InternetChecker::start() { ICInstance = this; }

void InternetChecker::StartInternetCheck() {
    fd::NetworkReachability r = fd::Application::internet_reachability();
    if (r == fd::NetworkReachability::ViaCarrierDataNetwork || r == fd::NetworkReachability::ViaLocalAreaNetwork) {
        ping = fd::Application::ping(pingAddress());
        pingStartTime = fd::Time::time();
    } else {
        InternetIsNotAvailable();
    }
}

void InternetChecker::InternetCheck() { StartInternetCheck(); }

void InternetChecker::update() {
    if (!ping) return;
    // Dropped before the listeners hear the result, so one of them may start the next check.
    if (ping->is_done()) {
        ping.reset();
        InternetAvailable();
    } else if (fd::Time::time() - pingStartTime >= waitingTime) {
        ping.reset();
        InternetIsNotAvailable();
    }
}

void InternetChecker::InternetAvailable() {
    MyInternet.invoke(true);
    internetConnectBool = true;
}

void InternetChecker::InternetIsNotAvailable() {
    MyInternet.invoke(false);
    internetConnectBool = false;
}

void InternetChecker::bind(fd::Bind<InternetChecker>& b) {
    b.op("StartInternetCheck", &InternetChecker::StartInternetCheck)
        .op("InternetCheck", &InternetChecker::InternetCheck)
        .op("InternetAvailable", &InternetChecker::InternetAvailable)
        .op("InternetIsNotAvailable", &InternetChecker::InternetIsNotAvailable);
}

FD_REGISTER(InternetChecker);
