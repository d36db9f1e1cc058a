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

const AdsManager_Quillfen& facade() { return ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen"); }

void hide_house_promotion(const char* request) {
    if (AdsManager_Quillfen* f = ads::live(AdsManager_Quillfen::instance, "AdsManager_Quillfen", request)) f->HideBig_CPAds();
}

std::string paid_text(const char* format, const AdValue& v) {
    return std::string(format) + " paid " + std::to_string(v.value) + " " + v.currency_code + ".";
}

// The log lines every full-screen format writes for the events that only log.
struct Lines {
    const char* name;  // "Interstitial ad"
    std::string paid(const AdValue& v) const { return paid_text(name, v); }
    std::string impression() const { return std::string(name) + " recorded an impression."; }
    std::string clicked() const { return std::string(name) + " was clicked."; }
    std::string opened() const { return std::string(name) + " full screen content opened."; }
    std::string failed(const AdError& e) const {
        return std::string(name) + " failed to open full screen content with error : " + e.to_string();
    }
};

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
    const char* failed;
    const char* null_ad;
    const char* loaded;
    bool direct_prefix;  // the failure and the success carry the direct network's prefix
    std::string tagged(const std::string& text) const { return direct_prefix ? ads::direct(text) : text; }
};

// The load answer every full-screen format handles alike: logged, and a loaded ad handed
// to `keep` while the manager lives.
template <class Ad, class Keep>
AdLoaded<Ad> on_load(Ref<AdmobManager> self, LoadLines lines, Keep keep) {
    return [self, lines, keep](std::shared_ptr<Ad> ad, const std::optional<AdError>& error) {
        if (error) {
            Log::error(lines.tagged(lines.failed + error->to_string()));
            return;
        }
        if (!ad) {
            Log::error(lines.null_ad);
            return;
        }
        Log::info(lines.tagged(lines.loaded + ad->response_info().to_string()));
        if (AdmobManager* m = self.get()) keep(*m, ad);
    };
}

}  // namespace

// ---- interstitial --------------------------------------------------------------------------

void AdmobManager::LoadInterstitialAd() {
    if (!may_request_ads("Interstitial ad")) return;
    if (_interstitialAd) DestroyInterstitialAd();
    Log::info(ads::direct("Loading interstitial ad."));
    Ref<AdmobManager> self(this);
    DirectAds::load_interstitial(
        facade().Admob_interstitialId, AdRequest{},
        on_load<InterstitialAd>(self,
                                {"Interstitial ad failed to load an ad with error : ",
                                 "Unexpected error: Interstitial load event fired with null ad and null error.",
                                 "Interstitial ad loaded with response : ", true},
                                [](AdmobManager& m, const std::shared_ptr<InterstitialAd>& ad) {
                                    m._interstitialAd = ad;
                                    m.RegisterEventHandlers(ad);
                                }));
}

void AdmobManager::ShowInterstitialAd() {
    if (_interstitialAd && _interstitialAd->can_show()) {
        Log::info(ads::direct("Showing interstitial ad."));
        _interstitialAd->show();
        PlayerPrefs::SetInt(keys::ShowingAD, 1);
        return;
    }
    LoadInterstitialAd();
    if (ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "ShowInterstitialAd"))
        mediation->ShowInterstitial();
    Log::error(ads::direct("Interstitial ad is not ready yet."));
}

void AdmobManager::DestroyInterstitialAd() {
    if (!_interstitialAd) return;
    Log::info("Destroying interstitial ad.");
    auto ad = std::move(_interstitialAd);
    ad->destroy();
}

void AdmobManager::LogResponseInterstitialInfo() {
    if (_interstitialAd) Log::info(_interstitialAd->response_info().to_string());
}

void AdmobManager::RegisterEventHandlers(const std::shared_ptr<InterstitialAd>& ad) {
    Lines lines{"Interstitial ad"};
    log_common_events(ad, lines);
    ad->events.opened.add([lines] {
        hide_house_promotion("the interstitial's opening");
        Log::info(lines.opened());
    });
    Ref<AdmobManager> self(this);
    ad->events.closed.add([self] {
        if (AdmobManager* m = self.get()) m->LoadInterstitialAd();
        hide_house_promotion("the interstitial's closing");
        PlayerPrefs::SetInt(keys::ShowingAD, 1);
        Log::info(ads::direct("Interstitial ad full screen content closed."));
    });
}

// ---- rewarded --------------------------------------------------------------------------------

void AdmobManager::LoadRewardedAd() {
    if (!may_request_ads("Rewarded ad")) return;
    if (_rewardedAd) DestroyRewardedAd();
    Log::info(ads::direct("Loading rewarded ad."));
    Ref<AdmobManager> self(this);
    DirectAds::load_rewarded(facade().Admob_rewardedId, AdRequest{},
                             on_load<RewardedAd>(self,
                                                 {"Rewarded ad failed to load an ad with error : ",
                                                  "Unexpected error: Rewarded load event fired with null ad and null error.",
                                                  "Rewarded ad loaded with response : ", true},
                                                 [](AdmobManager& m, const std::shared_ptr<RewardedAd>& ad) {
                                                     m._rewardedAd = ad;
                                                     m.RegisterEventHandlers(ad);
                                                 }));
}

