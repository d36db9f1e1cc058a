// The direct-network manager: consent, SDK start-up, the main banner and its hand-over
// to the mediation network, the diagnostics, and its registration.
#include "ads/direct_ad_manager.h"

#include "progress/game_state.h"

#include "ads/ads_facade.h"
#include "ads/mediation_ad_manager.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "progress/keys.h"

using namespace fd;

namespace {
// Takes the direct network from permission to a loaded main banner. start() and
// on_privacy_accepted() both feed PrivacyWait, and whichever completes it runs start_network(),
// which asks for consent and starts the SDK as soon as ads may be requested. A successful SDK
// start loads each ad format, and the banner's own events then drive the hand-over from the
// mediation banner. The instance, the start-up state and the test device ids live in this struct,
// outside the component, and are reset together.
struct DirectAdManagerState {
    Ref<DirectAdManager> instance;
    std::optional<bool> is_initialized;
    std::vector<std::string> test_device_ids;
};
const bool directadmanager_state_cleared = clear_on_reset<DirectAdManagerState>("DirectAdManager");
// The sandbox SDK forgets its start-up with the world; so does our record of it.
const bool directadmanager_state_follows_world =
    (layer_hooks::add_reset([] { game_held<DirectAdManagerState>() = {}; }), true);
}  // namespace

Ref<DirectAdManager>& DirectAdManager::instance() { return game_held<DirectAdManagerState>().instance; }
std::optional<bool>& DirectAdManager::is_initialized() { return game_held<DirectAdManagerState>().is_initialized; }
std::vector<std::string>& DirectAdManager::test_device_ids() { return game_held<DirectAdManagerState>().test_device_ids; }


void DirectAdManager::awake() {
    instance() = this;
    // The class-wide start-up state mirrors the SDK's: an SDK never asked to start (a new
    // run, or a fresh sandbox in tests) cannot be starting or started.
    test_device_ids() = Settings::global().test_device_ids();
    Ref<DirectAdManager> self(this);
    // The handler holds a Ref and looks the manager up on each event, so it does nothing once the
    // component is gone. The token is what on_destroy() needs to unsubscribe.
    app_state_token_ = DirectAds::app_state_changed().add([self](AppState s) {
        if (DirectAdManager* m = self.get()) m->on_app_state_changed(s);
    });
    consent_controller = get_component<ConsentController>();
    // The answer the player gave in an earlier run, as a device keeps it.
    switch (PlayerPrefs::GetInt(keys::ads_consent_answer)) {
        // 1 and 2 are the values keep_consent_answer() writes; anything else restores nothing.
        // Restoring here, before start(), lets start_network() see an earlier consent and start
        // the SDK without waiting for the consent step.
        case 1: ConsentController::restore_answer(ConsentStatus::Obtained); break;
        case 2: ConsentController::restore_answer(ConsentStatus::Required); break;
        default: break;
    }
    if (!consent_controller)
        Log::engine(LogLevel::Error, "ads: AdmobManager on " + game_object().path() +
                                         " has no ConsentController on its object; no direct ads are requested without one");
}

namespace {
void keep_consent_answer() {
    // An unanswered form must not overwrite the stored value, or the next run would restore an
    // answer the player never gave.
    if (!ConsentController::answered()) return;
    // Every status other than Obtained is stored as 2, which awake() restores as Required.
    PlayerPrefs::SetInt(keys::ads_consent_answer, ConsentController::status() == ConsentStatus::Obtained ? 1 : 2);
}
}  // namespace

void DirectAdManager::start() {
    if (privacy_.scene_started(ads::direct("waiting for the privacy policy to be accepted; no consent form and no ad before.")))
        start_network();
}

void DirectAdManager::on_privacy_accepted() {
    // Before the scene has started this only records the acceptance, and start() then finds the
    // wait complete.
    if (privacy_.gate_passed()) start_network();
}

