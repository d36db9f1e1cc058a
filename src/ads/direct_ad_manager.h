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
#include "engine/core/engine.h"
#include "ads/ads_common.h"

class AdmobManager : public fd::Component {
public:
    static fd::Ref<AdmobManager> instance;
    // None: start-up not asked for (or failed); false: in progress; true: complete.
    static std::optional<bool> _isInitialized;
    // Handed to the consent request; filled from the settings' test_device_ids.
    static std::vector<std::string> TestDeviceIds;

    bool isAdmobInitialized = false;
    bool isBannerLoaded = false;  // a main banner has loaded at least once; never cleared
    bool isAppOpenLoaded = false;
    std::shared_ptr<fd::BannerView> _bannerView;
    std::shared_ptr<fd::InterstitialAd> _interstitialAd;
    std::shared_ptr<fd::RewardedAd> _rewardedAd;
    std::shared_ptr<fd::AppOpenAd> _appOpenAd;
    const std::chrono::system_clock::duration TIMEOUT = std::chrono::hours(4);
    fd::AdClock::time_point _expireTime{};
    fd::Ref<fd::ConsentController> _consentController;

    void awake() override;
    void start() override;
    void on_application_focus(bool focus) override;
    void on_destroy() override;

    // The privacy gate was passed: the consent step and the ads start now if the scene
    // has started, else at its start. Nothing of the network runs before (a first start).
    void OnPrivacyAccepted();

    // Main banner.
    void CreateBannerView();
    void LoadBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void LogResponseBannerInfo();
    void OpenAdInspector();

    // Full-screen formats.
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void LogResponseInterstitialInfo();
    void LoadRewardedAd();
    void ShowRewardedAd();
    bool HasAdmobRewardedAvailable();
    void DestroyRewardedAd();
    void LogResponseRewardedInfo();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    void DestroyAppOpenAd();
    void LogResponseAppOpenInfo();

    // Whether the direct network may be asked for an ad now; when not, writes the line
    // that `what` was skipped. The secondary banners ask here too.
    static bool may_request_ads(std::string_view what);

    static void bind(fd::Bind<AdmobManager>& b);

private:
    void InitializeGoogleMobileAds();
    void InitializeGoogleMobileAdsConsent();
    fd::Routine LoadAdmobAds();
    void ListenToAdEvents();
    void OnAppStateChanged(fd::AppState state);
    void RegisterEventHandlers(const std::shared_ptr<fd::InterstitialAd>& ad);
    void RegisterEventHandlers(const std::shared_ptr<fd::RewardedAd>& ad);
    void RegisterEventHandlers(const std::shared_ptr<fd::AppOpenAd>& ad);
    void OnRewardEarned(const fd::AdReward& reward);
    fd::Routine openAd();

    bool can_request_ads() const;
    void start_network();

    ads::PrivacyWait privacy_;  // network_started(): consent and SDK start-up were asked for

    fd::AdSignal<fd::AppState>::Token app_state_token_ = 0;
};
