// The mediation-network manager: start-up, interstitials, rewarded videos, the fallback
// banner, the test suite, and its handlers of the network's callbacks.
#pragma once

#include <string>
#include <vector>

#include "engine/sdk/ads_mediation.h"
#include "ads/ads_config.h"
#include "engine/core/engine.h"
#include "ads/ads_common.h"

// Requests go out through the public methods, and their outcome comes back later through the
// private handlers, not as return values. The handlers run only between on_enable() and
// on_disable(), so a disabled manager can still send requests but misses the reload, the reward
// and the banner fallback that follow from them.
class MediationAdManager : public fd::Component {
public:
    // Set in awake(), so it is empty before that. Callers have to be ready for a missing manager.
    static fd::Ref<MediationAdManager>& instance();
    // Shared by the game rather than owned by one manager: the first-generation banner handlers
    // write it on load and on load failure.
    static bool& banner_is_loaded();

    // The advertising configuration, handed by the facade on this object (none: nullptr).
    void configure(const ads::Config* config) { config_.set(config); }

    void awake() override;
    // Subscribes all handlers. Calling it again while subscribed changes nothing.
    void on_enable() override;
    // Removes exactly the subscriptions that on_enable() made, and does nothing if there are none.
    void on_disable() override;
    void start() override;
    void on_application_pause(bool is_paused) override;

    // The privacy gate was passed: the delayed start-up runs now if the scene has
    // started, else at its start. A first start asks nothing of the network before.
    void on_privacy_accepted();

    // Tests the privacy gate itself, so it can be called directly by its bound name as well as
    // through the delayed start. Each call that passes the gate initialises the network and
    // requests an interstitial.
    void start_mediation();
    void load_interstitial();
    // With no ad ready this overload brings up the house promotion; the one with a placement does
    // not.
    void show_interstitial();
    void show_interstitial(std::string placement);
    void show_rewarded_video();
    void show_rewarded_video(std::string placement);
    bool has_mediation_rewarded();
    // Does nothing while the direct network has a banner loaded.
    void load_banner();
    void destroy_banner();
    void test_suite_open();

    static void bind(fd::Bind<MediationAdManager>& b);

private:
    ads::ConfigSlot config_;
    // One second of delay, then start_mediation(). The name hides fd::wait inside the class, so
    // methods have to qualify the engine's function.
    fd::Routine wait();
    // False, with a line naming `what`, before the privacy gate was passed.
    bool may_ask(const char* what) const;
    // Consulted at three points: the scene's start, the passing of the gate, and through may_ask()
    // before requests to the network.
    ads::PrivacyWait privacy_;
    // Both show_interstitial() overloads end here; the flag is the only difference in behaviour
    // between them apart from the placement.
    void present_interstitial(const std::string& placement, bool house_promotion_fallback);
    void present_rewarded_video(const std::string& placement);

    // Walks the 63 (callback, handler) pairs in subscription order.
    template <class Visit>
    void subscriptions(Visit&& visit);
    // A token belongs to its pair by position alone, so the order of subscriptions() must be the
    // same when adding and removing. An empty vector also serves as the "not subscribed" state.
    std::vector<uint64_t> tokens_;  // one per pair, while subscribed

    // ---- callback handlers, in subscription order ----
    void sdk_initialization_completed_event();

    // First-generation callbacks, without ad information. They stay subscribed together with the
    // second generation below, so one event on screen may reach both. Behaviour tied to an event
    // therefore belongs in one of the two handlers.
    void rewarded_video_ad_opened_event();
    void rewarded_video_ad_closed_event();
    void rewarded_video_availability_changed_event(bool available);
    void rewarded_video_ad_started_event();
    void rewarded_video_ad_ended_event();
    // The one rewarded handler that tells the requester about the reward. The placement may be
    // null and is used for the log line alone.
    void rewarded_video_ad_rewarded_event(const fd::MediationPlacement* placement);
    void rewarded_video_ad_show_failed_event(const fd::MediationError* error);
    void rewarded_video_ad_clicked_event(const fd::MediationPlacement* placement);

    // The per-instance callbacks carry the instance's id and are only logged.
    void rewarded_video_ad_opened_demand_only_event(const std::string& instance_id);
    void rewarded_video_ad_closed_demand_only_event(const std::string& instance_id);
    void rewarded_video_ad_loaded_demand_only_event(const std::string& instance_id);
    void rewarded_video_ad_rewarded_demand_only_event(const std::string& instance_id);
    void rewarded_video_ad_show_failed_demand_only_event(const std::string& instance_id, const fd::MediationError* error);
    void rewarded_video_ad_clicked_demand_only_event(const std::string& instance_id);
    void rewarded_video_ad_load_failed_demand_only_event(const std::string& instance_id, const fd::MediationError* error);