void DirectAdManager::start_network() {
    // Both options are set ahead of the two paths that reach DirectAds::initialize() from here.
    // The event handlers touch components and scene objects, so they belong on the main thread.
    DirectAds::set_ios_app_pause_on_background(true);
    DirectAds::set_events_on_main_thread(true);
    // A restored consent starts the SDK at once. ask_consent() still runs to refresh the answer,
    // and its callback may call start_direct_ads() again, which then returns early.
    if (can_request_ads()) start_direct_ads();
    ask_consent();
    start_routine(*this, load_direct_ads());
}

void DirectAdManager::on_destroy() { DirectAds::app_state_changed().remove(app_state_token_); }

bool DirectAdManager::can_request_ads() const {
    // All three must hold. A manager without a ConsentController therefore never requests ads
    // through this check, whatever answer was restored.
    return privacy_.network_started() && consent_controller && consent_controller->can_request_ads();
}

bool DirectAdManager::may_request_ads(std::string_view what) {
    // Why: no ad is asked for before the player's consent allows it; the show requests
    // then find nothing loaded and fall back as usual.
    DirectAdManager* m = instance().get();
    // The live instance is asked, so callers outside the manager need no reference to it. With no
    // manager running the answer is false as well, and the consent line below is the one logged.
    if (m && m->can_request_ads()) return true;
    if (m && !m->privacy_.network_started()) {
        Log::info(ads::direct(std::string(what) + " request skipped: the privacy policy is not accepted yet."));
        return false;
    }
    Log::info(ads::direct(std::string(what) + " request skipped: consent to request ads is not given."));
    return false;
}

void DirectAdManager::ask_consent() {
    Log::info(ads::direct_sdk("gathering consent."));
    if (!consent_controller) return;  // said once when the manager was created
    ConsentRequest request;
    request.under_age_of_consent = false;
    request.debug_geography = false;
    request.test_device_ids = test_device_ids();
    // The answer can arrive after the component is gone, so the callback captures a Ref and not
    // the bare this pointer.
    Ref<DirectAdManager> self(this);
    consent_controller->gather_consent(request, [self](const std::optional<std::string>& error) {
        DirectAdManager* m = self.get();
        if (!m) return;
        // An empty error text counts as success. After a real error the steps below still run,
        // because an answer restored from an earlier run may allow ads even though this request
        // failed.
        if (error && !error->empty()) Log::error("Failed to gather consent with error: " + *error);
        else Log::info(ads::direct_sdk(std::string("consent updated: ") + consent_status_name(ConsentController::status())));
        keep_consent_answer();
        if (m->can_request_ads()) m->start_direct_ads();
    });
}

void DirectAdManager::show_privacy_options_form() {
    // Until the privacy gate is passed and the scene has started, the request is dropped without a
    // log line.
    if (!consent_controller || !privacy_.network_started()) return;
    Ref<DirectAdManager> self(this);
    consent_controller->show_privacy_options([self](const std::optional<std::string>& error) {
        DirectAdManager* m = self.get();
        if (!m) return;
        if (error && !error->empty()) Log::error("Failed to show the privacy options with error: " + *error);
        keep_consent_answer();
        // A changed answer can allow the first SDK start here. Consent taken back does not undo a
        // start; load_banner_ad() is then stopped by may_request_ads().
        if (m->can_request_ads()) m->start_direct_ads();
    });
}

void DirectAdManager::start_direct_ads() {
    // The test is for a value, not for true: false means a start is in progress, and that must
    // block a second one too.
    if (is_initialized().has_value()) return;
    // Set before initialize(), so that a callback running inside that call is not overwritten: its
    // true, or its reset after a failure, has to be the last word.
    is_initialized() = false;
    Log::info(ads::direct_sdk("Initializing."));
    Ref<DirectAdManager> self(this);
    DirectAds::initialize([self](const std::optional<InitStatus>& status) {
        if (!status) {
            Log::error(ads::direct_sdk("initialization failed."));
            is_initialized().reset();  // a later call may start again
            return;
        }
        if (status->adapters)
            for (const auto& [name, adapter] : *status->adapters)
                Log::info("Adapter " + name + " is " + adapter_state_name(adapter.state));
        Log::info(ads::direct(ads::direct_sdk("initialization complete.")));
        // Recorded before the manager is looked up, because the SDK has started even if this
        // component has gone meanwhile. Only the flag and the loads below need the component.
        is_initialized() = true;
        DirectAdManager* m = self.get();
        if (!m) return;
        m->is_direct_started = true;
        m->load_app_open_ad();
        m->load_banner_ad();
        m->load_interstitial_ad();
        m->load_rewarded_ad();
    });
}

