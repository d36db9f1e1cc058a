// The mediation network's callbacks: subscribed while the manager is enabled, one log
// line each, and the few that carry the manager's behaviour (reward, reload, banner
// fallback, impression report, the "ShowingAD" flag).
#include <cmath>
#include <limits>

#include "ads/ads_facade.h"
#include "ads/mediation_ad_manager.h"
#include "ads/rewarded_relay.h"
#include "ads/ads_common.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"

using namespace fd;

namespace {

// A record the network passes as absent prints as empty text.
template <class R>
std::string text(const R* r) {
    return r ? r->to_string() : std::string();
}
// Returned as text so that an absent error prints as nothing instead of as a code that could be
// taken for a real one.
std::string code(const MediationError* e) { return e ? std::to_string(e->code) : std::string(); }
std::string description(const MediationError* e) { return e ? e->description : std::string(); }
std::string truth(bool b) { return b ? "True" : "False"; }

// "I got " + the handler's name + a suffix, after the tag.
void got(std::string_view handler, const std::string& suffix = "") {
    Log::info(ads::tagged("I got " + std::string(handler) + suffix));
}
// The offerwall lines carry no tag.
void got_untagged(std::string_view handler, const std::string& suffix = "") {
    Log::info("I got " + std::string(handler) + suffix);
}

// The leading space belongs to the suffix, because got() joins the handler's name and the suffix
// with nothing in between.
std::string info_suffix(const MediationAdInfo* info) { return " With AdInfo " + text(info); }
std::string instance_suffix(const std::string& id) { return " for instance: " + id; }
// First-generation errors come in two spellings.
std::string error_suffix(const MediationError* e) { return ", code: " + code(e) + ", description : " + description(e); }
// Differs from error_suffix() only around the first colon. For code 7 and description "busy" this
// gives ", code :  7, description : busy", the other ", code: 7, description : busy". Anything
// that searches the logs has to allow for both.
std::string error_suffix_wide(const MediationError* e) { return ", code :  " + code(e) + ", description : " + description(e); }

// Looks the key up without inserting it, so a credit report that lacks the key prints an empty
// value.
std::string credit(const OfferwallCredits& credits, const char* key) {
    auto it = credits.find(key);
    return it == credits.end() ? std::string() : it->second;
}

// Names our sandbox mediation network in the impression report.
constexpr const char* kAdPlatform = "SandboxMediation";

void report_impression(const ImpressionData& d) {
    AnalyticsSdk::log_event("ad_impression", {{"ad_platform", kAdPlatform},
                                              {"ad_source", d.ad_network},
                                              {"ad_unit_name", d.ad_unit},
                                              {"ad_format", d.instance_name},
                                              {"currency", "USD"},
                                              {"value", impression_value(d.revenue)}});
}

}  // namespace

int64_t impression_value(double revenue) {
    // Narrowing comes before rounding and can change the result: 2.5000000001 becomes exactly 2.5
    // in single precision and then rounds to 2, whereas rounding the double would give 3.
    float value = static_cast<float>(revenue);
    // Has to come before the clamp: fmax ignores a NaN operand, so a NaN would otherwise leave it
    // as -kLimit and be reported as a huge negative value. Infinities also give 0 instead of the
    // limit.
    if (!std::isfinite(value)) return 0;
    // Far beyond any impression's revenue; keeps the conversion defined.
    constexpr float kLimit = 9.0e15f;
    // int64_t reaches about 9.2e18, so anything within the limit converts without overflow.
    value = std::fmin(std::fmax(value, -kLimit), kLimit);
    float nearest = std::round(value);                                 // halves away from zero
    // Only exact halves are corrected. For 2.5, round() gave 3; half of it is 1.25, which rounds
    // to 1 and doubles to 2. For 3.5, half is 1.75, which rounds to 2 and doubles to 4. For -2.5
    // the result is -2. Half of such a value always ends in .25 or .75, so the inner rounding
    // never meets a tie of its own.
    if (std::fabs(value - std::trunc(value)) == 0.5f) nearest = 2.0f * std::round(value / 2.0f);  // halves to even
    return static_cast<int64_t>(nearest);
}

// ---- subscriptions -------------------------------------------------------------------------

