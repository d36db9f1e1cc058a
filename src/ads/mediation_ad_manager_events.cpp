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

std::string info_suffix(const MediationAdInfo* info) { return " With AdInfo " + text(info); }
std::string instance_suffix(const std::string& id) { return " for instance: " + id; }
// First-generation errors come in two spellings.
std::string error_suffix(const MediationError* e) { return ", code: " + code(e) + ", description : " + description(e); }
std::string error_suffix_wide(const MediationError* e) { return ", code :  " + code(e) + ", description : " + description(e); }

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
    float value = static_cast<float>(revenue);
    if (!std::isfinite(value)) return 0;
    // Far beyond any impression's revenue; keeps the conversion defined.
    constexpr float kLimit = 9.0e15f;
    value = std::fmin(std::fmax(value, -kLimit), kLimit);
    float nearest = std::round(value);                                 // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5f) nearest = 2.0f * std::round(value / 2.0f);  // halves to even
    return static_cast<int64_t>(nearest);
}

// ---- subscriptions -------------------------------------------------------------------------

template <class Visit>
void ISAdsManager::subscriptions(Visit&& visit) {
    MediationEvents& e = MediationAds::events();
    MediationInfoEvents& i = MediationAds::info_events();
    visit(e.sdk_initialization_completed, &ISAdsManager::SdkInitializationCompletedEvent);

    visit(e.rewarded_video.opened, &ISAdsManager::RewardedVideoAdOpenedEvent);
    visit(e.rewarded_video.closed, &ISAdsManager::RewardedVideoAdClosedEvent);
    visit(e.rewarded_video.availability_changed, &ISAdsManager::RewardedVideoAvailabilityChangedEvent);
    visit(e.rewarded_video.started, &ISAdsManager::RewardedVideoAdStartedEvent);
    visit(e.rewarded_video.ended, &ISAdsManager::RewardedVideoAdEndedEvent);
    visit(e.rewarded_video.rewarded, &ISAdsManager::RewardedVideoAdRewardedEvent);
    visit(e.rewarded_video.show_failed, &ISAdsManager::RewardedVideoAdShowFailedEvent);
    visit(e.rewarded_video.clicked, &ISAdsManager::RewardedVideoAdClickedEvent);

    visit(e.rewarded_video_instance.opened, &ISAdsManager::RewardedVideoAdOpenedDemandOnlyEvent);
    visit(e.rewarded_video_instance.closed, &ISAdsManager::RewardedVideoAdClosedDemandOnlyEvent);
    visit(e.rewarded_video_instance.loaded, &ISAdsManager::RewardedVideoAdLoadedDemandOnlyEvent);
    visit(e.rewarded_video_instance.rewarded, &ISAdsManager::RewardedVideoAdRewardedDemandOnlyEvent);
    visit(e.rewarded_video_instance.show_failed, &ISAdsManager::RewardedVideoAdShowFailedDemandOnlyEvent);
    visit(e.rewarded_video_instance.clicked, &ISAdsManager::RewardedVideoAdClickedDemandOnlyEvent);
    visit(e.rewarded_video_instance.load_failed, &ISAdsManager::RewardedVideoAdLoadFailedDemandOnlyEvent);

    visit(e.offerwall.closed, &ISAdsManager::OfferwallClosedEvent);
    visit(e.offerwall.opened, &ISAdsManager::OfferwallOpenedEvent);
    visit(e.offerwall.show_failed, &ISAdsManager::OfferwallShowFailedEvent);
    visit(e.offerwall.credited, &ISAdsManager::OfferwallAdCreditedEvent);
    visit(e.offerwall.get_credits_failed, &ISAdsManager::GetOfferwallCreditsFailedEvent);
    visit(e.offerwall.available, &ISAdsManager::OfferwallAvailableEvent);

    visit(e.interstitial.ready, &ISAdsManager::InterstitialAdReadyEvent);
    visit(e.interstitial.load_failed, &ISAdsManager::InterstitialAdLoadFailedEvent);
    visit(e.interstitial.show_succeeded, &ISAdsManager::InterstitialAdShowSucceededEvent);
    visit(e.interstitial.show_failed, &ISAdsManager::InterstitialAdShowFailedEvent);
    visit(e.interstitial.clicked, &ISAdsManager::InterstitialAdClickedEvent);
    visit(e.interstitial.opened, &ISAdsManager::InterstitialAdOpenedEvent);
    visit(e.interstitial.closed, &ISAdsManager::InterstitialAdClosedEvent);

    visit(e.interstitial_instance.ready, &ISAdsManager::InterstitialAdReadyDemandOnlyEvent);
    visit(e.interstitial_instance.load_failed, &ISAdsManager::InterstitialAdLoadFailedDemandOnlyEvent);
    visit(e.interstitial_instance.show_failed, &ISAdsManager::InterstitialAdShowFailedDemandOnlyEvent);
    visit(e.interstitial_instance.clicked, &ISAdsManager::InterstitialAdClickedDemandOnlyEvent);
    visit(e.interstitial_instance.opened, &ISAdsManager::InterstitialAdOpenedDemandOnlyEvent);
    visit(e.interstitial_instance.closed, &ISAdsManager::InterstitialAdClosedDemandOnlyEvent);

    visit(e.banner.loaded, &ISAdsManager::BannerAdLoadedEvent);
    visit(e.banner.load_failed, &ISAdsManager::BannerAdLoadFailedEvent);
    visit(e.banner.clicked, &ISAdsManager::BannerAdClickedEvent);
    visit(e.banner.screen_presented, &ISAdsManager::BannerAdScreenPresentedEvent);
    visit(e.banner.screen_dismissed, &ISAdsManager::BannerAdScreenDismissedEvent);
    visit(e.banner.left_application, &ISAdsManager::BannerAdLeftApplicationEvent);

    visit(e.impression.succeeded, &ISAdsManager::ImpressionSuccessEvent);
    visit(e.impression.data_ready, &ISAdsManager::ImpressionDataReadyEvent);

    visit(i.rewarded_video.opened, &ISAdsManager::ReardedVideoOnAdOpenedEvent);
    visit(i.rewarded_video.closed, &ISAdsManager::ReardedVideoOnAdClosedEvent);
    visit(i.rewarded_video.available, &ISAdsManager::ReardedVideoOnAdAvailable);
    visit(i.rewarded_video.unavailable, &ISAdsManager::ReardedVideoOnAdUnavailable);
    visit(i.rewarded_video.show_failed, &ISAdsManager::ReardedVideoOnAdShowFailedEvent);
    visit(i.rewarded_video.rewarded, &ISAdsManager::ReardedVideoOnAdRewardedEvent);
    visit(i.rewarded_video.clicked, &ISAdsManager::ReardedVideoOnAdClickedEvent);

    visit(i.interstitial.ready, &ISAdsManager::InterstitialOnAdReadyEvent);
    visit(i.interstitial.load_failed, &ISAdsManager::InterstitialOnAdLoadFailed);
    visit(i.interstitial.opened, &ISAdsManager::InterstitialOnAdOpenedEvent);
    visit(i.interstitial.clicked, &ISAdsManager::InterstitialOnAdClickedEvent);
    visit(i.interstitial.show_succeeded, &ISAdsManager::InterstitialOnAdShowSucceededEvent);
    visit(i.interstitial.show_failed, &ISAdsManager::InterstitialOnAdShowFailedEvent);
    visit(i.interstitial.closed, &ISAdsManager::InterstitialOnAdClosedEvent);

    visit(i.banner.loaded, &ISAdsManager::BannerOnAdLoadedEvent);
    visit(i.banner.load_failed, &ISAdsManager::BannerOnAdLoadFailedEvent);
    visit(i.banner.clicked, &ISAdsManager::BannerOnAdClickedEvent);
    visit(i.banner.screen_presented, &ISAdsManager::BannerOnAdScreenPresentedEvent);
    visit(i.banner.screen_dismissed, &ISAdsManager::BannerOnAdScreenDismissedEvent);
    visit(i.banner.left_application, &ISAdsManager::BannerOnAdLeftApplicationEvent);
}