    void offerwall_closed_event();
    void offerwall_opened_event();
    void offerwall_show_failed_event(const fd::MediationError* error);
    void offerwall_ad_credited_event(const fd::OfferwallCredits& credits);
    void get_offerwall_credits_failed_event(const fd::MediationError* error);
    void offerwall_available_event(bool available);

    void interstitial_ad_ready_event();
    void interstitial_ad_load_failed_event(const fd::MediationError* error);
    void interstitial_ad_show_succeeded_event();
    void interstitial_ad_show_failed_event(const fd::MediationError* error);
    void interstitial_ad_clicked_event();
    void interstitial_ad_opened_event();
    // Requests the next interstitial.
    void interstitial_ad_closed_event();

    void interstitial_ad_ready_demand_only_event(const std::string& instance_id);
    void interstitial_ad_load_failed_demand_only_event(const std::string& instance_id, const fd::MediationError* error);
    void interstitial_ad_show_failed_demand_only_event(const std::string& instance_id, const fd::MediationError* error);
    void interstitial_ad_clicked_demand_only_event(const std::string& instance_id);
    void interstitial_ad_opened_demand_only_event(const std::string& instance_id);
    void interstitial_ad_closed_demand_only_event(const std::string& instance_id);

    void banner_ad_loaded_event();
    // Clears banner_is_loaded and brings up the house-promotion banner.
    void banner_ad_load_failed_event(const fd::MediationError* error);
    void banner_ad_clicked_event();
    void banner_ad_screen_presented_event();
    void banner_ad_screen_dismissed_event();
    void banner_ad_left_application_event();

    // This one sends the analytics report; impression_data_ready_event only logs its record. Both
    // raise the flag that holds back the next app-open ad.
    void impression_success_event(const fd::ImpressionData* impression_data);
    void impression_data_ready_event(const fd::ImpressionData* impression_data);

    // Second-generation callbacks, which add a record about the ad. The rewarded ones only log.
    void rewarded_video_on_ad_opened_event(const fd::MediationAdInfo* ad_info);
    void rewarded_video_on_ad_closed_event(const fd::MediationAdInfo* ad_info);
    void rewarded_video_on_ad_available(const fd::MediationAdInfo* ad_info);
    void rewarded_video_on_ad_unavailable();
    void rewarded_video_on_ad_show_failed_event(const fd::MediationError* error, const fd::MediationAdInfo* ad_info);
    void rewarded_video_on_ad_rewarded_event(const fd::MediationPlacement* placement, const fd::MediationAdInfo* ad_info);
    void rewarded_video_on_ad_clicked_event(const fd::MediationPlacement* placement, const fd::MediationAdInfo* ad_info);

    void interstitial_on_ad_ready_event(const fd::MediationAdInfo* ad_info);
    void interstitial_on_ad_load_failed(const fd::MediationError* error);
    // The exception in its group: besides logging, it hides the house promotion.
    void interstitial_on_ad_opened_event(const fd::MediationAdInfo* ad_info);
    void interstitial_on_ad_clicked_event(const fd::MediationAdInfo* ad_info);
    void interstitial_on_ad_show_succeeded_event(const fd::MediationAdInfo* ad_info);
    void interstitial_on_ad_show_failed_event(const fd::MediationError* error, const fd::MediationAdInfo* ad_info);
    void interstitial_on_ad_closed_event(const fd::MediationAdInfo* ad_info);

    // These only log; the banner state follows the first-generation handlers above.
    void banner_on_ad_loaded_event(const fd::MediationAdInfo* ad_info);
    void banner_on_ad_load_failed_event(const fd::MediationError* error);
    void banner_on_ad_clicked_event(const fd::MediationAdInfo* ad_info);
    void banner_on_ad_screen_presented_event(const fd::MediationAdInfo* ad_info);
    void banner_on_ad_screen_dismissed_event(const fd::MediationAdInfo* ad_info);
    void banner_on_ad_left_application_event(const fd::MediationAdInfo* ad_info);
};

// The integer "value" of an impression report: the revenue in single precision, to the
// nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
int64_t impression_value(double revenue);
