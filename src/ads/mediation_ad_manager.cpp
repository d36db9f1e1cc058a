// The mediation-network manager's requests: start-up, interstitials with the
// house-promotion fallback, rewarded videos, the fallback banner and the test suite.
#include "ads/mediation_ad_manager.h"

#include "progress/game_state.h"

#include "ads/direct_ad_manager.h"
#include "ads/ads_facade.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

using namespace fd;

namespace {
// Kept through game_held and registered with clear_on_reset instead of living in plain statics, so
// that a reset does not carry an old manager or banner state into the next game.
struct MediationAdManagerState {
    Ref<MediationAdManager> instance;
    bool banner_is_loaded = false;
};
// The value itself is not read in this file; the constant is there so that its initialiser
// registers the state during static initialisation.
const bool mediationadmanager_state_cleared = clear_on_reset<MediationAdManagerState>("MediationAdManager");
}  // namespace

// Returns a reference into the held state, which is what lets awake() assign through it.
Ref<MediationAdManager>& MediationAdManager::instance() { return game_held<MediationAdManagerState>().instance; }
bool& MediationAdManager::banner_is_loaded() { return game_held<MediationAdManagerState>().banner_is_loaded; }


// The latest manager to wake replaces an earlier one.
void MediationAdManager::awake() { instance() = this; }

// Together with on_privacy_accepted() this waits for two conditions, the scene's start and the
// privacy gate. Whichever comes second starts the routine.
void MediationAdManager::start() {
    if (privacy_.scene_started(ads::tagged("waiting for the privacy policy to be accepted before starting the mediation network")))
        start_routine(*this, wait());
}

void MediationAdManager::on_privacy_accepted() {
    if (privacy_.gate_passed()) start_routine(*this, wait());
}

Routine MediationAdManager::wait() {
    // Qualified on purpose: inside the class a plain `wait` finds the member routine, which takes
    // no argument.
    co_await fd::wait(1.0);
    start_mediation();
}

// `what` becomes the beginning of the log line, so it should read as its subject, as in "the
// banner load skipped: ...".
bool MediationAdManager::may_ask(const char* what) const {
    if (privacy_.network_started()) return true;
    Log::info(ads::tagged(std::string(what) + " skipped: the privacy policy is not accepted yet"));
    return false;
}

void MediationAdManager::start_mediation() {
    if (!may_ask("the mediation start-up")) return;
    // No guard against a second run: the network itself ignores a repeated start.
    Log::info(ads::tagged("validating the mediation network's integration"));
    MediationAds::validate_integration();
    Log::info(ads::tagged("engine version " + Application::version()));
    Log::info(ads::tagged("starting the mediation network"));
    // Initialisation comes before the first load below. That load does not wait for the completion
    // callback, whose handler just logs.
    MediationAds::init(config_.get().mediation_app_id);
    load_interstitial();
}

void MediationAdManager::load_interstitial() {
    if (!may_ask("the interstitial load")) return;
    Log::info(ads::tagged("LoadInterstitialButtonClicked"));
    MediationAds::load_interstitial();
}

void MediationAdManager::show_interstitial() { present_interstitial("", true); }

// A named placement gets no house promotion when the network has nothing ready; the overload
// without arguments does.
void MediationAdManager::show_interstitial(std::string placement) { present_interstitial(placement, false); }

void MediationAdManager::present_interstitial(const std::string& placement, bool house_promotion_fallback) {
    Log::info(ads::tagged("ShowInterstitialButtonClicked"));
    if (!may_ask("the interstitial request")) return;
    // When an ad is ready, no new load is requested here; the closed handler does that once the
    // player is done with it.
    if (MediationAds::is_interstitial_ready()) {
        MediationAds::show_interstitial(placement);
        return;
    }
    if (house_promotion_fallback)
        if (AdsFacade* facade = ads::live(AdsFacade::instance(), "AdsManager_Quillfen", "ShowInterstitial"))
            facade->show_big_cp_ads();
    // Runs with or without the house promotion, so that a later request can find an ad. It goes
    // straight to the network because may_ask() has already passed above.
    MediationAds::load_interstitial();
    Log::info(ads::tagged("the mediation interstitial is not ready yet"));
}

