// The secondary banner: its own medium-rectangle view, loaded half a second after its
// object becomes active and destroyed when the object goes inactive.
#include "ads/native_banner.h"

#include "ads/direct_ad_manager.h"
#include "ads/ads_facade.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"

using namespace fd;

// Keeps one banner view in step with the component's active state. Enabling starts a routine that
// waits, then loads or destroys according to on_active; disabling destroys only when on_deactive
// is Hide. Loading creates the view on demand, and creation hooks up the event logging before the
// view is shown. The shared state is banner_view: null means there is no banner, and showing,
// hiding, destroying and response logging then do nothing.
void NativeBanner::on_enable() { start_routine(*this, call_ad()); }

void NativeBanner::on_disable() {
    if (on_deactive == BigBanner::Hide) destroy_ad();
}

Routine NativeBanner::call_ad() {
    co_await fd::wait(0.5);
    // The setting is read after the wait, so a change made during that half second still counts.
    if (on_active == BigBanner::Hide) destroy_ad();
    else load_ad();
}

void NativeBanner::create_banner_view() {
    Log::info("Creating banner view.");
    // An existing view is destroyed first, so replacing banner_view does not leave the old banner
    // without an owner to destroy it.
    if (banner_view) destroy_ad();
    const std::string& unit = ads::require(AdsFacade::instance(), "AdsManager_Quillfen").config.direct_big_banner_id;
    banner_view = DirectAds::create_banner_view(unit, AdSize::medium_rectangle(), ad_position);
    // Handlers are attached before show() and before load_ad() requests an ad, so they are in
    // place for the first result.
    listen_to_ad_events();
    Log::info("Banner view created.");
    banner_view->show();
}

void NativeBanner::load_ad() {
    // Checked before the view exists: without consent the screen shows no empty frame either.
    if (!DirectAdManager::may_request_ads("Medium rectangle banner")) return;
    // A view that already exists is reused, so a repeated load requests a new ad without
    // rebuilding the banner.
    if (!banner_view) create_banner_view();
    Log::info("Loading banner ad.");
    banner_view->load(AdRequest{});
}

void NativeBanner::show_ad() {
    if (!banner_view) return;
    Log::info("Showing banner view.");
    banner_view->show();
}

void NativeBanner::hide_ad() {
    if (!banner_view) return;
    Log::info("Hiding banner view.");
    banner_view->hide();
}

void NativeBanner::destroy_ad() {
    if (!banner_view) return;
    Log::info("Destroying banner view.");
    // Moving the pointer out makes banner_view null before destroy() runs, so a nested or repeated
    // call returns early, while the local keeps the object alive until the call ends.
    auto view = std::move(banner_view);
    view->destroy();
}

void NativeBanner::log_response_info() {
    if (!banner_view) return;
    if (auto info = banner_view->response_info()) Log::info(info->to_string());
}

void NativeBanner::listen_to_ad_events() {
    // The handler is stored inside the view's own events, so capturing a shared_ptr there would
    // make the view keep itself alive; the weak one avoids that cycle.
    std::weak_ptr<BannerView> weak = banner_view;
    BannerEvents& ev = banner_view->events;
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
    b.field("adPosition", &NativeBanner::ad_position,
            {{"Top", 0}, {"Bottom", 1}, {"TopLeft", 2}, {"TopRight", 3}, {"BottomLeft", 4}, {"BottomRight", 5}, {"Center", 6}})
        .field("OnActive", &NativeBanner::on_active, {{"Show", 0}, {"Hide", 1}})
        .field("OnDeactive", &NativeBanner::on_deactive, {{"Show", 0}, {"Hide", 1}})
        .op("CreateBannerView", &NativeBanner::create_banner_view)
        .op("LoadAd", &NativeBanner::load_ad)
        .op("ShowAd", &NativeBanner::show_ad)
        .op("HideAd", &NativeBanner::hide_ad)
        .op("DestroyAd", &NativeBanner::destroy_ad)
        .op("LogResponseInfo", &NativeBanner::log_response_info);
}
FD_REGISTER(NativeBanner);
