// InternetChecker: network reachability plus one ping with a time limit, reported to a class-wide listener list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/services.h"

// A listener of check results (true: the internet is available): a component's member
// function, held by handle so a destroyed listener is skipped, or a plain function.
class InternetCheckerD {
public:
    template <auto Method, class T>
    static InternetCheckerD of(T& owner) {
        InternetCheckerD d;
        d.owner_ = owner.id();
        d.thunk_ = &call_member<T, Method>;
        return d;
    }
    static InternetCheckerD of(void (*fn)(bool)) {
        InternetCheckerD d;
        d.fn_ = fn;
        return d;
    }

    // False once the owning component is gone.
    bool alive() const;
    void operator()(bool available) const;
    bool operator==(const InternetCheckerD&) const = default;

private:
    template <class T, auto Method>
    static void call_member(fd::Component& c, bool available) {
        (static_cast<T&>(c).*Method)(available);
    }
    fd::ComponentId owner_;
    void (*thunk_)(fd::Component&, bool) = nullptr;
    void (*fn_)(bool) = nullptr;
};

// The listener list: += subscribes, -= removes one subscription (the latest).
class InternetEvent {
public:
    InternetEvent& operator+=(InternetCheckerD d);
    InternetEvent& operator-=(InternetCheckerD d);
    // Calls every listener subscribed when it starts, in subscription order; a listener
    // that fails is logged and the rest still hear the result.
    void invoke(bool available);
    size_t count(const InternetCheckerD& d) const;
    size_t size() const { return list_.size(); }
    void clear() { list_.clear(); }

private:
    std::vector<InternetCheckerD> list_;
};

class InternetChecker : public fd::Component {
public:
    static constexpr float waitingTime = 5.0f;  // seconds of scaled time a ping may take

    static inline InternetEvent MyInternet;               // outlives scenes
    static inline fd::Ref<InternetChecker> ICInstance;    // the checker that started last

    void start() override;
    // Advances a running check.
    void update() override;

    void StartInternetCheck();
    void InternetCheck();  // the same, for scene bindings
    void InternetAvailable();
    void InternetIsNotAvailable();

    bool checking() const { return ping != nullptr; }

    static void bind(fd::Bind<InternetChecker>& b);

private:
    // The address pinged, from the settings file (network.ping_address).
    static const std::string& pingAddress() { return fd::Settings::global().ping_address(); }

    bool internetConnectBool = false;  // the last result; nothing reads it
    std::shared_ptr<fd::Ping> ping;    // the ping in flight
    float pingStartTime = 0;
};
