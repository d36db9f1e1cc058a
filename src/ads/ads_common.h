// What the advertising components share: the log tag, the line for a missing manager,
// and small text helpers for the SDKs' records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/world.h"

namespace ads {

// The fixed prefix of our advertising log lines, and the two names the direct-network
// lines carry after it or on their own.
inline constexpr std::string_view kTag = "[Ads]";
inline constexpr std::string_view kImpressionTag = "[Ads-Impression]";
inline constexpr std::string_view kDirectNetwork = "Direct";
inline constexpr std::string_view kDirectSdk = "DirectAds";

// "[Ads] " + text.
std::string tagged(std::string_view text);
// "[Ads] Direct" + text: a text starting with a colon follows directly, others after a blank.
std::string direct(std::string_view text);
// "DirectAds " + text.
std::string direct_sdk(std::string_view text);

// True, with a log line, when a full-screen ad closed less than the configured interval
// ago: ad networks cap how often full-screen ads come, and so do we.
bool fullscreen_capped(std::string_view request);

// The one error line for a request that finds no manager of `type` running.
void report_missing(std::string_view type, std::string_view request);

// The live component behind `ref`, or nullptr after the missing-manager line.
template <class T>
T* live(const fd::Ref<T>& ref, std::string_view type, std::string_view request) {
    if (T* t = ref.get()) return t;
    report_missing(type, request);
    return nullptr;
}

// The live component behind `ref`; throws a NullReference naming the type otherwise,
// for reads the managers cannot do without (the facade's configuration).
template <class T>
T& require(const fd::Ref<T>& ref, std::string_view type) {
    if (T* t = ref.get()) return *t;
    throw fd::NullReference("no " + std::string(type) +
                            " is running (it belongs on the advertising object of the start-up scene)");
}

// A network manager's wait for the privacy gate: its network starts once, at the scene
// start when the policy was accepted on an earlier run, else when the gate is passed.
class PrivacyWait {
public:
    // Each answers true exactly once: when the network may start now. At the scene start
    // a manager still waiting writes `waiting` to the log.
    bool scene_started(std::string_view waiting);
    bool gate_passed();
    bool network_started() const { return network_started_; }

private:
    bool ready();
    bool scene_started_ = false, accepted_ = false, network_started_ = false;
};

// Shortest text that reads back the same (10, 2.5): how the SDKs print their numbers.
std::string number(double v);

}  // namespace ads