Routine DirectAdManager::load_direct_ads() {
    // Gives the SDK start and the first loads a moment. If the start takes longer and nothing else
    // has made a banner view, banner_view is still null and show_banner_ad() does nothing.
    co_await fd::wait(1.0);
    show_banner_ad();
    show_app_open_ad();
}

// ---- main banner ---------------------------------------------------------------------------

void DirectAdManager::create_banner_view() {
    Log::info("Creating banner view.");
    // A new view replaces the old one, so the manager holds at most one main banner.
    if (banner_view) destroy_banner_ad();
    // Throws a NullReference when no facade has handed over a configuration or it has been
    // withdrawn, so this needs an awake facade on the same object.
    const ads::Config& config = config_.get();
    AdSize size;
    switch (config.direct_banner_type) {
        case ads::DirectBannerType::Banner: size = AdSize::banner(); break;
        case ads::DirectBannerType::IABBanner: size = AdSize::iab_banner(); break;
        case ads::DirectBannerType::Adaptive: size = AdSize::adaptive_banner(AdSize::kFullWidth); break;
        default: return;  // no such size: the game goes without a main banner
    }
    // The position is converted by number, so ads::AdPosition must keep the same values as the
    // SDK's enum: BottomRight is passed on as 5.
    banner_view = DirectAds::create_banner_view(config.direct_banner_id, size,
                                                static_cast<AdPosition>(static_cast<int>(config.direct_banner_position)));
    // The handlers are attached before load_banner_ad() calls load(), so a quick result is not
    // missed.
    listen_to_ad_events();
    Log::info(ads::direct(":Banner view created"));
}

void DirectAdManager::load_banner_ad() {
    if (!may_request_ads("Banner ad")) return;
    // An existing view is loaded again and not rebuilt, which keeps its handlers attached once.
    if (!banner_view) create_banner_view();
    // Still null when the configured banner type matches no known size.
    if (!banner_view) return;
    Log::info(ads::direct(":Banner loading.."));
    banner_view->load(AdRequest{});
}

void DirectAdManager::show_banner_ad() {
    if (banner_view) banner_view->show();
}

void DirectAdManager::hide_banner_ad() {
    if (!banner_view) return;
    Log::info(ads::direct(":Banner Hide"));
    banner_view->hide();
}

void DirectAdManager::destroy_banner_ad() {
    if (!banner_view) return;
    Log::info(ads::direct(":Banner DestroyAd"));
    auto view = std::move(banner_view);  // forgotten before the SDK hears of it
    // The local pointer keeps the view alive through this call, while a handler that runs
    // meanwhile already sees banner_view as null.
    view->destroy();
}

void DirectAdManager::log_response_banner_info() {
    if (!banner_view) return;
    if (auto info = banner_view->response_info()) Log::info(info->to_string());
}

void DirectAdManager::listen_to_ad_events() {
    Ref<DirectAdManager> self(this);
    // The handlers are stored inside the view's own events. A shared_ptr captured there would make
    // the view own itself, and it would never be freed.
    std::weak_ptr<BannerView> weak = banner_view;
    BannerEvents& ev = banner_view->events;
    ev.loaded.add([self, weak] {
        auto view = weak.lock();
        // If the view has been released by now, the line is logged with an empty response text.
        auto info = view ? view->response_info() : std::nullopt;
        Log::info("Banner view loaded an ad with response : " + (info ? info->to_string() : std::string()));
        Log::info(ads::direct(":Banner Loaded"));
        DirectAdManager* m = self.get();
        if (!m) return;
        m->is_banner_loaded = true;
        // The direct banner takes over: the mediation banner is removed, then the facade's
        // banner_ads_cp panel is switched off. A missing mediation manager is only logged and the
        // panel step still follows.
        if (MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "the direct banner's hand-back"))
            mediation->destroy_banner();
        // Unlike the lookup above, this one throws when no facade is running, so it stands last,
        // after the flag is set and the mediation banner is gone.
        ads::require(AdsFacade::instance(), "AdsManager_Quillfen").banner_ads_cp->set_active(false);
    });
    ev.load_failed.add([self](const AdError& e) {
        Log::error("Banner view failed to load an ad with error : " + e.to_string());
        Log::info(ads::direct(":Banner loadtoFailed"));
        DirectAdManager* m = self.get();
        if (!m || m->banner_view || m->is_banner_loaded) return;
        if (MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "the mediation banner fallback"))
            mediation->load_banner();
    });
    ev.paid.add([](const AdValue& v) { Log::info("Banner view paid " + std::to_string(v.value) + " " + v.currency_code + "."); });
    ev.impression.add([] { Log::info("Banner view recorded an impression."); });
    ev.clicked.add([] { Log::info("Banner view was clicked."); });
    ev.opened.add([] {
        Log::info("Banner view full screen content opened.");
        Log::info(ads::direct(":Banner Show"));
    });
    ev.closed.add([] { Log::info("Banner view full screen content closed."); });
}