template <class Visit>
void MediationAdManager::subscriptions(Visit&& visit) {
    // Two sets of callbacks from the same network: this one is the first generation, and the next
    // one passes ad information along. Both are subscribed at the same time.
    MediationEvents& e = MediationAds::events();
    MediationInfoEvents& i = MediationAds::info_events();
    // The list serves subscribing and unsubscribing alike, and on_disable() matches tokens to
    // signals by position. A new pair can go anywhere, since both walks see it, but no visit may
    // depend on a condition that could change between the two walks.
    visit(e.sdk_initialization_completed, &MediationAdManager::sdk_initialization_completed_event);

    visit(e.rewarded_video.opened, &MediationAdManager::rewarded_video_ad_opened_event);
    visit(e.rewarded_video.closed, &MediationAdManager::rewarded_video_ad_closed_event);
    visit(e.rewarded_video.availability_changed, &MediationAdManager::rewarded_video_availability_changed_event);
    visit(e.rewarded_video.started, &MediationAdManager::rewarded_video_ad_started_event);
    visit(e.rewarded_video.ended, &MediationAdManager::rewarded_video_ad_ended_event);
    // The pair through which a reward reaches the game. Its second-generation counterpart further
    // down only logs.
    visit(e.rewarded_video.rewarded, &MediationAdManager::rewarded_video_ad_rewarded_event);
    visit(e.rewarded_video.show_failed, &MediationAdManager::rewarded_video_ad_show_failed_event);
    visit(e.rewarded_video.clicked, &MediationAdManager::rewarded_video_ad_clicked_event);

    // Per-instance callbacks. Their handlers take the instance's id as the first argument, which
    // the generic visitor in on_enable() passes through like any other.
    visit(e.rewarded_video_instance.opened, &MediationAdManager::rewarded_video_ad_opened_demand_only_event);
    visit(e.rewarded_video_instance.closed, &MediationAdManager::rewarded_video_ad_closed_demand_only_event);
    visit(e.rewarded_video_instance.loaded, &MediationAdManager::rewarded_video_ad_loaded_demand_only_event);
    visit(e.rewarded_video_instance.rewarded, &MediationAdManager::rewarded_video_ad_rewarded_demand_only_event);
    visit(e.rewarded_video_instance.show_failed, &MediationAdManager::rewarded_video_ad_show_failed_demand_only_event);
    visit(e.rewarded_video_instance.clicked, &MediationAdManager::rewarded_video_ad_clicked_demand_only_event);
    visit(e.rewarded_video_instance.load_failed, &MediationAdManager::rewarded_video_ad_load_failed_demand_only_event);

    visit(e.offerwall.closed, &MediationAdManager::offerwall_closed_event);
    visit(e.offerwall.opened, &MediationAdManager::offerwall_opened_event);
    visit(e.offerwall.show_failed, &MediationAdManager::offerwall_show_failed_event);
    visit(e.offerwall.credited, &MediationAdManager::offerwall_ad_credited_event);
    visit(e.offerwall.get_credits_failed, &MediationAdManager::get_offerwall_credits_failed_event);
    visit(e.offerwall.available, &MediationAdManager::offerwall_available_event);

    visit(e.interstitial.ready, &MediationAdManager::interstitial_ad_ready_event);
    visit(e.interstitial.load_failed, &MediationAdManager::interstitial_ad_load_failed_event);
    visit(e.interstitial.show_succeeded, &MediationAdManager::interstitial_ad_show_succeeded_event);
    visit(e.interstitial.show_failed, &MediationAdManager::interstitial_ad_show_failed_event);
    visit(e.interstitial.clicked, &MediationAdManager::interstitial_ad_clicked_event);
    visit(e.interstitial.opened, &MediationAdManager::interstitial_ad_opened_event);
    // The reload after an interstitial hangs on this pair, not on the per-instance or
    // second-generation closed events.
    visit(e.interstitial.closed, &MediationAdManager::interstitial_ad_closed_event);

    visit(e.interstitial_instance.ready, &MediationAdManager::interstitial_ad_ready_demand_only_event);
    visit(e.interstitial_instance.load_failed, &MediationAdManager::interstitial_ad_load_failed_demand_only_event);
    visit(e.interstitial_instance.show_failed, &MediationAdManager::interstitial_ad_show_failed_demand_only_event);
    visit(e.interstitial_instance.clicked, &MediationAdManager::interstitial_ad_clicked_demand_only_event);
    visit(e.interstitial_instance.opened, &MediationAdManager::interstitial_ad_opened_demand_only_event);
    visit(e.interstitial_instance.closed, &MediationAdManager::interstitial_ad_closed_demand_only_event);

    // Loaded and load_failed are the two callbacks that keep banner_is_loaded up to date.
    visit(e.banner.loaded, &MediationAdManager::banner_ad_loaded_event);
    visit(e.banner.load_failed, &MediationAdManager::banner_ad_load_failed_event);
    visit(e.banner.clicked, &MediationAdManager::banner_ad_clicked_event);
    visit(e.banner.screen_presented, &MediationAdManager::banner_ad_screen_presented_event);
    visit(e.banner.screen_dismissed, &MediationAdManager::banner_ad_screen_dismissed_event);
    visit(e.banner.left_application, &MediationAdManager::banner_ad_left_application_event);

    // Both impression callbacks are subscribed, but only the first handler reports to analytics.
    visit(e.impression.succeeded, &MediationAdManager::impression_success_event);
    visit(e.impression.data_ready, &MediationAdManager::impression_data_ready_event);

    visit(i.rewarded_video.opened, &MediationAdManager::rewarded_video_on_ad_opened_event);
    visit(i.rewarded_video.closed, &MediationAdManager::rewarded_video_on_ad_closed_event);
    visit(i.rewarded_video.available, &MediationAdManager::rewarded_video_on_ad_available);
    // Comes without ad information, so its handler is the only one in this group that takes no
    // argument.
    visit(i.rewarded_video.unavailable, &MediationAdManager::rewarded_video_on_ad_unavailable);
    visit(i.rewarded_video.show_failed, &MediationAdManager::rewarded_video_on_ad_show_failed_event);
    visit(i.rewarded_video.rewarded, &MediationAdManager::rewarded_video_on_ad_rewarded_event);
    visit(i.rewarded_video.clicked, &MediationAdManager::rewarded_video_on_ad_clicked_event);

    visit(i.interstitial.ready, &MediationAdManager::interstitial_on_ad_ready_event);
    visit(i.interstitial.load_failed, &MediationAdManager::interstitial_on_ad_load_failed);
    visit(i.interstitial.opened, &MediationAdManager::interstitial_on_ad_opened_event);
    visit(i.interstitial.clicked, &MediationAdManager::interstitial_on_ad_clicked_event);
    visit(i.interstitial.show_succeeded, &MediationAdManager::interstitial_on_ad_show_succeeded_event);
    visit(i.interstitial.show_failed, &MediationAdManager::interstitial_on_ad_show_failed_event);
    visit(i.interstitial.closed, &MediationAdManager::interstitial_on_ad_closed_event);

    visit(i.banner.loaded, &MediationAdManager::banner_on_ad_loaded_event);
    visit(i.banner.load_failed, &MediationAdManager::banner_on_ad_load_failed_event);
    visit(i.banner.clicked, &MediationAdManager::banner_on_ad_clicked_event);
    visit(i.banner.screen_presented, &MediationAdManager::banner_on_ad_screen_presented_event);
    visit(i.banner.screen_dismissed, &MediationAdManager::banner_on_ad_screen_dismissed_event);
    visit(i.banner.left_application, &MediationAdManager::banner_on_ad_left_application_event);
}

