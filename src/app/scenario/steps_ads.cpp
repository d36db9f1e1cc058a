// Scenario steps for the sandbox ad networks: fill and latency, consent, the player's
// choice in a full-screen ad, the wall clock, and what each network has for a format.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scenario/scenario.h"
#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_direct.h"
#include "engine/sdk/ads_mediation.h"
#include "engine/sdk/ads_sandbox.h"

namespace fd {
namespace {

using Words = std::vector<std::string>;

template <class T>
struct Word {
    const char* word;
    T value;
};

const Word<AdFormat> kFormats[] = {{"banner", AdFormat::Banner},
                                   {"mrec", AdFormat::MediumRectangle},
                                   {"interstitial", AdFormat::Interstitial},
                                   {"rewarded", AdFormat::Rewarded},
                                   {"appopen", AdFormat::AppOpen}};
const Word<AdFill> kFills[] = {{"fill", AdFill::Fill}, {"nofill", AdFill::NoFill}, {"error", AdFill::Error}};
const Word<ConsentStatus> kConsent[] = {{"unknown", ConsentStatus::Unknown},
                                        {"required", ConsentStatus::Required},
                                        {"notrequired", ConsentStatus::NotRequired},
                                        {"obtained", ConsentStatus::Obtained}};
const Word<AdChoice> kChoices[] = {{"finish", AdChoice::Finish}, {"close", AdChoice::Close}, {"click", AdChoice::Click}};
const Word<AdState> kStates[] = {
    {"none", AdState::None}, {"loading", AdState::Loading}, {"loaded", AdState::Loaded}, {"showing", AdState::Showing}};

template <class T, size_t N>
bool lookup(const Word<T> (&table)[N], const std::string& word, T& out) {
    for (const auto& e : table)
        if (word == e.word) {
            out = e.value;
            return true;
        }
    return false;
}


bool network_has(bool mediation, AdFormat f) {
    return !mediation || f == AdFormat::Banner || f == AdFormat::Interstitial || f == AdFormat::Rewarded;
}

// FORMAT fill|nofill|error [latency S]: an error message, or "".
std::string check_fill(bool mediation, const Words& w) {
    const std::string form = std::string("expected \"ads ") + (mediation ? "mediation" : "direct") +
                             " banner|mrec|interstitial|rewarded|appopen fill|nofill|error [latency S]\"";
    AdFormat f = AdFormat::Banner;
    AdFill fill = AdFill::Fill;
    double s = 0;
    if ((w.size() != 2 && w.size() != 4) || !lookup(kFormats, w[0], f) || !lookup(kFills, w[1], fill)) return form;
    if (w.size() == 4 && (w[2] != "latency" || !read_number(w[3], s) || s < 0))
        return "expected \"latency S\" with S a number of seconds, 0 or more, found \"" + w[2] + " " + w[3] + "\"";
    if (!network_has(mediation, f)) return "the mediation network has no " + w[0] + " ads (it has banner, interstitial and rewarded)";
    return "";
}

Scenario::StepKind fill_step(bool mediation) {
    return {[mediation](const Words& w) { return check_fill(mediation, w); },
            [mediation](Scenario&, const Words& w) {
                AdFormat f = AdFormat::Banner;
                AdFill fill = AdFill::Fill;
                lookup(kFormats, w[0], f);
                lookup(kFills, w[1], fill);
                AdFormatConfig& cfg = mediation ? *MediationAds::config().format(f) : DirectAds::config().format(f);
                cfg.fill = fill;
                double s = 0;
                if (w.size() == 4 && read_number(w[3], s)) cfg.latency = s;
                return std::string();
            }};
}

const bool registered = [] {
    Scenario::add_step("ads direct", fill_step(false));
    Scenario::add_step("ads mediation", fill_step(true));
    Scenario::add_step("ads consent", {[](const Words& w) {
                                           ConsentStatus s = ConsentStatus::Unknown;
                                           if (w.size() == 1 && lookup(kConsent, w[0], s)) return std::string();
                                           return std::string("expected \"ads consent unknown|required|notrequired|obtained\"");
                                       },
                                       [](Scenario&, const Words& w) {
                                           ConsentStatus s = ConsentStatus::Unknown;
                                           lookup(kConsent, w[0], s);
                                           ConsentController::set_situation(s);
                                           return std::string();
                                       }});
    Scenario::add_step("ads showtime", {[](const Words& w) {
                                            double s = 0;
                                            if (w.size() == 1 && read_number(w[0], s) && s >= 0) return std::string();
                                            return std::string("expected \"ads showtime S\" with S seconds, 0 or more");
                                        },
                                        [](Scenario&, const Words& w) {
                                            double s = 0;
                                            read_number(w[0], s);
                                            DirectAds::config().show_time = s;
                                            MediationAds::config().show_time = s;
                                            return std::string();
                                        }});
    Scenario::add_step("ad", {[](const Words& w) {
                                  AdChoice c = AdChoice::Finish;
                                  if (w.size() == 1 && lookup(kChoices, w[0], c)) return std::string();
                                  return std::string("expected \"ad finish|close|click\"");
                              },
                              [](Scenario&, const Words& w) {
                                  AdChoice c = AdChoice::Finish;
                                  lookup(kChoices, w[0], c);
                                  if (AdScreen::choose(c)) return std::string();
                                  return "cannot " + w[0] + " the ad: no full-screen ad is showing";
                              }});
    Scenario::add_step("clock", {[](const Words& w) {
                                     double h = 0;
                                     if (w.size() == 1 && w[0].size() > 1 && w[0][0] == '+' && read_number(w[0].substr(1), h) &&
                                         h > 0)
                                         return std::string();
                                     return std::string("expected \"clock +HOURS\" with HOURS more than 0 (the clock only moves on)");
                                 },
                                 [](Scenario&, const Words& w) {
                                     double h = 0;
                                     read_number(w[0].substr(1), h);
                                     AdClock::advance_hours(h);
                                     return std::string();
                                 }});
    Scenario::add_step("expect ad",
                       {[](const Words& w) {
                            AdFormat f = AdFormat::Banner;
                            AdState s = AdState::None;
                            if (w.size() != 3 || (w[0] != "direct" && w[0] != "mediation") || !lookup(kFormats, w[1], f) ||
                                !lookup(kStates, w[2], s))
                                return std::string(
                                    "expected \"expect ad direct|mediation banner|mrec|interstitial|rewarded|appopen "
                                    "none|loading|loaded|showing\"");
                            if (!network_has(w[0] == "mediation", f))
                                return "the mediation network has no " + w[1] + " ads (it has banner, interstitial and rewarded)";
                            return std::string();
                        },
                        [](Scenario&, const Words& w) {
                            AdFormat f = AdFormat::Banner;
                            AdState want = AdState::None;
                            lookup(kFormats, w[1], f);
                            lookup(kStates, w[2], want);
                            AdState got = w[0] == "mediation" ? MediationAds::state(f) : DirectAds::state(f);
                            if (got == want) return std::string();
                            return "expected the " + w[0] + " network's " + w[1] + " " + w[2] + ", found " + ad_state_name(got);
                        }});
    return true;
}();

}  // namespace
}  // namespace fd