void ISAdsManager::on_enable() {
    // Why: subscribing at every enable without ever unsubscribing would run each handler
    // once per enable, so one rewarded callback could grant the reward twice.
    if (!tokens_.empty()) return;
    Ref<ISAdsManager> self(this);
    subscriptions([&](auto& signal, auto handler) {
        tokens_.push_back(signal.add([self, handler](auto... args) {
            if (ISAdsManager* m = self.get()) (m->*handler)(args...);
        }));
    });
}

void ISAdsManager::on_disable() {
    if (tokens_.empty()) return;
    size_t k = 0;
    subscriptions([&](auto& signal, auto) {
        if (k < tokens_.size()) signal.remove(tokens_[k]);
        ++k;
    });
    tokens_.clear();
}

// ---- handlers: start-up and rewarded video -------------------------------------------------

void ISAdsManager::SdkInitializationCompletedEvent() { got("SdkInitializationCompletedEvent"); }

void ISAdsManager::RewardedVideoAdOpenedEvent() { got("RewardedVideoAdOpenedEvent"); }
void ISAdsManager::RewardedVideoAdClosedEvent() { got("RewardedVideoAdClosedEvent"); }
void ISAdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    got("RewardedVideoAvailabilityChangedEvent", ", value = " + truth(available));
}
void ISAdsManager::RewardedVideoAdStartedEvent() { got("RewardedVideoAdStartedEvent"); }
void ISAdsManager::RewardedVideoAdEndedEvent() { got("RewardedVideoAdEndedEvent"); }