void MediationAdManager::on_enable() {
    // Why: subscribing at every enable without ever unsubscribing would run each handler
    // once per enable, so one rewarded callback could grant the reward twice.
    if (!tokens_.empty()) return;
    // The signals belong to the network and not to this component, so the handlers hold a Ref that
    // can be found empty instead of a plain `this`.
    Ref<MediationAdManager> self(this);
    // Signals and handlers differ in their argument types, hence the generic parameters: the
    // visitor is instantiated for each combination.
    subscriptions([&](auto& signal, auto handler) {
        // Tokens are stored in visiting order, which is the order on_disable() relies on. The
        // variadic arguments let one lambda serve handlers with no, one or two parameters.
        tokens_.push_back(signal.add([self, handler](auto... args) {
            // A callback that arrives after the manager is gone finds no target and is dropped.
            if (MediationAdManager* m = self.get()) (m->*handler)(args...);
        }));
    });
}

// Walks the same list as on_enable() and gives back the tokens one by one. The handler argument is
// not needed, because a token is enough to remove a subscription.
void MediationAdManager::on_disable() {
    if (tokens_.empty()) return;
    // Position in tokens_; it advances once per visited pair, in step with the push_back calls of
    // on_enable().
    size_t k = 0;
    subscriptions([&](auto& signal, auto) {
        // The bounds test keeps the walk from reading past the end if fewer tokens than pairs were
        // stored.
        if (k < tokens_.size()) signal.remove(tokens_[k]);
        ++k;
    });
    // Emptying the vector is what lets the next on_enable() subscribe again; with tokens left in
    // place it would return early and the manager would stay deaf.
    tokens_.clear();
}

