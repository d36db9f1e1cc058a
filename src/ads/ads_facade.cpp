// The ads facade forwards each request to the network manager that serves it.
#include "ads/ads_facade.h"

#include "progress/game_state.h"

#include "ads/direct_ad_manager.h"
#include "ads/mediation_ad_manager.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

using namespace fd;

namespace {
// Routes ad requests from the scene to the two network managers and owns the configuration handed
// to them. awake() publishes the component as the shared instance and gives the managers on its
// own object a pointer to config; on_destroy() takes it back. Requests instead look up a manager's
// own instance at call time, so a missing manager yields an error line and its part of the request
// is skipped. Interstitial requests pass the full-screen interval check before that lookup.
struct AdsFacadeState {
    Ref<AdsFacade> instance;
};
const bool adsfacade_state_cleared = clear_on_reset<AdsFacadeState>("AdsFacade");
}  // namespace

Ref<AdsFacade>& AdsFacade::instance() { return game_held<AdsFacadeState>().instance; }


void AdsFacade::awake() {
    instance() = this;
    // DirectAdManager stores this address and not a copy, so it sees later changes to config, and
    // the pointer has to be withdrawn before this component goes.
    if (auto* direct = get_component<DirectAdManager>()) direct->configure(&config);
    if (auto* mediation = get_component<MediationAdManager>()) mediation->configure(&config);
    // This follows the hand-over, and a standard exception here is only logged, so the managers
    // already have their configuration if keeping the object across scenes fails.
    try {
        Application::sleep_timeout = Application::kNeverSleep;
        world().dont_destroy_on_load(&game_object());
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void AdsFacade::on_destroy() {
    // After this, a read through the direct manager's ConfigSlot throws a NullReference instead of
    // following a pointer into a destroyed component.
    if (auto* direct = get_component<DirectAdManager>()) direct->configure(nullptr);
    if (auto* mediation = get_component<MediationAdManager>()) mediation->configure(nullptr);
}

void AdsFacade::call_interstitial_ad() {
    if (ads::fullscreen_capped("Interstitial")) return;
    if (DirectAdManager* direct = ads::live(DirectAdManager::instance(), "AdmobManager", "CallInterstitialAd"))
        direct->show_interstitial_ad();
}

// The overload chooses the network: a placement name goes to the mediation manager, no name to the
// direct one. Both pass the same interval check.
void AdsFacade::call_interstitial_ad(std::string placement_name) {
    if (ads::fullscreen_capped("Interstitial " + placement_name)) return;
    if (MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "CallInterstitialAd(placement)"))
        mediation->show_interstitial(placement_name);
}

void AdsFacade::destory_banner() {
    // Both networks are asked, and a missing mediation manager does not keep the direct banner
    // from being destroyed.
    if (MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "DestoryBanner")) mediation->destroy_banner();
    if (DirectAdManager* direct = ads::live(DirectAdManager::instance(), "AdmobManager", "DestoryBanner")) direct->destroy_banner_ad();
}

void AdsFacade::launch_test_suite() {
    if (MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "launchTestSuite")) mediation->test_suite_open();
}

void AdsFacade::app_open_ads() {
    if (DirectAdManager* direct = ads::live(DirectAdManager::instance(), "AdmobManager", "AppOpenAADs")) direct->show_app_open_ad();
}

void AdsFacade::show_big_cp_ads() {
    // The panel is the last fallback: it shows even when the direct manager is missing.
    big_ads_cp->set_active(true);
    // Hidden and not destroyed, so hide_big_cp_ads() can show the same view again.
    if (DirectAdManager* direct = ads::live(DirectAdManager::instance(), "AdmobManager", "ShowBig_CPAds")) direct->hide_banner_ad();
}

void AdsFacade::hide_big_cp_ads() {
    big_ads_cp->set_active(false);
    DirectAdManager* direct = ads::live(DirectAdManager::instance(), "AdmobManager", "HideBig_CPAds");
    if (direct && direct->banner_view) direct->banner_view->show();
}

void AdsFacade::bind(Bind<AdsFacade>& b) {
    // The numbers must stay equal to the enum values in ads_config.h, and the same word can differ
    // between enums: "ADAPTIVE" is 4 for bannerType but 3 for admobBannerType.
    b.part(&AdsFacade::config)
        .field("ironSourceID", &ads::Config::mediation_app_id)
        .field("adsPosition", &ads::Config::ads_position, {{"TOP", 1}, {"BOTTOM", 2}})
        .field("bannerType", &ads::Config::banner_type,
               {{"Banner", 1}, {"Smart_Banner", 2}, {"Large_Banner", 3}, {"ADAPTIVE", 4}, {"Custom", 5}})
        .field("showBanner", &ads::Config::show_banner, {{"hideBanner", 0}, {"showBanner", 1}})
        .field("Admob_AppId", &ads::Config::direct_app_id)
        .field("Admob_BannerId", &ads::Config::direct_banner_id)
        .field("Admob_BigBannerId", &ads::Config::direct_big_banner_id)
        .field("Admob_interstitialId", &ads::Config::direct_interstitial_id)
        .field("Admob_rewardedId", &ads::Config::direct_rewarded_id)
        .field("Admob_OpenAppId", &ads::Config::direct_open_app_id)
        .field("admobBannerType", &ads::Config::direct_banner_type, {{"Banner", 1}, {"IABBanner", 2}, {"ADAPTIVE", 3}})
        .field("admobBannerPosition", &ads::Config::direct_banner_position,
               {{"Top", 0}, {"Bottom", 1}, {"TopLeft", 2}, {"TopRight", 3}, {"BottomLeft", 4}, {"BottomRight", 5}, {"Center", 6}});
    // CallInterstitialAd is bound once per overload; the casts are needed because the bare method
    // name would be ambiguous.
    b.field("bannerAds_CP", &AdsFacade::banner_ads_cp)
        .field("bigAds_CP", &AdsFacade::big_ads_cp)
        .op("CallInterstitialAd", static_cast<void (AdsFacade::*)()>(&AdsFacade::call_interstitial_ad))
        .op("CallInterstitialAd",
            static_cast<void (AdsFacade::*)(std::string)>(&AdsFacade::call_interstitial_ad))
        .op("DestoryBanner", &AdsFacade::destory_banner)
        .op("launchTestSuite", &AdsFacade::launch_test_suite)
        .op("AppOpenAADs", &AdsFacade::app_open_ads)
        .op("ShowBig_CPAds", &AdsFacade::show_big_cp_ads)
        .op("HideBig_CPAds", &AdsFacade::hide_big_cp_ads);
}
FD_REGISTER_AS(AdsFacade, "AdsManager_Quillfen");
