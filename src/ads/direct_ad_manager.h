// The direct-network manager: consent, SDK start-up, the main banner, and the
// interstitial, rewarded and app-open ads of the direct ad network.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_direct.h"
#include "ads/ads_config.h"
#include "engine/core/engine.h"
#include "ads/ads_common.h"

class DirectAdManager : public fd::Component {
public:
    static fd::Ref<DirectAdManager>& instance();
    // None: start-up not asked for (or failed); false: in progress; true: complete.
    static std::optional<bool>& is_initialized();
    // Handed to the consent request; filled from the settings' test_device_ids.
    static std::vector<std::string>& test_device_ids();

    bool is_direct_started = false;
    bool is_banner_loaded = false;  // a main banner has loaded at least once; never cleared
    bool is_app_open_loaded = false;
    std::shared_ptr<fd::BannerView> banner_view;
    std::shared_ptr<fd::InterstitialAd> interstitial_ad;
    std::shared_ptr<fd::RewardedAd> rewarded_ad;
    std::shared_ptr<fd::AppOpenAd> app_open_ad;
    const std::chrono::system_clock::duration kTimeout = std::chrono::hours(4);
    fd::AdClock::time_point expire_time{};
    fd::Ref<fd::ConsentController> consent_controller;

    // The advertising configuration, handed by the facade on this object (none: nullptr).
    void configure(const ads::Config* config) { config_.set(config); }

    void awake() override;
    void start() override;
    void on_application_focus(bool focus) override;
    void on_destroy() override;

    // The privacy gate was passed: the consent step and the ads start now if the scene
    // has started, else at its start. Nothing of the network runs before (a first start).
    void on_privacy_accepted();
    // The consent form again, from Settings: the one way a kept answer is changed.
    void show_privacy_options_form();

    // Main banner.
    void create_banner_view();
    void load_banner_ad();
    void show_banner_ad();
    void hide_banner_ad();
    void destroy_banner_ad();
    void log_response_banner_info();
    void open_ad_inspector();

    // Full-screen formats.
    void load_interstitial_ad();
    void show_interstitial_ad();
    void destroy_interstitial_ad();
    void log_response_interstitial_info();
    void load_rewarded_ad();
    void show_rewarded_ad();
    bool has_direct_rewarded();
    void destroy_rewarded_ad();
    void log_response_rewarded_info();
    void load_app_open_ad();
    void show_app_open_ad();
    void destroy_app_open_ad();
    void log_response_app_open_info();

    // Whether the direct network may be asked for an ad now; when not, writes the line
    // that `what` was skipped. The secondary banners ask here too.
    static bool may_request_ads(std::string_view what);

    static void bind(fd::Bind<DirectAdManager>& b);

private:
    ads::ConfigSlot config_;
    void start_direct_ads();
    void ask_consent();
    fd::Routine load_direct_ads();
    void listen_to_ad_events();
    void on_app_state_changed(fd::AppState state);
    void register_event_handlers(const std::shared_ptr<fd::InterstitialAd>& ad);
    void register_event_handlers(const std::shared_ptr<fd::RewardedAd>& ad);
    void register_event_handlers(const std::shared_ptr<fd::AppOpenAd>& ad);
    void on_reward_earned(const fd::AdReward& reward);
    fd::Routine open_ad();

    bool can_request_ads() const;
    void start_network();

    ads::PrivacyWait privacy_;  // network_started(): consent and SDK start-up were asked for

    fd::AdSignal<fd::AppState>::Token app_state_token_ = 0;
};