// ---- handlers: start-up and rewarded video -------------------------------------------------

void MediationAdManager::sdk_initialization_completed_event() { got("SdkInitializationCompletedEvent"); }

void MediationAdManager::rewarded_video_ad_opened_event() { got("RewardedVideoAdOpenedEvent"); }
void MediationAdManager::rewarded_video_ad_closed_event() { got("RewardedVideoAdClosedEvent"); }
// A change of availability is only logged. Callers that need the current state ask
// has_mediation_rewarded().
void MediationAdManager::rewarded_video_availability_changed_event(bool available) {
    got("RewardedVideoAvailabilityChangedEvent", ", value = " + truth(available));
}
void MediationAdManager::rewarded_video_ad_started_event() { got("RewardedVideoAdStartedEvent"); }
void MediationAdManager::rewarded_video_ad_ended_event() { got("RewardedVideoAdEndedEvent"); }

// A missing placement does not hold back the reward: the message to the requester goes out first,
// and the placement is read only for the log. If the requester no longer exists, nothing is sent
// and the line is still written.
void MediationAdManager::rewarded_video_ad_rewarded_event(const MediationPlacement* placement) {
    // Why: the reward is for watching the video to the end, as on the direct network; a
    // click is no proof that the player watched it.
    if (GameObject* requester = RewardedRelay::call_back_object().get()) world().send_message(*requester, "VideoWatches");
    // With an amount of 5 and the name "coins" the line ends in ", amount = 5 name = coins". With
    // no placement both values are blank, which keeps a missing record distinct from an amount of
    // 0.
    got("RewardedVideoAdRewardedEvent", ", amount = " + (placement ? std::to_string(placement->reward_amount) : std::string()) +
                                            " name = " + (placement ? placement->reward_name : std::string()));
}

// The failure is logged and goes no further; the requester gets no message from here.
void MediationAdManager::rewarded_video_ad_show_failed_event(const MediationError* error) {
    got("RewardedVideoAdShowFailedEvent", error_suffix_wide(error));
}

// A click is logged with the reward's name but grants nothing.
void MediationAdManager::rewarded_video_ad_clicked_event(const MediationPlacement* placement) {
    got("RewardedVideoAdClickedEvent", ", name = " + (placement ? placement->reward_name : std::string()));
}

