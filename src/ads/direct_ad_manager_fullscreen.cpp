// The direct network's full-screen formats: interstitial, rewarded and app-open ads,
// and the app-open ad on return to the game.
#include "ads/direct_ad_manager.h"

#include "ads/ads_facade.h"
#include "ads/mediation_ad_manager.h"
#include "ads/rewarded_relay.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"

using namespace fd;

namespace {


// Takes down the house promotion that present_interstitial may have raised earlier, so it does not
// stay up around a real ad. `request` is handed to ads::live along with the facade's name; when
// that yields no facade, nothing happens.
void hide_house_promotion(const char* request) {
    if (AdsFacade* f = ads::live(AdsFacade::instance(), "AdsManager_Quillfen", request)) f->hide_big_cp_ads();
}

// The value is written as the network reports it, with no scaling or change of unit, and the
// currency code follows it unchanged.
std::string paid_text(const char* format, const AdValue& v) {
    return std::string(format) + " paid " + std::to_string(v.value) + " " + v.currency_code + ".";
}

// The log lines every full-screen format writes for the events that only log.
struct Lines {
    // A bare pointer, not a copy: Lines is captured by value in handlers that run long after
    // register_event_handlers has returned, so the text must outlive the ad. The string literals
    // passed in this file do.
    const char* name;  // "Interstitial ad"
    std::string paid(const AdValue& v) const { return paid_text(name, v); }
    std::string impression() const { return std::string(name) + " recorded an impression."; }
    std::string clicked() const { return std::string(name) + " was clicked."; }
    std::string opened() const { return std::string(name) + " full screen content opened."; }
    std::string failed(const AdError& e) const {
        return std::string(name) + " failed to open full screen content with error : " + e.to_string();
    }
};

// Each handler holds its own copy of `lines`, since the caller's is a local that is gone by the
// time an event fires. The opened and closed events are left to the formats, which react to them
// differently.
template <class Ad>
void log_common_events(const std::shared_ptr<Ad>& ad, Lines lines) {
    ad->events.paid.add([lines](const AdValue& v) { Log::info(lines.paid(v)); });
    ad->events.impression.add([lines] { Log::info(lines.impression()); });
    ad->events.clicked.add([lines] { Log::info(lines.clicked()); });
    ad->events.failed_to_open.add([lines](const AdError& e) { Log::error(lines.failed(e)); });
}

// What a format's load answer writes: the failure (then the error), the answer with
// neither ad nor error, the success (then the response).
struct LoadLines {
    // The error text is appended directly to this, so it has to end with its own separator, as in
    // "with error : ". The same goes for `loaded`, which is followed by the response text.
    const char* failed;
    // Written as it stands, without passing through tagged(), so direct_prefix has no effect on
    // it.
    const char* null_ad;
    const char* loaded;
    bool direct_prefix;  // the failure and the success carry the direct network's prefix
    std::string tagged(const std::string& text) const { return direct_prefix ? ads::direct(text) : text; }
};

// The load answer every full-screen format handles alike: logged, and a loaded ad handed
// to `keep` while the manager lives.
template <class Ad, class Keep>
AdLoaded<Ad> on_load(Ref<DirectAdManager> self, LoadLines lines, Keep keep) {
    // The answer can arrive after the manager is gone, so the callback holds a Ref and resolves it
    // on arrival instead of capturing a plain pointer.
    return [self, lines, keep](std::shared_ptr<Ad> ad, const std::optional<AdError>& error) {
        // The error is tested first and decides the outcome: if one is present, the ad argument is
        // not looked at.
        if (error) {
            Log::error(lines.tagged(lines.failed + error->to_string()));
            return;
        }
        // This must come before the success line, which reads the response through the ad pointer.
        if (!ad) {
            Log::error(lines.null_ad);
            return;
        }
        // Logged before the manager is looked up, so a successful load leaves a trace even when
        // nobody is left to keep the ad.
        Log::info(lines.tagged(lines.loaded + ad->response_info().to_string()));
        if (DirectAdManager* m = self.get()) keep(*m, ad);
    };
}

}  // namespace

// ---- interstitial --------------------------------------------------------------------------

void DirectAdManager::load_interstitial_ad() {
    // Tested before the old ad is touched: when requests are not allowed, an ad that is already
    // loaded stays available.
    if (!may_request_ads("Interstitial ad")) return;
    // From here until the load answer arrives the manager holds no interstitial, so a show request
    // in between takes the not-ready path of show_interstitial_ad.
    if (interstitial_ad) destroy_interstitial_ad();
    Log::info(ads::direct("Loading interstitial ad."));
    Ref<DirectAdManager> self(this);
    DirectAds::load_interstitial(
        config_.get().direct_interstitial_id, AdRequest{},
        on_load<InterstitialAd>(self,
                                {"Interstitial ad failed to load an ad with error : ",
                                 "Unexpected error: Interstitial load event fired with null ad and null error.",
                                 "Interstitial ad loaded with response : ", true},
                                [](DirectAdManager& m, const std::shared_ptr<InterstitialAd>& ad) {
                                    // Handlers go on the newly loaded ad object, once per
                                    // successful load, so they do not pile up over repeated loads.
                                    m.interstitial_ad = ad;
                                    m.register_event_handlers(ad);
                                }));
}

