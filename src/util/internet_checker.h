// InternetChecker: network reachability plus one ping with a time limit, reported to a class-wide listener list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/services.h"

// A listener of check results (true: the internet is available): a component's member
// function, held by handle so a destroyed listener is skipped, or a plain function.
class InternetListener {
public:
    template <auto method, class T>
    static InternetListener of(T& owner) {
        InternetListener d;
        d.owner_ = owner.id();
        d.thunk_ = &call_member<T, method>;
        return d;
    }
    static InternetListener of(void (*fn)(bool)) {
        InternetListener d;
        d.fn_ = fn;
        return d;
    }

    // False once the owning component is gone.
    bool alive() const;
    void operator()(bool available) const;
    bool operator==(const InternetListener&) const = default;

private:
    template <class T, auto method>
    static void call_member(fd::Component& c, bool available) {
        (static_cast<T&>(c).*method)(available);
    }
    fd::ComponentId owner_;
    void (*thunk_)(fd::Component&, bool) = nullptr;
    void (*fn_)(bool) = nullptr;
};

// The listener list: += subscribes, -= removes one subscription (the latest).
class InternetEvent {
public:
    InternetEvent& operator+=(InternetListener d);
    InternetEvent& operator-=(InternetListener d);
    // Calls every listener subscribed when it starts, in subscription order; a listener
    // that fails is logged and the rest still hear the result.
    void invoke(bool available);
    size_t count(const InternetListener& d) const;
    size_t size() const { return list_.size(); }
    void clear() { list_.clear(); }

private:
    std::vector<InternetListener> list_;
};

class InternetChecker : public fd::Component {
public:
    static constexpr float kWaitingTime = 5.0f;  // seconds of scaled time a ping may take

    static InternetEvent& my_internet();               // outlives scenes
    static fd::Ref<InternetChecker>& latest();    // the checker that started last

    void start() override;
    // Advances a running check.
    void update() override;

    void start_internet_check();
    void internet_check();  // the same, for scene bindings
    void internet_available();
    void internet_is_not_available();

    bool checking() const { return ping_ != nullptr; }

    static void bind(fd::Bind<InternetChecker>& b);

private:
    // The address pinged, from the settings file (network.ping_address).
    static const std::string& ping_address() { return fd::Settings::global().ping_address(); }

    bool internet_connected_ = false;  // the last result; nothing reads it
    std::shared_ptr<fd::Ping> ping_;    // the ping in flight
    float ping_start_time_ = 0;
};