void MediationAdManager::rewarded_video_ad_opened_demand_only_event(const std::string& id) {
    got("RewardedVideoAdOpenedDemandOnlyEvent", instance_suffix(id));
}
void MediationAdManager::rewarded_video_ad_closed_demand_only_event(const std::string& id) {
    got("RewardedVideoAdClosedDemandOnlyEvent", instance_suffix(id));
}
void MediationAdManager::rewarded_video_ad_loaded_demand_only_event(const std::string& id) {
    got("RewardedVideoAdLoadedDemandOnlyEvent", instance_suffix(id));
}
// Only logs. The message to the requester is sent by rewarded_video_ad_rewarded_event alone.
void MediationAdManager::rewarded_video_ad_rewarded_demand_only_event(const std::string& id) {
    got("RewardedVideoAdRewardedDemandOnlyEvent", instance_suffix(id));
}
// For instance "3" with code 7 and description "busy" the suffix is " for instance: 3, code :  7,
// description : busy". With no error, the labels remain and their values are blank.
void MediationAdManager::rewarded_video_ad_show_failed_demand_only_event(const std::string& id, const MediationError* error) {
    got("RewardedVideoAdShowFailedDemandOnlyEvent", instance_suffix(id) + error_suffix_wide(error));
}
void MediationAdManager::rewarded_video_ad_clicked_demand_only_event(const std::string& id) {
    got("RewardedVideoAdClickedDemandOnlyEvent", instance_suffix(id));
}
void MediationAdManager::rewarded_video_ad_load_failed_demand_only_event(const std::string& id, const MediationError* error) {
    got("RewardedVideoAdLoadFailedDemandOnlyEvent", instance_suffix(id) + error_suffix_wide(error));
}

// ---- offerwall (untagged lines) ----------------------------------------------------------------

void MediationAdManager::offerwall_closed_event() { got_untagged("OfferwallClosedEvent"); }
void MediationAdManager::offerwall_opened_event() { got_untagged("OfferwallOpenedEvent"); }
void MediationAdManager::offerwall_show_failed_event(const MediationError* error) {
    got_untagged("OfferwallShowFailedEvent", error_suffix_wide(error));
}
// The two amounts are looked up separately. A report holding "credits" = "10" and no total gives
// ", current credits = 10 totalCredits = ".
void MediationAdManager::offerwall_ad_credited_event(const OfferwallCredits& credits) {
    got_untagged("OfferwallAdCreditedEvent", ", current credits = " + credit(credits, "credits") +
                                                 " totalCredits = " + credit(credits, "totalCredits"));
}
void MediationAdManager::get_offerwall_credits_failed_event(const MediationError* error) {
    got_untagged("GetOfferwallCreditsFailedEvent", error_suffix_wide(error));
}
void MediationAdManager::offerwall_available_event(bool available) {
    got_untagged("OfferwallAvailableEvent", ", value = " + truth(available));
}

// ---- interstitial --------------------------------------------------------------------------------

void MediationAdManager::interstitial_ad_ready_event() { got("InterstitialAdReadyEvent"); }
// No new load is started here. A retry at this point would follow every failure with another
// request, for as long as the network has nothing to offer. The next load comes with a later show
// request or an explicit load_interstitial().
void MediationAdManager::interstitial_ad_load_failed_event(const MediationError* error) {
    got("InterstitialAdLoadFailedEvent", error_suffix(error));
}
void MediationAdManager::interstitial_ad_show_succeeded_event() { got("InterstitialAdShowSucceededEvent"); }
void MediationAdManager::interstitial_ad_show_failed_event(const MediationError* error) {
    got("InterstitialAdShowFailedEvent", error_suffix_wide(error));
}
void MediationAdManager::interstitial_ad_clicked_event() { got("InterstitialAdClickedEvent"); }
void MediationAdManager::interstitial_ad_opened_event() { got("InterstitialAdOpenedEvent"); }
// Reloads after an ad was closed, so that the next show request has a chance to find one ready.
void MediationAdManager::interstitial_ad_closed_event() {
    got("InterstitialAdClosedEvent");
    // Calls the network directly, without may_ask(): the manager's own interstitials were shown
    // past the privacy gate already.
    MediationAds::load_interstitial();
}

