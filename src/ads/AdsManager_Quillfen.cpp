// The ads facade forwards each request to the network manager that serves it.
#include "ads/AdsManager_Quillfen.h"

#include "platform/log.h"
#include "platform/services.h"

using namespace fd;

// Turns each advertising request into a named operation on the manager component that serves it,
// with no compile-time tie to that component's type. A request finds its component by type name
// through manager(), then call() finds the operation by name and argument kind and runs it. A
// missing component or operation leaves an error line in the log, and the requester gets no result
// back. The big-panel requests also switch an object the facade itself refers to.
Ref<AdsManager_Quillfen> AdsManager_Quillfen::instance;

namespace {

// The network managers live on the persistent advertising object; the facade finds the
// live one of each type when a request comes (a player's tap, never per frame).
Component* manager(const char* type, const char* request) {
    // The type may be unregistered or have no running component; both cases give null and the same
    // error line, so callers test only the pointer.
    const TypeInfo* t = Registry::find(type);
    Component* c = t ? world().find_component(*t) : nullptr;
    if (!c)
        Log::engine(LogLevel::Error, std::string("ads: ") + request + " ignored: no " + type +
                                         " is running (it belongs on the advertising object of the start-up scene)");
    return c;
}

void call(Component& c, const char* op, const Arg& arg = {}) {
    // The argument chooses between operations of one name: a placement string looks for the one
    // taking a string, the default empty Arg for the one taking nothing.
    ArgKind kind = std::holds_alternative<std::string>(arg) ? ArgKind::String : ArgKind::None;
    if (const OpInfo* info = c.type().op(op, kind)) world().guarded(&c, op, [&] { info->call(c, arg); });
    else Log::engine(LogLevel::Error, std::string("ads: ") + c.type().name + " has no operation " + op);
}

}  // namespace

void AdsManager_Quillfen::awake() {
    // Set ahead of the block that may throw, so the instance is in place even if a step below
    // fails; a later awake on another such component replaces it.
    instance = this;
    try {
        Application::sleep_timeout = Application::kNeverSleep;
        world().dont_destroy_on_load(&game_object());
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void AdsManager_Quillfen::CallInterstitialAd() {
    if (Component* direct = manager("AdmobManager", "CallInterstitialAd")) call(*direct, "ShowInterstitialAd");
}

void AdsManager_Quillfen::CallInterstitialAd(std::string placementName) {
    // A request with a placement name goes to ISAdsManager, while the overload without one goes to
    // AdmobManager.
    if (Component* mediation = manager("ISAdsManager", "CallInterstitialAd(placement)"))
        call(*mediation, "ShowInterstitial", placementName);
}

void AdsManager_Quillfen::DestoryBanner() {
    Component* mediation = manager("ISAdsManager", "DestoryBanner");
    Component* direct = manager("AdmobManager", "DestoryBanner");
    // Both lookups come before either call, so when one manager is absent neither banner is
    // destroyed, and each absent manager has logged its own error.
    if (!mediation || !direct) return;
    call(*mediation, "DestroyBanner");
    call(*direct, "DestroyBannerAd");
}

void AdsManager_Quillfen::launchTestSuite() {
    if (Component* mediation = manager("ISAdsManager", "launchTestSuite")) call(*mediation, "TestSuite_Open");
}

void AdsManager_Quillfen::AppOpenAADs() {
    if (Component* direct = manager("AdmobManager", "AppOpenAADs")) call(*direct, "ShowAppOpenAd");
}

void AdsManager_Quillfen::ShowBig_CPAds() {
    Component* direct = manager("AdmobManager", "ShowBig_CPAds");
    // Leaving before the panel is switched keeps panel and banner in step: without AdmobManager
    // neither changes.
    if (!direct) return;
    bigAds_CP->set_active(true);
    call(*direct, "HideBannerAd");
}

void AdsManager_Quillfen::HideBig_CPAds() {
    Component* direct = manager("AdmobManager", "HideBig_CPAds");
    if (!direct) return;
    bigAds_CP->set_active(false);
    call(*direct, "ShowBannerAd");  // shows the banner view again only if one exists
}

// CallInterstitialAd is registered twice under one name: the casts pick the C++ overload, and the
// argument kind separates the two at lookup. Option numbers differ between fields, so bottom is 2
// in adsPosition but 1 in admobBannerPosition.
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
