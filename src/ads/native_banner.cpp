// The secondary banner: its own medium-rectangle view, loaded half a second after its
// object becomes active and destroyed when the object goes inactive.
#include "ads/native_banner.h"

#include "ads/direct_ad_manager.h"
#include "ads/ads_facade.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"

using namespace fd;

void NativeBanner::on_enable() { start_routine(*this, CallAd()); }

void NativeBanner::on_disable() {
    if (OnDeactive == BigBanner::Hide) DestroyAd();
}

Routine NativeBanner::CallAd() {
    co_await fd::wait(0.5);
    if (OnActive == BigBanner::Hide) DestroyAd();
    else LoadAd();
}

void NativeBanner::CreateBannerView() {
    Log::info("Creating banner view.");
    if (_bannerView) DestroyAd();
    const std::string& unit = ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen").Admob_BigBannerId;
    _bannerView = DirectAds::create_banner_view(unit, AdSize::medium_rectangle(), adPosition);
    ListenToAdEvents();
    Log::info("Banner view created.");
    _bannerView->show();
}

void NativeBanner::LoadAd() {
    // Checked before the view exists: without consent the screen shows no empty frame either.
    if (!AdmobManager::may_request_ads("Medium rectangle banner")) return;
    if (!_bannerView) CreateBannerView();
    Log::info("Loading banner ad.");
    _bannerView->load(AdRequest{});
}

void NativeBanner::ShowAd() {
    if (!_bannerView) return;
    Log::info("Showing banner view.");
    _bannerView->show();
}

void NativeBanner::HideAd() {
    if (!_bannerView) return;
    Log::info("Hiding banner view.");
    _bannerView->hide();
}

void NativeBanner::DestroyAd() {
    if (!_bannerView) return;
    Log::info("Destroying banner view.");
    auto view = std::move(_bannerView);
    view->destroy();
}

void NativeBanner::LogResponseInfo() {
    if (!_bannerView) return;
    if (auto info = _bannerView->response_info()) Log::info(info->to_string());
}

void NativeBanner::ListenToAdEvents() {
    std::weak_ptr<BannerView> weak = _bannerView;
    BannerEvents& ev = _bannerView->events;
    ev.loaded.add([weak] {
        auto view = weak.lock();
        auto info = view ? view->response_info() : std::nullopt;
        Log::info("Banner view loaded an ad with response : " + (info ? info->to_string() : std::string()));
    });
    ev.load_failed.add([](const AdError& e) { Log::error("Banner view failed to load an ad with error : " + e.to_string()); });
    ev.paid.add([](const AdValue& v) { Log::info("Banner view paid " + std::to_string(v.value) + " " + v.currency_code + "."); });
    ev.impression.add([] { Log::info("Banner view recorded an impression."); });
    ev.clicked.add([] { Log::info("Banner view was clicked."); });
    ev.opened.add([] { Log::info("Banner view full screen content opened."); });
    ev.closed.add([] { Log::info("Banner view full screen content closed."); });
}

void NativeBanner::bind(Bind<NativeBanner>& b) {
    b.field("adPosition", &NativeBanner::adPosition,
            {{"Top", 0}, {"Bottom", 1}, {"TopLeft", 2}, {"TopRight", 3}, {"BottomLeft", 4}, {"BottomRight", 5}, {"Center", 6}})
        .field("OnActive", &NativeBanner::OnActive, {{"Show", 0}, {"Hide", 1}})
        .field("OnDeactive", &NativeBanner::OnDeactive, {{"Show", 0}, {"Hide", 1}})
        .op("CreateBannerView", &NativeBanner::CreateBannerView)
        .op("LoadAd", &NativeBanner::LoadAd)
        .op("ShowAd", &NativeBanner::ShowAd)
        .op("HideAd", &NativeBanner::HideAd)
        .op("DestroyAd", &NativeBanner::DestroyAd)
        .op("LogResponseInfo", &NativeBanner::LogResponseInfo);
}
FD_REGISTER(NativeBanner);