// Shows the direct ad if it can. Otherwise it starts a new direct load and passes this request to
// the mediation manager, which shows its own interstitial or falls back to the house promotion.
void DirectAdManager::show_interstitial_ad() {
    if (interstitial_ad && interstitial_ad->can_show()) {
        Log::info(ads::direct("Showing interstitial ad."));
        interstitial_ad->show();
        // open_ad() reads this flag when the game regains focus and then skips one app-open ad, so
        // the player does not get two full-screen ads in a row.
        PlayerPrefs::SetInt(keys::showing_ad, 1);
        return;
    }
    // An ad that is held but can no longer be shown is destroyed by this call before the
    // replacement is requested.
    load_interstitial_ad();
    if (MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "ShowInterstitialAd"))
        mediation->show_interstitial();
    // Written on the whole fallback path, also when the mediation network did have an interstitial
    // to show; it speaks of the direct ad alone.
    Log::error(ads::direct("Interstitial ad is not ready yet."));
}

void DirectAdManager::destroy_interstitial_ad() {
    if (!interstitial_ad) return;
    Log::info("Destroying interstitial ad.");
    // Moving the pointer out empties the member before destroy() runs, so code reached from
    // destroy() already sees no interstitial, and a second call returns at the test above.
    auto ad = std::move(interstitial_ad);
    ad->destroy();
}

void DirectAdManager::log_response_interstitial_info() {
    if (interstitial_ad) Log::info(interstitial_ad->response_info().to_string());
}

// The handlers capture the manager's Ref and the log texts but not `ad`: a shared pointer to the
// ad inside its own event lists would keep it alive.
void DirectAdManager::register_event_handlers(const std::shared_ptr<InterstitialAd>& ad) {
    Lines lines{"Interstitial ad"};
    log_common_events(ad, lines);
    ad->events.opened.add([lines] {
        hide_house_promotion("the interstitial's opening");
        Log::info(lines.opened());
    });
    Ref<DirectAdManager> self(this);
    ad->events.closed.add([self] {
        // Asks for the next interstitial as soon as this one is over, so that it has time to load
        // before the next show request.
        if (DirectAdManager* m = self.get()) m->load_interstitial_ad();
        hide_house_promotion("the interstitial's closing");
        // Raised again although showing already did so: a focus change while the ad was up may
        // have let open_ad() consume the first one.
        PlayerPrefs::SetInt(keys::showing_ad, 1);
        Log::info(ads::direct("Interstitial ad full screen content closed."));
    });
}

// ---- rewarded --------------------------------------------------------------------------------

void DirectAdManager::load_rewarded_ad() {
    if (!may_request_ads("Rewarded ad")) return;
    if (rewarded_ad) destroy_rewarded_ad();
    Log::info(ads::direct("Loading rewarded ad."));
    Ref<DirectAdManager> self(this);
    DirectAds::load_rewarded(config_.get().direct_rewarded_id, AdRequest{},
                             on_load<RewardedAd>(self,
                                                 {"Rewarded ad failed to load an ad with error : ",
                                                  "Unexpected error: Rewarded load event fired with null ad and null error.",
                                                  "Rewarded ad loaded with response : ", true},
                                                 [](DirectAdManager& m, const std::shared_ptr<RewardedAd>& ad) {
                                                     m.rewarded_ad = ad;
                                                     m.register_event_handlers(ad);
                                                 }));
}

// Unlike the interstitial, a missing rewarded ad is not passed on to the mediation network here.
// The load is started for a later request, and the waiting object is told "RewardedVideoFailed" so
// that it can react to this one.
void DirectAdManager::show_rewarded_ad() {
    if (rewarded_ad && rewarded_ad->can_show()) {
        Log::info("Showing rewarded ad.");
        Ref<DirectAdManager> self(this);
        // The reward hangs on this callback and not on the closed event, so closing the ad without
        // earning the reward sends no "VideoWatches".
        rewarded_ad->show([self](const AdReward& reward) {
            if (DirectAdManager* m = self.get()) m->on_reward_earned(reward);
        });
        PlayerPrefs::SetInt(keys::showing_ad, 1);
        return;
    }
    load_rewarded_ad();
    Log::error(ads::direct("Rewarded ad is not ready yet."));
    if (GameObject* requester = RewardedRelay::call_back_object().get())
        world().send_message(*requester, "RewardedVideoFailed");
}

