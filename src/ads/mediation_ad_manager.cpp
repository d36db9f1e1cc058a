// The mediation-network manager's requests: start-up, interstitials with the
// house-promotion fallback, rewarded videos, the fallback banner and the test suite.
#include "ads/mediation_ad_manager.h"

#include "ads/direct_ad_manager.h"
#include "ads/ads_facade.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

using namespace fd;

Ref<ISAdsManager> ISAdsManager::instance;
bool ISAdsManager::BannerIsLoaded = false;

void ISAdsManager::awake() { instance = this; }

void ISAdsManager::start() {
    if (privacy_.scene_started(ads::tagged("waiting for the privacy policy to be accepted before starting the mediation network")))
        start_routine(*this, wait());
}

void ISAdsManager::OnPrivacyAccepted() {
    if (privacy_.gate_passed()) start_routine(*this, wait());
}

Routine ISAdsManager::wait() {
    co_await fd::wait(1.0);
    Initialized_IronSource();
}

bool ISAdsManager::may_ask(const char* what) const {
    if (privacy_.network_started()) return true;
    Log::info(ads::tagged(std::string(what) + " skipped: the privacy policy is not accepted yet"));
    return false;
}

void ISAdsManager::Initialized_IronSource() {
    if (!may_ask("the mediation start-up")) return;
    // No guard against a second run: the network itself ignores a repeated start.
    Log::info(ads::tagged("validating the mediation network's integration"));
    MediationAds::validate_integration();
    Log::info(ads::tagged("engine version " + Application::version()));
    Log::info(ads::tagged("starting the mediation network"));
    MediationAds::init(ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen").ironSourceID);
    LoadInterstitial();
}

void ISAdsManager::LoadInterstitial() {
    if (!may_ask("the interstitial load")) return;
    Log::info(ads::tagged("LoadInterstitialButtonClicked"));
    MediationAds::load_interstitial();
}

void ISAdsManager::ShowInterstitial() { show_interstitial("", true); }

void ISAdsManager::ShowInterstitial(std::string placement) { show_interstitial(placement, false); }

void ISAdsManager::show_interstitial(const std::string& placement, bool house_promotion_fallback) {
    Log::info(ads::tagged("ShowInterstitialButtonClicked"));
    if (!may_ask("the interstitial request")) return;
    if (MediationAds::is_interstitial_ready()) {
        MediationAds::show_interstitial(placement);
        return;
    }
    if (house_promotion_fallback)
        if (AdsManager_Quillfen* facade = ads::live(AdsManager_Quillfen::instance, "AdsManager_Quillfen", "ShowInterstitial"))
            facade->ShowBig_CPAds();
    MediationAds::load_interstitial();
    Log::info(ads::tagged("the mediation interstitial is not ready yet"));
}

void ISAdsManager::ShowRewardedVideo() { show_rewarded_video(""); }

void ISAdsManager::ShowRewardedVideo(std::string placement) { show_rewarded_video(placement); }

void ISAdsManager::show_rewarded_video(const std::string& placement) {
    Log::info(ads::tagged("ShowRewardedVideoButtonClicked"));
    if (!may_ask("the rewarded video request")) return;
    if (MediationAds::is_rewarded_video_available()) MediationAds::show_rewarded_video(placement);
    else Log::info(ads::tagged("no mediation rewarded video is available"));
}

bool ISAdsManager::HasIronSourceRewarded() { return MediationAds::is_rewarded_video_available(); }

void ISAdsManager::LoadBanner() {
    AdmobManager* direct = ads::live(AdmobManager::instance, "AdmobManager", "LoadBanner");
    if (direct && direct->isBannerLoaded) return;
    if (!may_ask("the banner load")) return;
    Log::info(ads::tagged("loadBannerButtonClicked_Open"));
    const AdsManager_Quillfen& facade = ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen");
    MediationAds::load_banner(AdSize::banner(), facade.adsPosition == AdsManager_Quillfen::MediationBannerPosition::TOP
                                                    ? MediationBannerPosition::Top
                                                    : MediationBannerPosition::Bottom);
}

void ISAdsManager::DestroyBanner() {
    Log::info(ads::tagged("loadBannerButtonClicked_Destory"));
    MediationAds::destroy_banner();
}

void ISAdsManager::TestSuite_Open() { MediationAds::launch_test_suite(); }

void ISAdsManager::on_application_pause(bool isPaused) {
    Log::info(ads::tagged(std::string("application pause: ") + (isPaused ? "True" : "False")));
    MediationAds::on_application_pause(isPaused);
}

void ISAdsManager::bind(Bind<ISAdsManager>& b) {
    b.op("OnPrivacyAccepted", &ISAdsManager::OnPrivacyAccepted)
        .op("Initialized_IronSource", &ISAdsManager::Initialized_IronSource)
        .op("LoadInterstitial", &ISAdsManager::LoadInterstitial)
        .op("ShowInterstitial", static_cast<void (ISAdsManager::*)()>(&ISAdsManager::ShowInterstitial))
        .op("ShowInterstitial", static_cast<void (ISAdsManager::*)(std::string)>(&ISAdsManager::ShowInterstitial))
        .op("ShowRewardedVideo", static_cast<void (ISAdsManager::*)()>(&ISAdsManager::ShowRewardedVideo))
        .op("ShowRewardedVideo", static_cast<void (ISAdsManager::*)(std::string)>(&ISAdsManager::ShowRewardedVideo))
        .op("LoadBanner", &ISAdsManager::LoadBanner)
        .op("DestroyBanner", &ISAdsManager::DestroyBanner)
        .op("TestSuite_Open", &ISAdsManager::TestSuite_Open);
}
FD_REGISTER(ISAdsManager);
