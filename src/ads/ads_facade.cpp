// The ads facade forwards each request to the network manager that serves it.
#include "ads/ads_facade.h"

#include "ads/direct_ad_manager.h"
#include "ads/mediation_ad_manager.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

using namespace fd;

Ref<AdsManager_Quillfen> AdsManager_Quillfen::instance;

void AdsManager_Quillfen::awake() {
    instance = this;
    try {
        Application::sleep_timeout = Application::kNeverSleep;
        world().dont_destroy_on_load(&game_object());
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void AdsManager_Quillfen::CallInterstitialAd() {
    if (AdmobManager* direct = ads::live(AdmobManager::instance, "AdmobManager", "CallInterstitialAd"))
        direct->ShowInterstitialAd();
}

void AdsManager_Quillfen::CallInterstitialAd(std::string placementName) {
    if (ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "CallInterstitialAd(placement)"))
        mediation->ShowInterstitial(placementName);
}

void AdsManager_Quillfen::DestoryBanner() {
    if (ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "DestoryBanner")) mediation->DestroyBanner();
    if (AdmobManager* direct = ads::live(AdmobManager::instance, "AdmobManager", "DestoryBanner")) direct->DestroyBannerAd();
}

void AdsManager_Quillfen::launchTestSuite() {
    if (ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "launchTestSuite")) mediation->TestSuite_Open();
}

void AdsManager_Quillfen::AppOpenAADs() {
    if (AdmobManager* direct = ads::live(AdmobManager::instance, "AdmobManager", "AppOpenAADs")) direct->ShowAppOpenAd();
}

void AdsManager_Quillfen::ShowBig_CPAds() {
    // The panel is the last fallback: it shows even when the direct manager is missing.
    bigAds_CP->set_active(true);
    if (AdmobManager* direct = ads::live(AdmobManager::instance, "AdmobManager", "ShowBig_CPAds")) direct->HideBannerAd();
}

void AdsManager_Quillfen::HideBig_CPAds() {
    bigAds_CP->set_active(false);
    AdmobManager* direct = ads::live(AdmobManager::instance, "AdmobManager", "HideBig_CPAds");
    if (direct && direct->_bannerView) direct->_bannerView->show();
}

void AdsManager_Quillfen::bind(Bind<AdsManager_Quillfen>& b) {
    b.field("ironSourceID", &AdsManager_Quillfen::ironSourceID)
        .field("adsPosition", &AdsManager_Quillfen::adsPosition, {{"TOP", 1}, {"BOTTOM", 2}})
        .field("bannerType", &AdsManager_Quillfen::bannerType,
               {{"Banner", 1}, {"Smart_Banner", 2}, {"Large_Banner", 3}, {"ADAPTIVE", 4}, {"Custom", 5}})
        .field("showBanner", &AdsManager_Quillfen::showBanner, {{"hideBanner", 0}, {"showBanner", 1}})
        .field("Admob_AppId", &AdsManager_Quillfen::Admob_AppId)
        .field("Admob_BannerId", &AdsManager_Quillfen::Admob_BannerId)
        .field("Admob_BigBannerId", &AdsManager_Quillfen::Admob_BigBannerId)
        .field("Admob_interstitialId", &AdsManager_Quillfen::Admob_interstitialId)
        .field("Admob_rewardedId", &AdsManager_Quillfen::Admob_rewardedId)
        .field("Admob_OpenAppId", &AdsManager_Quillfen::Admob_OpenAppId)
        .field("admobBannerType", &AdsManager_Quillfen::admobBannerType, {{"Banner", 1}, {"IABBanner", 2}, {"ADAPTIVE", 3}})
        .field("admobBannerPosition", &AdsManager_Quillfen::admobBannerPosition,
               {{"Top", 0}, {"Bottom", 1}, {"TopLeft", 2}, {"TopRight", 3}, {"BottomLeft", 4}, {"BottomRight", 5}, {"Center", 6}})
        .field("bannerAds_CP", &AdsManager_Quillfen::bannerAds_CP)
        .field("bigAds_CP", &AdsManager_Quillfen::bigAds_CP)
        .op("CallInterstitialAd", static_cast<void (AdsManager_Quillfen::*)()>(&AdsManager_Quillfen::CallInterstitialAd))
        .op("CallInterstitialAd",
            static_cast<void (AdsManager_Quillfen::*)(std::string)>(&AdsManager_Quillfen::CallInterstitialAd))
        .op("DestoryBanner", &AdsManager_Quillfen::DestoryBanner)
        .op("launchTestSuite", &AdsManager_Quillfen::launchTestSuite)
        .op("AppOpenAADs", &AdsManager_Quillfen::AppOpenAADs)
        .op("ShowBig_CPAds", &AdsManager_Quillfen::ShowBig_CPAds)
        .op("HideBig_CPAds", &AdsManager_Quillfen::HideBig_CPAds);
}
FD_REGISTER(AdsManager_Quillfen);