void MediationAdManager::interstitial_ad_ready_demand_only_event(const std::string& id) {
    got("InterstitialAdReadyDemandOnlyEvent", instance_suffix(id));
}
void MediationAdManager::interstitial_ad_load_failed_demand_only_event(const std::string& id, const MediationError* error) {
    // Spelled out in place because neither shared error suffix has this wording: the label is
    // "error code" and no space follows the comma before "error description".
    got("InterstitialAdLoadFailedDemandOnlyEvent",
        instance_suffix(id) + ", error code: " + code(error) + ",error description : " + description(error));
}
void MediationAdManager::interstitial_ad_show_failed_demand_only_event(const std::string& id, const MediationError* error) {
    // Differs from the load failure above by one more space after "error code:".
    got("InterstitialAdShowFailedDemandOnlyEvent",
        instance_suffix(id) + ", error code :  " + code(error) + ",error description : " + description(error));
}
void MediationAdManager::interstitial_ad_clicked_demand_only_event(const std::string& id) {
    got("InterstitialAdClickedDemandOnlyEvent", instance_suffix(id));
}
void MediationAdManager::interstitial_ad_opened_demand_only_event(const std::string& id) {
    got("InterstitialAdOpenedDemandOnlyEvent", instance_suffix(id));
}
// Unlike interstitial_ad_closed_event, this does not request another ad.
void MediationAdManager::interstitial_ad_closed_demand_only_event(const std::string& id) {
    got("InterstitialAdClosedDemandOnlyEvent", instance_suffix(id));
}

// ---- banner --------------------------------------------------------------------------------------

void MediationAdManager::banner_ad_loaded_event() {
    got("BannerAdLoadedEvent");
    // Set only by this first-generation handler; the second-generation one logs the load and
    // leaves the flag alone.
    banner_is_loaded() = true;
}

void MediationAdManager::banner_ad_load_failed_event(const MediationError* error) {
    got("BannerAdLoadFailedEvent", error_suffix(error));
    // Cleared before the facade is asked for, so the flag is already right whatever comes of the
    // lines below.
    banner_is_loaded() = false;
    // The house-promotion banner stands in until a direct banner loads.
    ads::require(AdsFacade::instance(), "AdsManager_Quillfen").banner_ads_cp->set_active(true);
}

void MediationAdManager::banner_ad_clicked_event() { got("BannerAdClickedEvent"); }
void MediationAdManager::banner_ad_screen_presented_event() { got("BannerAdScreenPresentedEvent"); }
void MediationAdManager::banner_ad_screen_dismissed_event() { got("BannerAdScreenDismissedEvent"); }
void MediationAdManager::banner_ad_left_application_event() { got("BannerAdLeftApplicationEvent"); }

// ---- impressions ---------------------------------------------------------------------------------

void MediationAdManager::impression_success_event(const ImpressionData* impression_data) {
    // The text begins with a space of its own, on top of whatever ads::tagged puts before it. An
    // absent record prints as empty text after the equals sign.
    Log::info(ads::tagged(" ImpressionSuccessEvent impressionData = " + text(impression_data)));
    // Without a record there is nothing to report, so analytics gets no event, not even one with
    // blank fields.
    if (impression_data) report_impression(*impression_data);
    // Raised with or without a record. The direct manager's open_ad() finds it at the next return
    // to the game, skips that app-open ad and resets it.
    PlayerPrefs::SetInt(keys::showing_ad, 1);
}

// Writes the record twice, first in its own text form and then as the raw data string it came
// with. It sends nothing to analytics: a report from here as well would count an impression twice
// when both callbacks arrive for it.
void MediationAdManager::impression_data_ready_event(const ImpressionData* impression_data) {
    // Made into a std::string so that the lines below can be put together with +. These lines
    // carry this tag in place of the one from ads::tagged.
    const std::string tag(ads::kImpressionTag);
    Log::info(tag + " I got ImpressionDataReadyEvent ToString(): " + text(impression_data));
    Log::info(tag + " I got ImpressionDataReadyEvent allData: " + (impression_data ? impression_data->all_data : std::string()));
    // Raised here too, so the flag does not depend on which of the two impression callbacks
    // arrives, or in what order.
    PlayerPrefs::SetInt(keys::showing_ad, 1);
}

// ---- second generation: rewarded video -----------------------------------------------------------

