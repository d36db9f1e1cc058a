// The advertising log vocabulary shared by the ads components.
#include "ads/ads_common.h"

#include "ads/ads_config.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/sdk/ads_sandbox.h"
#include "engine/services/services.h"
#include "boot/privacy_gate.h"

namespace ads {

// Holds the gates and log text that the ad components share: the pause between full-screen ads,
// the one-time start after privacy acceptance, and the lookup of the configuration.
// fullscreen_capped answers false when the interval is zero or negative, when no closing time is
// known, or once the interval is reached. With 30 s set, 12.7 s since the last ad holds the
// request back and logs 12, while exactly 30 lets it through.
bool fullscreen_capped(std::string_view request) {
    const double interval = fd::Settings::global().fullscreen_ad_interval();
    if (interval <= 0) return false;
    const std::optional<double> since = fd::AdScreen::seconds_since_full_screen_closed();
    if (!since || *since >= interval) return false;
    fd::Log::info(tagged(std::string(request) + " held back: a full-screen ad closed " + std::to_string(static_cast<int>(*since)) +
                         " s ago, within the " + std::to_string(static_cast<int>(interval)) + " s cap"));
    return true;
}

std::string tagged(std::string_view text) { return std::string(kTag) + " " + std::string(text); }

std::string direct(std::string_view text) {
    std::string line = std::string(kTag) + " " + std::string(kDirectNetwork);
    if (text.empty() || text.front() != ':') line += ' ';
    return line + std::string(text);
}

std::string direct_sdk(std::string_view text) { return std::string(kDirectSdk) + " " + std::string(text); }

void report_missing(std::string_view type, std::string_view request) {
    fd::Log::engine(fd::LogLevel::Error, "ads: " + std::string(request) + " ignored: no " + std::string(type) +
                                             " is running (it belongs on the advertising object of the start-up scene)");
}

bool PrivacyWait::ready() {
    // Setting network_started_ makes true a one-time answer, whichever event comes last. If the
    // gate is passed first, accepted_ is kept and the answer is false; the scene start then
    // answers true.
    if (network_started_ || !scene_started_ || !(accepted_ || PrivacyGate::passed())) return false;
    network_started_ = true;
    return true;
}

bool PrivacyWait::scene_started(std::string_view waiting) {
    scene_started_ = true;
    if (ready()) return true;
    if (!network_started_) fd::Log::info(std::string(waiting));
    return false;
}

bool PrivacyWait::gate_passed() {
    accepted_ = true;
    return ready();
}

std::string number(double v) {
    char buf[32];
    // The shortest form of a double needs at most 24 characters, so 32 suffice. to_chars writes no
    // terminator, hence the end taken from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

const Config& ConfigSlot::get() const {
    if (config_) return *config_;
    throw fd::NullReference("no AdsManager_Quillfen is running (it belongs on the advertising object of the start-up scene)");
}

}  // namespace ads
