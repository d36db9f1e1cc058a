// The mediation-network manager: start-up, interstitials, rewarded videos, the fallback
// banner, the test suite, and its handlers of the network's callbacks.
#pragma once

#include <string>
#include <vector>

#include "engine/sdk/ads_mediation.h"
#include "engine/core/engine.h"
#include "ads/ads_common.h"

class ISAdsManager : public fd::Component {
public:
    static fd::Ref<ISAdsManager> instance;
    static bool BannerIsLoaded;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void start() override;
    void on_application_pause(bool isPaused) override;

    // The privacy gate was passed: the delayed start-up runs now if the scene has
    // started, else at its start. A first start asks nothing of the network before.
    void OnPrivacyAccepted();

    void Initialized_IronSource();
    void LoadInterstitial();
    void ShowInterstitial();
    void ShowInterstitial(std::string placement);
    void ShowRewardedVideo();
    void ShowRewardedVideo(std::string placement);
    bool HasIronSourceRewarded();
    void LoadBanner();
    void DestroyBanner();
    void TestSuite_Open();

    static void bind(fd::Bind<ISAdsManager>& b);

private:
    fd::Routine wait();
    // False, with a line naming `what`, before the privacy gate was passed.
    bool may_ask(const char* what) const;
    ads::PrivacyWait privacy_;
    void show_interstitial(const std::string& placement, bool house_promotion_fallback);
    void show_rewarded_video(const std::string& placement);

    // Walks the 63 (callback, handler) pairs in subscription order.
    template <class Visit>
    void subscriptions(Visit&& visit);
    std::vector<uint64_t> tokens_;  // one per pair, while subscribed

    // ---- callback handlers, in subscription order ----
    void SdkInitializationCompletedEvent();

    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const fd::MediationPlacement* placement);
    void RewardedVideoAdShowFailedEvent(const fd::MediationError* error);
    void RewardedVideoAdClickedEvent(const fd::MediationPlacement* placement);

    void RewardedVideoAdOpenedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdRewardedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& instanceId, const fd::MediationError* error);
    void RewardedVideoAdClickedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& instanceId, const fd::MediationError* error);

    void OfferwallClosedEvent();
    void OfferwallOpenedEvent();
    void OfferwallShowFailedEvent(const fd::MediationError* error);
    void OfferwallAdCreditedEvent(const fd::OfferwallCredits& credits);
    void GetOfferwallCreditsFailedEvent(const fd::MediationError* error);
    void OfferwallAvailableEvent(bool available);

    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const fd::MediationError* error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const fd::MediationError* error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();

    void InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdLoadFailedDemandOnlyEvent(const std::string& instanceId, const fd::MediationError* error);
    void InterstitialAdShowFailedDemandOnlyEvent(const std::string& instanceId, const fd::MediationError* error);
    void InterstitialAdClickedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdOpenedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdClosedDemandOnlyEvent(const std::string& instanceId);

    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const fd::MediationError* error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();

    void ImpressionSuccessEvent(const fd::ImpressionData* impressionData);
    void ImpressionDataReadyEvent(const fd::ImpressionData* impressionData);

    void ReardedVideoOnAdOpenedEvent(const fd::MediationAdInfo* adInfo);
    void ReardedVideoOnAdClosedEvent(const fd::MediationAdInfo* adInfo);
    void ReardedVideoOnAdAvailable(const fd::MediationAdInfo* adInfo);
    void ReardedVideoOnAdUnavailable();
    void ReardedVideoOnAdShowFailedEvent(const fd::MediationError* error, const fd::MediationAdInfo* adInfo);
    void ReardedVideoOnAdRewardedEvent(const fd::MediationPlacement* placement, const fd::MediationAdInfo* adInfo);
    void ReardedVideoOnAdClickedEvent(const fd::MediationPlacement* placement, const fd::MediationAdInfo* adInfo);

    void InterstitialOnAdReadyEvent(const fd::MediationAdInfo* adInfo);
    void InterstitialOnAdLoadFailed(const fd::MediationError* error);
    void InterstitialOnAdOpenedEvent(const fd::MediationAdInfo* adInfo);
    void InterstitialOnAdClickedEvent(const fd::MediationAdInfo* adInfo);
    void InterstitialOnAdShowSucceededEvent(const fd::MediationAdInfo* adInfo);
    void InterstitialOnAdShowFailedEvent(const fd::MediationError* error, const fd::MediationAdInfo* adInfo);
    void InterstitialOnAdClosedEvent(const fd::MediationAdInfo* adInfo);

    void BannerOnAdLoadedEvent(const fd::MediationAdInfo* adInfo);
    void BannerOnAdLoadFailedEvent(const fd::MediationError* error);
    void BannerOnAdClickedEvent(const fd::MediationAdInfo* adInfo);
    void BannerOnAdScreenPresentedEvent(const fd::MediationAdInfo* adInfo);
    void BannerOnAdScreenDismissedEvent(const fd::MediationAdInfo* adInfo);
    void BannerOnAdLeftApplicationEvent(const fd::MediationAdInfo* adInfo);
};

// The integer "value" of an impression report: the revenue in single precision, to the
// nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
int64_t impression_value(double revenue);
