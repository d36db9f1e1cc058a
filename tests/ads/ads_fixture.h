// The advertising object of the start-up scene in miniature, with a rewarded requester,
// and helpers to drive the sandbox networks from tests.
#pragma once

#include <string>

#include "ads/direct_ad_manager.h"
#include "ads/ads_facade.h"
#include "ads/mediation_ad_manager.h"
#include "ads/rewarded_ad_caller.h"
#include "ads/rewarded_relay.h"
#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_direct.h"
#include "engine/sdk/ads_mediation.h"
#include "engine/sdk/ads_sandbox.h"
#include "engine/sdk/analytics_sdk.h"
#include "progress/keys.h"
#include "support/fixture.h"

namespace fd::test {

// The requester logs "success event" / "failure event" when its events are raised, and
// "Set rewarded here for index 0" after each success (RewardInteger 0).
inline const char* kAdsScene = R"(
objects:
  - name: Advertising
    components:
      - type: AdsManager_Quillfen
        ironSourceID: "test-mediation-key"
        adsPosition: TOP
        Admob_BannerId: "test-banner"
        Admob_BigBannerId: "test-mrec"
        Admob_interstitialId: "test-interstitial"
        Admob_rewardedId: "test-rewarded"
        Admob_OpenAppId: "test-app-open"
        admobBannerType: Banner
        admobBannerPosition: Bottom
        bannerAds_CP: Advertising/PromotionBanner
        bigAds_CP: Advertising/MoreGames
      - { type: ConsentController }
      - { type: AdmobManager }
      - { type: ISAdsManager }
      - { type: WatchRewardedVideoAd }
    children:
      - { name: PromotionBanner, active: false }
      - { name: MoreGames, active: false }
  - name: AdsStartup
    components: [{ type: AdsInitilizer }]
  - name: Requester
    components:
      - { type: SceneActions }
      - type: RewardVideoAdCaller
        RewardInteger: 0
        OnWatchVideoSuccess: [{ target: Requester, call: SceneActions.log, arg: "success event" }]
        OnWatchVideoFailed: [{ target: Requester, call: SceneActions.log, arg: "failure event" }]
)";

class AdsTest : public WorldTest {
protected:
    // Loads the advertising objects with this stored consent and lets the start-up run:
    // consent, SDK start-up and every first load (all latencies are under a second).
    // The privacy policy is accepted, as on every start after the first.
    void start(ConsentStatus consent = ConsentStatus::Obtained, double settle = 3.0, const std::string& scene = kAdsScene) {
        PlayerPrefs::SetInt(keys::privacy_policy, 1);
        ConsentController::set_situation(consent);
        // Later than the one-second start-up show, so no app-open ad covers the screen
        // unless a test asks for one.
        DirectAds::config().app_open.latency = 1.5;
        load(scene);
        seconds(settle);
    }

    DirectAdManager& direct() { return *DirectAdManager::instance(); }
    MediationAdManager& mediation() { return *MediationAdManager::instance(); }
    AdsFacade& facade() { return *AdsFacade::instance(); }
    bool active(const std::string& path) { return find(path)->active_self(); }

    // The player's choice in the full-screen ad now showing, delivered.
    void choose(AdChoice c) {
        ASSERT_TRUE(AdScreen::choose(c)) << "no full-screen ad is showing";
        frames(2);
    }
    void request_reward() {
        find("Requester")->get_component<RewardedAdCaller>()->call_rewarded_video();
        frames(2);
    }
    int grants() const { return count_logged("success event"); }
    int failures() const { return count_logged("failure event"); }
};

}  // namespace fd::test
