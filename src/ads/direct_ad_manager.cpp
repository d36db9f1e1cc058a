// The direct-network manager: consent, SDK start-up, the main banner and its hand-over
// to the mediation network, the diagnostics, and its registration.
#include "ads/direct_ad_manager.h"

#include "ads/ads_facade.h"
#include "ads/mediation_ad_manager.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

using namespace fd;

Ref<AdmobManager> AdmobManager::instance;
std::optional<bool> AdmobManager::_isInitialized;
std::vector<std::string> AdmobManager::TestDeviceIds;

void AdmobManager::awake() {
    instance = this;
    // The class-wide start-up state mirrors the SDK's: an SDK never asked to start (a new
    // run, or a fresh sandbox in tests) cannot be starting or started.
    if (DirectAds::initialize_calls() == 0) _isInitialized.reset();
    TestDeviceIds = Settings::global().test_device_ids();
    Ref<AdmobManager> self(this);
    app_state_token_ = DirectAds::app_state_changed().add([self](AppState s) {
        if (AdmobManager* m = self.get()) m->OnAppStateChanged(s);
    });
    _consentController = get_component<ConsentController>();
    if (!_consentController)
        Log::engine(LogLevel::Error, "ads: AdmobManager on " + game_object().path() +
                                         " has no ConsentController on its object; no direct ads are requested without one");
}

void AdmobManager::start() {
    if (privacy_.scene_started(ads::direct("waiting for the privacy policy to be accepted; no consent form and no ad before.")))
        start_network();
}

void AdmobManager::OnPrivacyAccepted() {
    if (privacy_.gate_passed()) start_network();
}

void AdmobManager::start_network() {
    DirectAds::set_ios_app_pause_on_background(true);
    DirectAds::set_events_on_main_thread(true);
    if (can_request_ads()) InitializeGoogleMobileAds();
    InitializeGoogleMobileAdsConsent();
    start_routine(*this, LoadAdmobAds());
}

void AdmobManager::on_destroy() { DirectAds::app_state_changed().remove(app_state_token_); }

bool AdmobManager::can_request_ads() const {
    return privacy_.network_started() && _consentController && _consentController->can_request_ads();
}

bool AdmobManager::may_request_ads(std::string_view what) {
    // Why: no ad is asked for before the player's consent allows it; the show requests
    // then find nothing loaded and fall back as usual.
    AdmobManager* m = instance.get();
    if (m && m->can_request_ads()) return true;
    if (m && !m->privacy_.network_started()) {
        Log::info(ads::direct(std::string(what) + " request skipped: the privacy policy is not accepted yet."));
        return false;
    }
    Log::info(ads::direct(std::string(what) + " request skipped: consent to request ads is not given."));
    return false;
}

void AdmobManager::InitializeGoogleMobileAdsConsent() {
    Log::info(ads::direct_sdk("gathering consent."));
    if (!_consentController) return;  // said once when the manager was created
    ConsentRequest request;
    request.under_age_of_consent = false;
    request.debug_geography = false;
    request.test_device_ids = TestDeviceIds;
    Ref<AdmobManager> self(this);
    _consentController->gather_consent(request, [self](const std::optional<std::string>& error) {
        AdmobManager* m = self.get();
        if (!m) return;
        if (error && !error->empty()) Log::error("Failed to gather consent with error: " + *error);
        else Log::info(ads::direct_sdk(std::string("consent updated: ") + consent_status_name(ConsentController::status())));
        if (m->can_request_ads()) m->InitializeGoogleMobileAds();
    });
}

void AdmobManager::InitializeGoogleMobileAds() {
    if (_isInitialized.has_value()) return;
    _isInitialized = false;
    Log::info(ads::direct_sdk("Initializing."));
    Ref<AdmobManager> self(this);
    DirectAds::initialize([self](const std::optional<InitStatus>& status) {
        if (!status) {
            Log::error(ads::direct_sdk("initialization failed."));
            _isInitialized.reset();  // a later call may start again
            return;
        }
        if (status->adapters)
            for (const auto& [name, adapter] : *status->adapters)
                Log::info("Adapter " + name + " is " + adapter_state_name(adapter.state));
        Log::info(ads::direct(ads::direct_sdk("initialization complete.")));
        _isInitialized = true;
        AdmobManager* m = self.get();
        if (!m) return;
        m->isAdmobInitialized = true;
        m->LoadAppOpenAd();
        m->LoadBannerAd();
        m->LoadInterstitialAd();
        m->LoadRewardedAd();
    });
}

Routine AdmobManager::LoadAdmobAds() {
    co_await fd::wait(1.0);
    ShowBannerAd();
    ShowAppOpenAd();
}

// ---- main banner ---------------------------------------------------------------------------

void AdmobManager::CreateBannerView() {
    Log::info("Creating banner view.");
    if (_bannerView) DestroyBannerAd();
    const AdsManager_Quillfen& facade = ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen");
    AdSize size;
    switch (facade.admobBannerType) {
        case AdsManager_Quillfen::AdmobBannerType::Banner: size = AdSize::banner(); break;
        case AdsManager_Quillfen::AdmobBannerType::IABBanner: size = AdSize::iab_banner(); break;
        case AdsManager_Quillfen::AdmobBannerType::ADAPTIVE: size = AdSize::adaptive_banner(AdSize::kFullWidth); break;
        default: return;  // no such size: the game goes without a main banner
    }
    _bannerView = DirectAds::create_banner_view(facade.Admob_BannerId, size,
                                                static_cast<AdPosition>(static_cast<int>(facade.admobBannerPosition)));
    ListenToAdEvents();
    Log::info(ads::direct(":Banner view created"));
}