void MediationAdManager::rewarded_video_on_ad_opened_event(const MediationAdInfo* info) { got("ReardedVideoOnAdOpenedEvent", info_suffix(info)); }
void MediationAdManager::rewarded_video_on_ad_closed_event(const MediationAdInfo* info) { got("ReardedVideoOnAdClosedEvent", info_suffix(info)); }
// Availability is logged and not stored, like in the first generation.
void MediationAdManager::rewarded_video_on_ad_available(const MediationAdInfo* info) { got("ReardedVideoOnAdAvailable", info_suffix(info)); }
void MediationAdManager::rewarded_video_on_ad_unavailable() { got("ReardedVideoOnAdUnavailable"); }
void MediationAdManager::rewarded_video_on_ad_show_failed_event(const MediationError* error, const MediationAdInfo* info) {
    got("RewardedVideoAdOpenedEvent", " With Error" + text(error) + "And AdInfo " + text(info));
}
// Sends no "VideoWatches": the first-generation handler is subscribed at the same time and does
// that, so a second message from here could grant one reward twice.
void MediationAdManager::rewarded_video_on_ad_rewarded_event(const MediationPlacement* placement, const MediationAdInfo* info) {
    got("ReardedVideoOnAdRewardedEvent", " With Placement" + text(placement) + "And AdInfo " + text(info));
}
void MediationAdManager::rewarded_video_on_ad_clicked_event(const MediationPlacement* placement, const MediationAdInfo* info) {
    got("ReardedVideoOnAdClickedEvent", " With Placement" + text(placement) + "And AdInfo " + text(info));
}

// ---- second generation: interstitial -------------------------------------------------------------

void MediationAdManager::interstitial_on_ad_ready_event(const MediationAdInfo* info) { got("InterstitialOnAdReadyEvent", info_suffix(info)); }
// Gets no ad information from the network, only the error. As in the first generation, a failed
// load is not retried from here.
void MediationAdManager::interstitial_on_ad_load_failed(const MediationError* error) {
    got("InterstitialOnAdLoadFailed", " With Error " + text(error));
}
// present_interstitial() may have put up the house promotion while no ad was ready. Once a real
// interstitial opens, the promotion is hidden so that it is not waiting underneath when the ad
// closes.
void MediationAdManager::interstitial_on_ad_opened_event(const MediationAdInfo* info) {
    got("InterstitialOnAdOpenedEvent", info_suffix(info));
    ads::require(AdsFacade::instance(), "AdsManager_Quillfen").hide_big_cp_ads();
}
void MediationAdManager::interstitial_on_ad_clicked_event(const MediationAdInfo* info) { got("InterstitialOnAdClickedEvent", info_suffix(info)); }
void MediationAdManager::interstitial_on_ad_show_succeeded_event(const MediationAdInfo* info) {
    got("InterstitialOnAdShowSucceededEvent", info_suffix(info));
}
// A failed show is logged only; neither the house promotion nor a new load is started from here.
void MediationAdManager::interstitial_on_ad_show_failed_event(const MediationError* error, const MediationAdInfo* info) {
    got("InterstitialOnAdShowFailedEvent", " With Error " + text(error) + " And AdInfo " + text(info));
}
// The reload is left to interstitial_ad_closed_event; asking here as well could request two ads
// for one closing.
void MediationAdManager::interstitial_on_ad_closed_event(const MediationAdInfo* info) { got("InterstitialOnAdClosedEvent", info_suffix(info)); }

// ---- second generation: banner -------------------------------------------------------------------

void MediationAdManager::banner_on_ad_loaded_event(const MediationAdInfo* info) { got("BannerOnAdLoadedEvent", info_suffix(info)); }
// Neither the banner flag nor the house-promotion banner is touched here, since
// banner_ad_load_failed_event takes care of both.
void MediationAdManager::banner_on_ad_load_failed_event(const MediationError* error) { got("BannerOnAdLoadFailedEvent", " With Error " + text(error)); }
void MediationAdManager::banner_on_ad_clicked_event(const MediationAdInfo* info) { got("BannerOnAdClickedEvent", info_suffix(info)); }
void MediationAdManager::banner_on_ad_screen_presented_event(const MediationAdInfo* info) {
    got("BannerOnAdScreenPresentedEvent", info_suffix(info));
}
void MediationAdManager::banner_on_ad_screen_dismissed_event(const MediationAdInfo* info) {
    got("BannerOnAdScreenDismissedEvent", info_suffix(info));
}
// Like the other second-generation banner callbacks this leaves a log line and changes no state,
// so it can arrive in any order relative to its first-generation counterpart.
void MediationAdManager::banner_on_ad_left_application_event(const MediationAdInfo* info) {
    got("BannerOnAdLeftApplicationEvent", info_suffix(info));
}