void AdmobManager::ShowRewardedAd() {
    if (_rewardedAd && _rewardedAd->can_show()) {
        Log::info("Showing rewarded ad.");
        Ref<AdmobManager> self(this);
        _rewardedAd->show([self](const AdReward& reward) {
            if (AdmobManager* m = self.get()) m->OnRewardEarned(reward);
        });
        PlayerPrefs::SetInt(keys::ShowingAD, 1);
        return;
    }
    LoadRewardedAd();
    Log::error(ads::direct("Rewarded ad is not ready yet."));
    if (GameObject* requester = WatchRewardedVideoAd::callBackObject.get())
        world().send_message(*requester, "RewardedVideoFailed");
}

void AdmobManager::OnRewardEarned(const AdReward& reward) {
    if (GameObject* requester = WatchRewardedVideoAd::callBackObject.get()) world().send_message(*requester, "VideoWatches");
    Log::info(ads::direct("Rewarded ad granted a reward: " + ads::number(reward.amount) + " " + reward.type));
}

bool AdmobManager::HasAdmobRewardedAvailable() { return _rewardedAd && _rewardedAd->can_show(); }

void AdmobManager::DestroyRewardedAd() {
    if (!_rewardedAd) return;
    Log::info("Destroying rewarded ad.");
    auto ad = std::move(_rewardedAd);
    ad->destroy();
}

void AdmobManager::LogResponseRewardedInfo() {
    if (_rewardedAd) Log::info(_rewardedAd->response_info().to_string());
}

void AdmobManager::RegisterEventHandlers(const std::shared_ptr<RewardedAd>& ad) {
    Lines lines{"Rewarded ad"};
    log_common_events(ad, lines);
    ad->events.opened.add([lines] { Log::info(lines.opened()); });
    Ref<AdmobManager> self(this);
    ad->events.closed.add([self] {
        if (AdmobManager* m = self.get()) m->LoadRewardedAd();
        PlayerPrefs::SetInt(keys::ShowingAD, 1);
        Log::info(ads::direct("Rewarded ad full screen content closed."));
    });
}

// ---- app-open --------------------------------------------------------------------------------

void AdmobManager::LoadAppOpenAd() {
    if (!may_request_ads("App open ad")) return;
    if (_appOpenAd) DestroyAppOpenAd();
    Log::info("Loading app open ad.");
    Ref<AdmobManager> self(this);
    DirectAds::load_app_open(
        facade().Admob_OpenAppId, AdRequest{},
        on_load<AppOpenAd>(self,
                           {"App open ad failed to load an ad with error : ",
                            "Unexpected error: App open ad load event fired with  null ad and null error.",
                            "App open ad loaded with response : ", false},
                           [](AdmobManager& m, const std::shared_ptr<AppOpenAd>& ad) {
                               m._appOpenAd = ad;
                               m.isAppOpenLoaded = true;
                               m._expireTime = AdClock::now() + m.TIMEOUT;
                               m.RegisterEventHandlers(ad);
                           }));
}

void AdmobManager::ShowAppOpenAd() {
    if (_appOpenAd && _appOpenAd->can_show() && AdClock::now() < _expireTime) {
        Log::info("Showing app open ad.");
        _appOpenAd->show();
        return;
    }
    Log::error("App open ad is not ready yet.");
}

void AdmobManager::DestroyAppOpenAd() {
    if (!_appOpenAd) return;
    Log::info("Destroying app open ad.");
    auto ad = std::move(_appOpenAd);
    ad->destroy();
}

void AdmobManager::LogResponseAppOpenInfo() {
    if (_appOpenAd) Log::info(_appOpenAd->response_info().to_string());
}

void AdmobManager::RegisterEventHandlers(const std::shared_ptr<AppOpenAd>& ad) {
    Lines lines{"App open ad"};
    log_common_events(ad, lines);
    ad->events.opened.add([lines] { Log::info(lines.opened()); });
    Ref<AdmobManager> self(this);
    ad->events.closed.add([self] {
        Log::info("App open ad full screen content closed.");
        if (AdmobManager* m = self.get()) m->LoadAppOpenAd();
    });
}

// ---- return to the game --------------------------------------------------------------------

void AdmobManager::on_application_focus(bool focus) {
    if (focus) start_routine(*this, openAd());
}

Routine AdmobManager::openAd() {
    co_await fd::wait(0.5);
    // A full-screen ad was just closed: no app-open ad right after it.
    if (PlayerPrefs::GetInt(keys::ShowingAD) != 0) {
        PlayerPrefs::SetInt(keys::ShowingAD, 0);
        co_return;
    }
    ShowAppOpenAd();
}