// The receiver is looked up when the reward arrives, not when the ad is shown. If it no longer
// exists, only the log line remains. The mediation manager sends the same message name, so a
// requester needs one handler for both networks.
void DirectAdManager::on_reward_earned(const AdReward& reward) {
    if (GameObject* requester = RewardedRelay::call_back_object().get()) world().send_message(*requester, "VideoWatches");
    Log::info(ads::direct("Rewarded ad granted a reward: " + ads::number(reward.amount) + " " + reward.type));
}

// The same test as in show_rewarded_ad(), so a true answer means that a show request made right
// away takes the ready path.
bool DirectAdManager::has_direct_rewarded() { return rewarded_ad && rewarded_ad->can_show(); }

void DirectAdManager::destroy_rewarded_ad() {
    if (!rewarded_ad) return;
    Log::info("Destroying rewarded ad.");
    auto ad = std::move(rewarded_ad);
    ad->destroy();
}

void DirectAdManager::log_response_rewarded_info() {
    if (rewarded_ad) Log::info(rewarded_ad->response_info().to_string());
}

void DirectAdManager::register_event_handlers(const std::shared_ptr<RewardedAd>& ad) {
    Lines lines{"Rewarded ad"};
    log_common_events(ad, lines);
    ad->events.opened.add([lines] { Log::info(lines.opened()); });
    Ref<DirectAdManager> self(this);
    // Closing reloads and raises the flag but says nothing about the reward, which
    // on_reward_earned has handled on its own.
    ad->events.closed.add([self] {
        if (DirectAdManager* m = self.get()) m->load_rewarded_ad();
        PlayerPrefs::SetInt(keys::showing_ad, 1);
        Log::info(ads::direct("Rewarded ad full screen content closed."));
    });
}

// ---- app-open --------------------------------------------------------------------------------

void DirectAdManager::load_app_open_ad() {
    if (!may_request_ads("App open ad")) return;
    if (app_open_ad) destroy_app_open_ad();
    Log::info("Loading app open ad.");
    Ref<DirectAdManager> self(this);
    DirectAds::load_app_open(
        config_.get().direct_open_app_id, AdRequest{},
        on_load<AppOpenAd>(self,
                           {"App open ad failed to load an ad with error : ",
                            "Unexpected error: App open ad load event fired with  null ad and null error.",
                            "App open ad loaded with response : ", false},
                           [](DirectAdManager& m, const std::shared_ptr<AppOpenAd>& ad) {
                               m.app_open_ad = ad;
                               m.is_app_open_loaded = true;
                               // The lifetime counts from the load answer, not from the request.
                               // With a timeout of 200, an ad loaded at 1000 can be shown at 1199
                               // but not at 1200, because show_app_open_ad() compares with a
                               // strict less-than.
                               m.expire_time = AdClock::now() + m.kTimeout;
                               m.register_event_handlers(ad);
                           }));
}

void DirectAdManager::show_app_open_ad() {
    // The cap is asked before the ad's state, so a capped request ends here without the "not
    // ready" error.
    if (ads::fullscreen_capped("App open ad")) return;
    if (app_open_ad && app_open_ad->can_show() && AdClock::now() < expire_time) {
        Log::info("Showing app open ad.");
        app_open_ad->show();
        return;
    }
    Log::error("App open ad is not ready yet.");
}

void DirectAdManager::destroy_app_open_ad() {
    if (!app_open_ad) return;
    Log::info("Destroying app open ad.");
    auto ad = std::move(app_open_ad);
    ad->destroy();
}

void DirectAdManager::log_response_app_open_info() {
    if (app_open_ad) Log::info(app_open_ad->response_info().to_string());
}

void DirectAdManager::register_event_handlers(const std::shared_ptr<AppOpenAd>& ad) {
    Lines lines{"App open ad"};
    log_common_events(ad, lines);
    ad->events.opened.add([lines] { Log::info(lines.opened()); });
    Ref<DirectAdManager> self(this);
    ad->events.closed.add([self] {
        Log::info("App open ad full screen content closed.");
        if (DirectAdManager* m = self.get()) m->load_app_open_ad();
    });
}

// ---- return to the game --------------------------------------------------------------------

void DirectAdManager::on_application_focus(bool focus) {
    // Only gaining focus starts the routine; losing it does nothing.
    if (focus) start_routine(*this, open_ad());
}

// Decides, after a return to the game, whether an app-open ad may follow. The flag suppresses one
// return: after an interstitial the first focus reads 1, resets it to 0 and stops, and the next
// focus reads 0 and goes on to show_app_open_ad().
Routine DirectAdManager::open_ad() {
    // The flag is read after this pause, so a closing handler that runs within the half second
    // after the focus change still counts.
    co_await fd::wait(0.5);
    // A full-screen ad was just closed: no app-open ad right after it.
    if (PlayerPrefs::GetInt(keys::showing_ad) != 0) {
        PlayerPrefs::SetInt(keys::showing_ad, 0);
        co_return;
    }
    show_app_open_ad();
}