void DirectAdManager::on_app_state_changed(AppState state) { Log::info(std::string("App State changed to : ") + app_state_name(state)); }

void DirectAdManager::open_ad_inspector() {
    Log::info("Opening ad Inspector.");
    DirectAds::open_ad_inspector([](const std::optional<AdError>& error) {
        // No error value means the inspector opened.
        if (error) Log::info("Ad Inspector failed to open with error: " + error->to_string());
        else Log::info("Ad Inspector opened successfully.");
    });
}

// ---- registration --------------------------------------------------------------------------

void DirectAdManager::bind(Bind<DirectAdManager>& b) {
    // The quoted names are the outside names of these members and differ from the C++ ones, as
    // isAdmobInitialized does for is_direct_started. Renaming a method here leaves them valid;
    // changing a string does not.
    b.field("isAdmobInitialized", &DirectAdManager::is_direct_started)
        .field("isBannerLoaded", &DirectAdManager::is_banner_loaded)
        .field("isAppOpenLoaded", &DirectAdManager::is_app_open_loaded)
        .op("OnPrivacyAccepted", &DirectAdManager::on_privacy_accepted)
        .op("ShowPrivacyOptionsForm", &DirectAdManager::show_privacy_options_form)
        .op("CreateBannerView", &DirectAdManager::create_banner_view)
        .op("LoadBannerAd", &DirectAdManager::load_banner_ad)
        .op("ShowBannerAd", &DirectAdManager::show_banner_ad)
        .op("HideBannerAd", &DirectAdManager::hide_banner_ad)
        .op("DestroyBannerAd", &DirectAdManager::destroy_banner_ad)
        .op("LogResponseBannerInfo", &DirectAdManager::log_response_banner_info)
        .op("OpenAdInspector", &DirectAdManager::open_ad_inspector)
        .op("LoadInterstitialAd", &DirectAdManager::load_interstitial_ad)
        .op("ShowInterstitialAd", &DirectAdManager::show_interstitial_ad)
        .op("DestroyInterstitialAd", &DirectAdManager::destroy_interstitial_ad)
        .op("LogResponseInterstitialInfo", &DirectAdManager::log_response_interstitial_info)
        .op("LoadRewardedAd", &DirectAdManager::load_rewarded_ad)
        .op("ShowRewardedAd", &DirectAdManager::show_rewarded_ad)
        .op("DestroyRewardedAd", &DirectAdManager::destroy_rewarded_ad)
        .op("LogResponseRewardedInfo", &DirectAdManager::log_response_rewarded_info)
        .op("LoadAppOpenAd", &DirectAdManager::load_app_open_ad)
        .op("ShowAppOpenAd", &DirectAdManager::show_app_open_ad)
        .op("DestroyAppOpenAd", &DirectAdManager::destroy_app_open_ad)
        .op("LogResponseAppOpenInfo", &DirectAdManager::log_response_app_open_info);
}
// The same name is passed to ads::live() by the facade, so the missing-manager error line names
// the component as it is registered.
FD_REGISTER_AS(DirectAdManager, "AdmobManager");
