// The connectivity check and its listener list.
#include "util/internet_checker.h"

#include "progress/game_state.h"

#include <algorithm>

using fd::Ref;
using fd::GameObjectRef;

namespace {
// Checks connectivity in two stages: network reachability first, then one ping that update() polls
// until it finishes or kWaitingTime runs out. Both outcomes go out through my_internet(), a
// listener list kept in game-held state rather than in a checker, so a result from one checker
// reaches the subscribers of all. A listener is either a plain function or a component id with a
// thunk, and its id is resolved when the result is delivered.
struct InternetCheckerState {
    InternetEvent my_internet;
    Ref<InternetChecker> latest;
};
const bool internetchecker_state_cleared = clear_on_reset<InternetCheckerState>("InternetChecker");
}  // namespace

InternetEvent& InternetChecker::my_internet() { return game_held<InternetCheckerState>().my_internet; }
Ref<InternetChecker>& InternetChecker::latest() { return game_held<InternetCheckerState>().latest; }

// ---- listeners --------------------------------------------------------------------------

bool InternetListener::alive() const { return fn_ || fd::world().component(owner_); }

void InternetListener::operator()(bool available) const {
    if (fn_) {
        fd::world().guarded(nullptr, "InternetChecker.MyInternet listener", [&] { fn_(available); });
        return;
    }
    // The owner is looked up by id at each call, so a component that no longer exists is skipped
    // instead of being reached through a stale pointer.
    if (fd::Component* c = fd::world().component(owner_))
        fd::world().guarded(c, "InternetChecker.MyInternet listener", [&] { thunk_(*c, available); });
}

InternetEvent& InternetEvent::operator+=(InternetListener d) {
    list_.push_back(d);
    return *this;
}

InternetEvent& InternetEvent::operator-=(InternetListener d) {
    auto it = std::find(list_.rbegin(), list_.rend(), d);
    // The search runs backwards to find the latest match. A reverse iterator's base() lies one
    // past its element, hence the step: for a match at index 2, it.base() is index 3 and
    // std::next(it).base() is index 2.
    if (it != list_.rend()) list_.erase(std::next(it).base());
    return *this;
}

void InternetEvent::invoke(bool available) {
    // A listener may subscribe or unsubscribe (a panel that hides disables its owner).
    const std::vector<InternetListener> snapshot = list_;
    for (const InternetListener& d : snapshot) d(available);
    // Pruning works on the live list after the round, so subscriptions made by listeners during it
    // are kept.
    std::erase_if(list_, [](const InternetListener& d) { return !d.alive(); });
}

size_t InternetEvent::count(const InternetListener& d) const {
    return static_cast<size_t>(std::count(list_.begin(), list_.end(), d));
}

// ---- the checker ------------------------------------------------------------------------

void InternetChecker::start() { latest() = this; }

void InternetChecker::start_internet_check() {
    fd::NetworkReachability r = fd::Application::internet_reachability();
    if (r == fd::NetworkReachability::ViaCarrierDataNetwork || r == fd::NetworkReachability::ViaLocalAreaNetwork) {
        // Calling this during a running check replaces the ping and restarts its clock, so the
        // earlier ping reports nothing.
        ping_ = fd::Application::ping(ping_address());
        ping_start_time_ = fd::Time::time();
    } else {
        // Listeners are called before this method returns, so a caller that wants the result must
        // subscribe first.
        internet_is_not_available();
    }
}

void InternetChecker::internet_check() { start_internet_check(); }

void InternetChecker::update() {
    if (!ping_) return;
    // Dropped before the listeners hear the result, so one of them may start the next check.
    if (ping_->is_done()) {
        ping_.reset();
        internet_available();
    } else if (fd::Time::time() - ping_start_time_ >= kWaitingTime) {
        // Completion is tested before the limit, so a late but finished ping still counts as
        // success. An unfinished ping started at time 12 fails in the first update at 17 or later.
        ping_.reset();
        internet_is_not_available();
    }
}

void InternetChecker::internet_available() {
    my_internet().invoke(true);
    internet_connected_ = true;
}

void InternetChecker::internet_is_not_available() {
    my_internet().invoke(false);
    internet_connected_ = false;
}

void InternetChecker::bind(fd::Bind<InternetChecker>& b) {
    b.op("StartInternetCheck", &InternetChecker::start_internet_check)
        .op("InternetCheck", &InternetChecker::internet_check)
        .op("InternetAvailable", &InternetChecker::internet_available)
        .op("InternetIsNotAvailable", &InternetChecker::internet_is_not_available);
}

FD_REGISTER(InternetChecker);