void MediationAdManager::show_rewarded_video() { present_rewarded_video(""); }

void MediationAdManager::show_rewarded_video(std::string placement) { present_rewarded_video(placement); }

// An empty placement stands for the call without arguments. When no video is available the request
// ends with a log line, and no load is requested.
void MediationAdManager::present_rewarded_video(const std::string& placement) {
    Log::info(ads::tagged("ShowRewardedVideoButtonClicked"));
    if (!may_ask("the rewarded video request")) return;
    if (MediationAds::is_rewarded_video_available()) MediationAds::show_rewarded_video(placement);
    else Log::info(ads::tagged("no mediation rewarded video is available"));
}

// Read from the network at every call, with no cached copy that could go stale.
bool MediationAdManager::has_mediation_rewarded() { return MediationAds::is_rewarded_video_available(); }

void MediationAdManager::load_banner() {
    DirectAdManager* direct = ads::live(DirectAdManager::instance(), "AdmobManager", "LoadBanner");
    // A loaded direct banner takes precedence, and the request ends silently. A missing direct
    // manager does not block the mediation banner.
    if (direct && direct->is_banner_loaded) return;
    if (!may_ask("the banner load")) return;
    Log::info(ads::tagged("loadBannerButtonClicked_Open"));
    // The configuration and the SDK each have an enum of this name, so the value is translated.
    // Anything other than Top ends up at the bottom.
    MediationAds::load_banner(AdSize::banner(), config_.get().ads_position == ads::MediationBannerPosition::Top
                                                    ? MediationBannerPosition::Top
                                                    : MediationBannerPosition::Bottom);
}

void MediationAdManager::destroy_banner() {
    Log::info(ads::tagged("loadBannerButtonClicked_Destory"));
    MediationAds::destroy_banner();
}

void MediationAdManager::test_suite_open() { MediationAds::launch_test_suite(); }

// Both directions, pausing and resuming, are passed on to the network, and neither depends on the
// privacy gate.
void MediationAdManager::on_application_pause(bool is_paused) {
    Log::info(ads::tagged(std::string("application pause: ") + (is_paused ? "True" : "False")));
    MediationAds::on_application_pause(is_paused);
}

// Ties operation names to methods. The names are plain strings, so the compiler does not notice
// when a caller and this list drift apart. The casts pick one overload each, since the address of
// an overloaded method is ambiguous by itself.
void MediationAdManager::bind(Bind<MediationAdManager>& b) {
    b.op("OnPrivacyAccepted", &MediationAdManager::on_privacy_accepted)
        .op("Initialized_IronSource", &MediationAdManager::start_mediation)
        .op("LoadInterstitial", &MediationAdManager::load_interstitial)
        .op("ShowInterstitial", static_cast<void (MediationAdManager::*)()>(&MediationAdManager::show_interstitial))
        .op("ShowInterstitial", static_cast<void (MediationAdManager::*)(std::string)>(&MediationAdManager::show_interstitial))
        .op("ShowRewardedVideo", static_cast<void (MediationAdManager::*)()>(&MediationAdManager::show_rewarded_video))
        .op("ShowRewardedVideo", static_cast<void (MediationAdManager::*)(std::string)>(&MediationAdManager::show_rewarded_video))
        .op("LoadBanner", &MediationAdManager::load_banner)
        .op("DestroyBanner", &MediationAdManager::destroy_banner)
        .op("TestSuite_Open", &MediationAdManager::test_suite_open);
}
// The same name that the direct manager gives to ads::live when it looks for this manager.
FD_REGISTER_AS(MediationAdManager, "ISAdsManager");