void AdmobManager::LoadBannerAd() {
    if (!may_request_ads("Banner ad")) return;
    if (!_bannerView) CreateBannerView();
    if (!_bannerView) return;
    Log::info(ads::direct(":Banner loading.."));
    _bannerView->load(AdRequest{});
}

void AdmobManager::ShowBannerAd() {
    if (_bannerView) _bannerView->show();
}

void AdmobManager::HideBannerAd() {
    if (!_bannerView) return;
    Log::info(ads::direct(":Banner Hide"));
    _bannerView->hide();
}

void AdmobManager::DestroyBannerAd() {
    if (!_bannerView) return;
    Log::info(ads::direct(":Banner DestroyAd"));
    auto view = std::move(_bannerView);  // forgotten before the SDK hears of it
    view->destroy();
}

void AdmobManager::LogResponseBannerInfo() {
    if (!_bannerView) return;
    if (auto info = _bannerView->response_info()) Log::info(info->to_string());
}

void AdmobManager::ListenToAdEvents() {
    Ref<AdmobManager> self(this);
    std::weak_ptr<BannerView> weak = _bannerView;
    BannerEvents& ev = _bannerView->events;
    ev.loaded.add([self, weak] {
        auto view = weak.lock();
        auto info = view ? view->response_info() : std::nullopt;
        Log::info("Banner view loaded an ad with response : " + (info ? info->to_string() : std::string()));
        Log::info(ads::direct(":Banner Loaded"));
        AdmobManager* m = self.get();
        if (!m) return;
        m->isBannerLoaded = true;
        if (ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "the direct banner's hand-back"))
            mediation->DestroyBanner();
        ads::require(AdsManager_Quillfen::instance, "AdsManager_Quillfen").bannerAds_CP->set_active(false);
    });
    ev.load_failed.add([self](const AdError& e) {
        Log::error("Banner view failed to load an ad with error : " + e.to_string());
        Log::info(ads::direct(":Banner loadtoFailed"));
        AdmobManager* m = self.get();
        if (!m || m->_bannerView || m->isBannerLoaded) return;
        if (ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "the mediation banner fallback"))
            mediation->LoadBanner();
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

void AdmobManager::OnAppStateChanged(AppState state) { Log::info(std::string("App State changed to : ") + app_state_name(state)); }

void AdmobManager::OpenAdInspector() {
    Log::info("Opening ad Inspector.");
    DirectAds::open_ad_inspector([](const std::optional<AdError>& error) {
        if (error) Log::info("Ad Inspector failed to open with error: " + error->to_string());
        else Log::info("Ad Inspector opened successfully.");
    });
}

// ---- registration --------------------------------------------------------------------------

void AdmobManager::bind(Bind<AdmobManager>& b) {
    b.field("isAdmobInitialized", &AdmobManager::isAdmobInitialized)
        .field("isBannerLoaded", &AdmobManager::isBannerLoaded)
        .field("isAppOpenLoaded", &AdmobManager::isAppOpenLoaded)
        .op("OnPrivacyAccepted", &AdmobManager::OnPrivacyAccepted)
        .op("CreateBannerView", &AdmobManager::CreateBannerView)
        .op("LoadBannerAd", &AdmobManager::LoadBannerAd)
        .op("ShowBannerAd", &AdmobManager::ShowBannerAd)
        .op("HideBannerAd", &AdmobManager::HideBannerAd)
        .op("DestroyBannerAd", &AdmobManager::DestroyBannerAd)
        .op("LogResponseBannerInfo", &AdmobManager::LogResponseBannerInfo)
        .op("OpenAdInspector", &AdmobManager::OpenAdInspector)
        .op("LoadInterstitialAd", &AdmobManager::LoadInterstitialAd)
        .op("ShowInterstitialAd", &AdmobManager::ShowInterstitialAd)
        .op("DestroyInterstitialAd", &AdmobManager::DestroyInterstitialAd)
        .op("LogResponseInterstitialInfo", &AdmobManager::LogResponseInterstitialInfo)
        .op("LoadRewardedAd", &AdmobManager::LoadRewardedAd)
        .op("ShowRewardedAd", &AdmobManager::ShowRewardedAd)
        .op("DestroyRewardedAd", &AdmobManager::DestroyRewardedAd)
        .op("LogResponseRewardedInfo", &AdmobManager::LogResponseRewardedInfo)
        .op("LoadAppOpenAd", &AdmobManager::LoadAppOpenAd)
        .op("ShowAppOpenAd", &AdmobManager::ShowAppOpenAd)
        .op("DestroyAppOpenAd", &AdmobManager::DestroyAppOpenAd)
        .op("LogResponseAppOpenInfo", &AdmobManager::LogResponseAppOpenInfo);
}
FD_REGISTER(AdmobManager);