void ISAdsManager::RewardedVideoAdRewardedEvent(const MediationPlacement* placement) {
    // Why: the reward is for watching the video to the end, as on the direct network; a
    // click is no proof that the player watched it.
    if (GameObject* requester = WatchRewardedVideoAd::callBackObject.get()) world().send_message(*requester, "VideoWatches");
    got("RewardedVideoAdRewardedEvent", ", amount = " + (placement ? std::to_string(placement->reward_amount) : std::string()) +
                                            " name = " + (placement ? placement->reward_name : std::string()));
}

void ISAdsManager::RewardedVideoAdShowFailedEvent(const MediationError* error) {
    got("RewardedVideoAdShowFailedEvent", error_suffix_wide(error));
}

void ISAdsManager::RewardedVideoAdClickedEvent(const MediationPlacement* placement) {
    got("RewardedVideoAdClickedEvent", ", name = " + (placement ? placement->reward_name : std::string()));
}

void ISAdsManager::RewardedVideoAdOpenedDemandOnlyEvent(const std::string& id) {
    got("RewardedVideoAdOpenedDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::RewardedVideoAdClosedDemandOnlyEvent(const std::string& id) {
    got("RewardedVideoAdClosedDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::RewardedVideoAdLoadedDemandOnlyEvent(const std::string& id) {
    got("RewardedVideoAdLoadedDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::RewardedVideoAdRewardedDemandOnlyEvent(const std::string& id) {
    got("RewardedVideoAdRewardedDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& id, const MediationError* error) {
    got("RewardedVideoAdShowFailedDemandOnlyEvent", instance_suffix(id) + error_suffix_wide(error));
}
void ISAdsManager::RewardedVideoAdClickedDemandOnlyEvent(const std::string& id) {
    got("RewardedVideoAdClickedDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& id, const MediationError* error) {
    got("RewardedVideoAdLoadFailedDemandOnlyEvent", instance_suffix(id) + error_suffix_wide(error));
}

// ---- offerwall (untagged lines) ----------------------------------------------------------------

void ISAdsManager::OfferwallClosedEvent() { got_untagged("OfferwallClosedEvent"); }
void ISAdsManager::OfferwallOpenedEvent() { got_untagged("OfferwallOpenedEvent"); }
void ISAdsManager::OfferwallShowFailedEvent(const MediationError* error) {
    got_untagged("OfferwallShowFailedEvent", error_suffix_wide(error));
}
void ISAdsManager::OfferwallAdCreditedEvent(const OfferwallCredits& credits) {
    got_untagged("OfferwallAdCreditedEvent", ", current credits = " + credit(credits, "credits") +
                                                 " totalCredits = " + credit(credits, "totalCredits"));
}
void ISAdsManager::GetOfferwallCreditsFailedEvent(const MediationError* error) {
    got_untagged("GetOfferwallCreditsFailedEvent", error_suffix_wide(error));
}
void ISAdsManager::OfferwallAvailableEvent(bool available) {
    got_untagged("OfferwallAvailableEvent", ", value = " + truth(available));
}

// ---- interstitial --------------------------------------------------------------------------------

void ISAdsManager::InterstitialAdReadyEvent() { got("InterstitialAdReadyEvent"); }
void ISAdsManager::InterstitialAdLoadFailedEvent(const MediationError* error) {
    got("InterstitialAdLoadFailedEvent", error_suffix(error));
}
void ISAdsManager::InterstitialAdShowSucceededEvent() { got("InterstitialAdShowSucceededEvent"); }
void ISAdsManager::InterstitialAdShowFailedEvent(const MediationError* error) {
    got("InterstitialAdShowFailedEvent", error_suffix_wide(error));
}
void ISAdsManager::InterstitialAdClickedEvent() { got("InterstitialAdClickedEvent"); }
void ISAdsManager::InterstitialAdOpenedEvent() { got("InterstitialAdOpenedEvent"); }
void ISAdsManager::InterstitialAdClosedEvent() {
    got("InterstitialAdClosedEvent");
    MediationAds::load_interstitial();
}

void ISAdsManager::InterstitialAdReadyDemandOnlyEvent(const std::string& id) {
    got("InterstitialAdReadyDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::InterstitialAdLoadFailedDemandOnlyEvent(const std::string& id, const MediationError* error) {
    got("InterstitialAdLoadFailedDemandOnlyEvent",
        instance_suffix(id) + ", error code: " + code(error) + ",error description : " + description(error));
}
void ISAdsManager::InterstitialAdShowFailedDemandOnlyEvent(const std::string& id, const MediationError* error) {
    got("InterstitialAdShowFailedDemandOnlyEvent",
        instance_suffix(id) + ", error code :  " + code(error) + ",error description : " + description(error));
}
void ISAdsManager::InterstitialAdClickedDemandOnlyEvent(const std::string& id) {
    got("InterstitialAdClickedDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::InterstitialAdOpenedDemandOnlyEvent(const std::string& id) {
    got("InterstitialAdOpenedDemandOnlyEvent", instance_suffix(id));
}
void ISAdsManager::InterstitialAdClosedDemandOnlyEvent(const std::string& id) {
    got("InterstitialAdClosedDemandOnlyEvent", instance_suffix(id));
}

// ---- banner --------------------------------------------------------------------------------------

void ISAdsManager::BannerAdLoadedEvent() {
    got("BannerAdLoadedEvent");
    BannerIsLoaded = true;
}

void ISAdsManager::BannerAdLoadFailedEvent(const MediationError* error) {
    got("BannerAdLoadFailedEvent", error_suffix(error));
    BannerIsLoaded = false;
    // The house-promotion banner stands in until a direct banner loads.
    ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen").bannerAds_CP->set_active(true);
}

void ISAdsManager::BannerAdClickedEvent() { got("BannerAdClickedEvent"); }
void ISAdsManager::BannerAdScreenPresentedEvent() { got("BannerAdScreenPresentedEvent"); }
void ISAdsManager::BannerAdScreenDismissedEvent() { got("BannerAdScreenDismissedEvent"); }
void ISAdsManager::BannerAdLeftApplicationEvent() { got("BannerAdLeftApplicationEvent"); }

// ---- impressions ---------------------------------------------------------------------------------

void ISAdsManager::ImpressionSuccessEvent(const ImpressionData* impressionData) {
    Log::info(ads::tagged(" ImpressionSuccessEvent impressionData = " + text(impressionData)));
    if (impressionData) report_impression(*impressionData);
    PlayerPrefs::SetInt(keys::ShowingAD, 1);
}

void ISAdsManager::ImpressionDataReadyEvent(const ImpressionData* impressionData) {
    const std::string tag(ads::kImpressionTag);
    Log::info(tag + " I got ImpressionDataReadyEvent ToString(): " + text(impressionData));
    Log::info(tag + " I got ImpressionDataReadyEvent allData: " + (impressionData ? impressionData->all_data : std::string()));
    PlayerPrefs::SetInt(keys::ShowingAD, 1);
}

// ---- second generation: rewarded video -----------------------------------------------------------

void ISAdsManager::ReardedVideoOnAdOpenedEvent(const MediationAdInfo* info) { got("ReardedVideoOnAdOpenedEvent", info_suffix(info)); }
void ISAdsManager::ReardedVideoOnAdClosedEvent(const MediationAdInfo* info) { got("ReardedVideoOnAdClosedEvent", info_suffix(info)); }
void ISAdsManager::ReardedVideoOnAdAvailable(const MediationAdInfo* info) { got("ReardedVideoOnAdAvailable", info_suffix(info)); }
void ISAdsManager::ReardedVideoOnAdUnavailable() { got("ReardedVideoOnAdUnavailable"); }
void ISAdsManager::ReardedVideoOnAdShowFailedEvent(const MediationError* error, const MediationAdInfo* info) {
    got("RewardedVideoAdOpenedEvent", " With Error" + text(error) + "And AdInfo " + text(info));
}
void ISAdsManager::ReardedVideoOnAdRewardedEvent(const MediationPlacement* placement, const MediationAdInfo* info) {
    got("ReardedVideoOnAdRewardedEvent", " With Placement" + text(placement) + "And AdInfo " + text(info));
}
void ISAdsManager::ReardedVideoOnAdClickedEvent(const MediationPlacement* placement, const MediationAdInfo* info) {
    got("ReardedVideoOnAdClickedEvent", " With Placement" + text(placement) + "And AdInfo " + text(info));
}

// ---- second generation: interstitial -------------------------------------------------------------

void ISAdsManager::InterstitialOnAdReadyEvent(const MediationAdInfo* info) { got("InterstitialOnAdReadyEvent", info_suffix(info)); }
void ISAdsManager::InterstitialOnAdLoadFailed(const MediationError* error) {
    got("InterstitialOnAdLoadFailed", " With Error " + text(error));
}
void ISAdsManager::InterstitialOnAdOpenedEvent(const MediationAdInfo* info) {
    got("InterstitialOnAdOpenedEvent", info_suffix(info));
    ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen").HideBig_CPAds();
}
void ISAdsManager::InterstitialOnAdClickedEvent(const MediationAdInfo* info) { got("InterstitialOnAdClickedEvent", info_suffix(info)); }
void ISAdsManager::InterstitialOnAdShowSucceededEvent(const MediationAdInfo* info) {
    got("InterstitialOnAdShowSucceededEvent", info_suffix(info));
}
void ISAdsManager::InterstitialOnAdShowFailedEvent(const MediationError* error, const MediationAdInfo* info) {
    got("InterstitialOnAdShowFailedEvent", " With Error " + text(error) + " And AdInfo " + text(info));
}
void ISAdsManager::InterstitialOnAdClosedEvent(const MediationAdInfo* info) { got("InterstitialOnAdClosedEvent", info_suffix(info)); }

// ---- second generation: banner -------------------------------------------------------------------

void ISAdsManager::BannerOnAdLoadedEvent(const MediationAdInfo* info) { got("BannerOnAdLoadedEvent", info_suffix(info)); }
void ISAdsManager::BannerOnAdLoadFailedEvent(const MediationError* error) { got("BannerOnAdLoadFailedEvent", " With Error " + text(error)); }
void ISAdsManager::BannerOnAdClickedEvent(const MediationAdInfo* info) { got("BannerOnAdClickedEvent", info_suffix(info)); }
void ISAdsManager::BannerOnAdScreenPresentedEvent(const MediationAdInfo* info) {
    got("BannerOnAdScreenPresentedEvent", info_suffix(info));
}
void ISAdsManager::BannerOnAdScreenDismissedEvent(const MediationAdInfo* info) {
    got("BannerOnAdScreenDismissedEvent", info_suffix(info));
}
void ISAdsManager::BannerOnAdLeftApplicationEvent(const MediationAdInfo* info) {
    got("BannerOnAdLeftApplicationEvent", info_suffix(info));
}
