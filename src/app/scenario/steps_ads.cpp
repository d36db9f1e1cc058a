// Scenario steps for the sandbox ad networks: fill and latency, consent, the player's
// choice in a full-screen ad, the wall clock, and what each network has for a format.
#include <string>

#include "app/scenario/steps.h"
#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_direct.h"
#include "engine/sdk/ads_mediation.h"
#include "engine/sdk/ads_sandbox.h"
#include "engine/services/services.h"

namespace fd {
namespace {

using namespace steps;

// The check and run halves look words up in the same tables, so a word accepted at parse time has
// a value at run time. The expected forms in the messages are written out by hand and must be
// changed along with the tables.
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

// The direct network takes all five formats, mediation three. run_fill dereferences what the
// mediation config returns for a format, so the check must turn the other two away at parse time.
bool network_has(bool mediation, AdFormat f) {
    return !mediation || f == AdFormat::Banner || f == AdFormat::Interstitial || f == AdFormat::Rewarded;
}

// "FORMAT fill|nofill|error [latency S]" for either network.
std::string check_fill(bool mediation, const Words& w) {
    // Built up front because a wrong word count, format or fill all answer with the same form.
    const std::string form = std::string("expected \"ads ") + (mediation ? "mediation" : "direct") +
                             " banner|mrec|interstitial|rewarded|appopen fill|nofill|error [latency S]\"";
    AdFormat f = AdFormat::Banner;
    AdFill fill = AdFill::Fill;
    double s = 0;
    // Two words or four: "latency" without its number makes three and is refused. The count is
    // tested first, so w[0] and w[1] exist when they are looked up.
    if ((w.size() != 2 && w.size() != 4) || !lookup(kFormats, w[0], f) || !lookup(kFills, w[1], fill)) return form;
    if (w.size() == 4 && (w[2] != "latency" || !read_number(w[3], s) || s < 0))
        return "expected \"latency S\" with S a number of seconds, 0 or more, found \"" + w[2] + " " + w[3] + "\"";
    // Comes last because it needs the format that the lookup above has filled in.
    if (!network_has(mediation, f)) return "the mediation network has no " + w[0] + " ads (it has banner, interstitial and rewarded)";
    return "";
}
// The lookups cannot fail here, since check_fill has accepted the same words; their results are
// therefore not tested.
std::string run_fill(bool mediation, const Words& w) {
    AdFormat f = AdFormat::Banner;
    AdFill fill = AdFill::Fill;
    lookup(kFormats, w[0], f);
    lookup(kFills, w[1], fill);
    // A reference into the network's own configuration, so the assignments below change it
    // directly and not a copy.
    AdFormatConfig& cfg = mediation ? *MediationAds::config().format(f) : DirectAds::config().format(f);
    cfg.fill = fill;
    double s = 0;
    // Without a latency the earlier one stays: "banner fill latency 3" followed by "banner nofill"
    // changes the fill and keeps 3 seconds.
    if (w.size() == 4 && read_number(w[3], s)) cfg.latency = s;
    return "";
}
// A step handler receives only its words, so these four wrappers supply which network is meant.
std::string check_direct(const Words& w) { return check_fill(false, w); }
std::string run_direct(Scenario&, const Words& w) { return run_fill(false, w); }
std::string check_mediation(const Words& w) { return check_fill(true, w); }
std::string run_mediation(Scenario&, const Words& w) { return run_fill(true, w); }

std::string check_consent(const Words& w) {
    ConsentStatus s;
    // The value looked up is thrown away; only whether the word is known matters here, and
    // run_consent looks it up again.
    if (w.size() == 1 && lookup(kConsent, w[0], s)) return "";
    return "expected \"ads consent unknown|required|notrequired|obtained\"";
}
std::string run_consent(Scenario&, const Words& w) {
    ConsentStatus s = ConsentStatus::Unknown;
    lookup(kConsent, w[0], s);
    ConsentController::set_situation(s);
    return "";
}

std::string check_showtime(const Words& w) {
    double s = 0;
    if (w.size() == 1 && read_number(w[0], s) && s >= 0) return "";
    return "expected \"ads showtime S\" with S seconds, 0 or more";
}
std::string run_showtime(Scenario&, const Words& w) {
    double s = 0;
    read_number(w[0], s);
    // One step sets both networks, so a script cannot give them different show times.
    DirectAds::config().show_time = s;
    MediationAds::config().show_time = s;
    return "";
}

// The upper limit is one day: 24 x 3600 = 86400 seconds, itself allowed.
std::string check_cap(const Words& w) {
    double s = 0;
    if (w.size() == 1 && read_number(w[0], s) && s >= 0 && s <= 86400) return "";
    return "expected \"ads cap S\" with S seconds from 0 to 86400";
}
std::string run_cap(Scenario&, const Words& w) {
    double s = 0;
    read_number(w[0], s);
    // Scenario::run starts each script with an interval of 0, so the cap applies only from this
    // step on. "ads cap 0" goes back to that starting value.
    Settings::global().set_fullscreen_ad_interval(s);
    return "";
}

std::string check_ad(const Words& w) {
    AdChoice c;
    if (w.size() == 1 && lookup(kChoices, w[0], c)) return "";
    return "expected \"ad finish|close|click\"";
}
std::string run_ad(Scenario&, const Words& w) {
    AdChoice c = AdChoice::Finish;
    lookup(kChoices, w[0], c);
    // Whether an ad is on screen is known only at run time, so this can fail although the check
    // passed. The failure is counted and the script goes on.
    if (AdScreen::choose(c)) return "";
    return "cannot " + w[0] + " the ad: no full-screen ad is showing";
}

// The plus sign is required and marks the number as a step forward, not a time of day: "+1.5"
// moves the clock an hour and a half, while "1.5" and "+0" are refused. The length test ensures
// something follows the sign.
std::string check_clock(const Words& w) {
    double h = 0;
    if (w.size() == 1 && w[0].size() > 1 && w[0][0] == '+' && read_number(w[0].substr(1), h) && h > 0) return "";
    return "expected \"clock +HOURS\" with HOURS more than 0 (the clock only moves on)";
}
std::string run_clock(Scenario&, const Words& w) {
    double h = 0;
    read_number(w[0].substr(1), h);
    AdClock::advance_hours(h);
    return "";
}

// "expect ad" is the step's name, so the first word here is the network, then the format and the
// state.
std::string check_expect_ad(const Words& w) {
    AdFormat f = AdFormat::Banner;
    AdState s;
    if (w.size() != 3 || (w[0] != "direct" && w[0] != "mediation") || !lookup(kFormats, w[1], f) ||
        !lookup(kStates, w[2], s))
        return "expected \"expect ad direct|mediation banner|mrec|interstitial|rewarded|appopen "
               "none|loading|loaded|showing\"";
    // Without this, a script could wait on a state of a format that mediation does not offer.
    if (!network_has(w[0] == "mediation", f))
        return "the mediation network has no " + w[1] + " ads (it has banner, interstitial and rewarded)";
    return "";
}
std::string run_expect_ad(Scenario&, const Words& w) {
    AdFormat f = AdFormat::Banner;
    AdState want = AdState::None;
    lookup(kFormats, w[1], f);
    lookup(kStates, w[2], want);
    // Looks at the state as it is now and runs no frames. A script that expects "loaded" after a
    // request must first let time pass with a frames or seconds step.
    const AdState got = w[0] == "mediation" ? MediationAds::state(f) : DirectAds::state(f);
    if (got == want) return "";
    return "expected the " + w[0] + " network's " + w[1] + " " + w[2] + ", found " + ad_state_name(got);
}

// Names may have one or two words, as step_named tries no longer ones.
const Entry kSteps[] = {
    {"ads direct", {check_direct, run_direct}},
    {"ads mediation", {check_mediation, run_mediation}},
    {"ads consent", {check_consent, run_consent}},
    {"ads showtime", {check_showtime, run_showtime}},
    {"ads cap", {check_cap, run_cap}},
    {"ad", {check_ad, run_ad}},
    {"clock", {check_clock, run_clock}},
    {"expect ad", {check_expect_ad, run_expect_ad}},
};
// Initialising this constant is what registers the steps. It must stay below the table, because
// initialisers within a file run from top to bottom.
const bool registered = add_steps(kSteps);

}  // namespace
}  // namespace fd
