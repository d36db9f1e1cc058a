// The direct-network manager: consent and start-up, the main banner and its hand-over,
// the interstitial fallback chain, the app-open ad on return and after four hours.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "ads/ads_startup.h"
#include "ads_fixture.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"

namespace fd::test {
namespace {

// Plays the advertising scene against the sandbox networks and judges the direct manager by
// network state, stored flags and captured log lines. Whatever has to shape the start-up is
// configured before start(), because start() loads the scene and then lets three seconds pass, in
// which the first loads are made. Log::clear_capture() afterwards separates the lines of the step
// under test from those of the start-up. Tests that run through a table reset the world for each
// row, since their counts and states are compared row by row.
class DirectManagerTest : public AdsTest {};

TEST_F(DirectManagerTest, ConsentDecidesWhetherTheSdkStartsAndAdsAreRequested) {
    const struct {
        ConsentStatus stored;
        ConsentStatus form_answer;  // what the player answers if the form shows
        bool starts;
    } cases[] = {
        {ConsentStatus::Obtained, ConsentStatus::Obtained, true},
        {ConsentStatus::NotRequired, ConsentStatus::Obtained, true},
        {ConsentStatus::Unknown, ConsentStatus::Obtained, true},   // after the form
        {ConsentStatus::Required, ConsentStatus::Required, false},  // the player declines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(consent_status_name(c.stored));
        world().reset();
        Log::clear_capture();
        PlayerPrefs::SetInt(keys::privacy_policy, 1);
        ConsentController::set_situation(c.stored);
        ConsentController::config().form_answer = c.form_answer;
        load(kAdsScene);
        frames(1);
        ASSERT_TRUE(ConsentController::last_request());
        seconds(1.0);
        if (AdScreen::consent_form_showing()) {
            ASSERT_TRUE(ConsentController::answer_form(c.form_answer));
        }
        seconds(2.0);

        EXPECT_EQ(DirectAds::initialize_calls(), c.starts ? 1 : 0);
        EXPECT_EQ(direct().is_direct_started, c.starts);
        EXPECT_EQ(count_logged("DirectAds Initializing."), c.starts ? 1 : 0);
        EXPECT_TRUE(logged("DirectAds gathering consent."));
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen, AdFormat::Banner})
            EXPECT_EQ(DirectAds::state(f) != AdState::None, c.starts) << ad_format_name(f);

        if (c.starts) continue;

        // Show requests without consent load nothing and say so; the interstitial still
        // falls through to the mediation network, the rewarded ad reports failure.
        Log::clear_capture();
        direct().show_interstitial_ad();
        direct().show_rewarded_ad();
        seconds(1.0);
        EXPECT_TRUE(logged("[Ads] Direct Interstitial ad request skipped: consent to request ads is not given."));
        EXPECT_TRUE(logged("[Ads] Direct Rewarded ad request skipped: consent to request ads is not given."));
        EXPECT_TRUE(logged("[Ads] ShowInterstitialButtonClicked"));
        EXPECT_TRUE(logged("[Ads] Direct Rewarded ad is not ready yet."));
        EXPECT_EQ(DirectAds::state(AdFormat::Interstitial), AdState::None);
        EXPECT_EQ(DirectAds::state(AdFormat::Rewarded), AdState::None);
    }
}

// The player's answer to the form is kept: a later start asks no more (a decline is an
// answer too), and only the privacy options from Settings bring the form back.
TEST_F(DirectManagerTest, AnAnsweredConsentFormIsNotAskedAgainUntilSettingsOpenIt) {
    const struct {
        ConsentStatus answer;
        int kept;
        bool starts;
    } cases[] = {{ConsentStatus::Obtained, 1, true}, {ConsentStatus::Required, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(consent_status_name(c.answer));
        // The first start: the form, answered.
        world().reset();
        PlayerPrefs::SetInt(keys::ads_consent_answer, 0);
        PlayerPrefs::SetInt(keys::privacy_policy, 1);
        ConsentController::set_situation(ConsentStatus::Unknown);
        ConsentController::config().form_answer = c.answer;
        load(kAdsScene);
        seconds(2.0);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::ads_consent_answer), c.kept);
        EXPECT_EQ(direct().is_direct_started, c.starts);

        // The next start: the device has only what the game kept; no form shows.
        Engine::get().reset();
        PlayerPrefs::SetInt(keys::privacy_policy, 1);
        PlayerPrefs::SetInt(keys::ads_consent_answer, c.kept);
        ConsentController::config().form_answer = ConsentStatus::Obtained;  // were it asked
        load(kAdsScene);
        bool form = false;
        for (int i = 0; i < 120; ++i) {
            frames(1);
            form |= AdScreen::consent_form_showing();
        }
        EXPECT_FALSE(form);
        EXPECT_EQ(direct().is_direct_started, c.starts);
        EXPECT_EQ(ConsentController::status(), c.answer);

        // Settings' privacy choices: the form again, and the new answer kept.
        direct().show_privacy_options_form();
        seconds(2.0);
        EXPECT_EQ(ConsentController::status(), ConsentStatus::Obtained);
        EXPECT_EQ(PlayerPrefs::GetInt(keys::ads_consent_answer), 1);
        EXPECT_TRUE(direct().is_direct_started);
    }
}

TEST_F(DirectManagerTest, ConsentGatheredTheNormalWayStartsTheSdkOnceAndListsTheTestDevices) {
    const Settings saved = Settings::global();
    const std::string file = ::testing::TempDir() + "ads_test_settings.yaml";
    std::ofstream(file) << "test_device_ids: [SIMULATOR, 0f0e0d0c-0b0a-0908-0706-050403020100]\n";
    std::vector<std::string> errors;
    ASSERT_TRUE(Settings::global().load(file, errors));
    start(ConsentStatus::Obtained);
    Settings::global() = saved;
    EXPECT_EQ(ConsentController::last_request()->test_device_ids,
              (std::vector<std::string>{"SIMULATOR", "0f0e0d0c-0b0a-0908-0706-050403020100"}));
    // Scene start asked first; the consent handler's later call found it under way.
    EXPECT_EQ(DirectAds::initialize_calls(), 1);
    EXPECT_EQ(count_logged("DirectAds Initializing."), 1);
    EXPECT_TRUE(logged("DirectAds consent updated: Obtained"));
    EXPECT_TRUE(DirectAdManager::is_initialized().value_or(false));
    EXPECT_FALSE(ConsentController::last_request()->under_age_of_consent);
    EXPECT_TRUE(DirectAds::events_on_main_thread());
    EXPECT_TRUE(DirectAds::ios_app_pause_on_background());
    // Adapter lines in the network's order, then the completion and the four loads in order.
    auto lines = log_lines();
    auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
    EXPECT_LT(at("Adapter sandbox.display is Ready"), at("Adapter sandbox.video is NotReady"));
    EXPECT_LT(at("Adapter sandbox.video is NotReady"), at("[Ads] Direct DirectAds initialization complete."));
    EXPECT_LT(at("[Ads] Direct DirectAds initialization complete."), at("Loading app open ad."));
    EXPECT_LT(at("Loading app open ad."), at("[Ads] Direct:Banner loading.."));
    EXPECT_LT(at("[Ads] Direct:Banner loading.."), at("[Ads] Direct Loading interstitial ad."));
    EXPECT_LT(at("[Ads] Direct Loading interstitial ad."), at("[Ads] Direct Loading rewarded ad."));
    EXPECT_NE(at("[Ads] Direct Loading rewarded ad."), static_cast<long>(lines.size()));
}

TEST_F(DirectManagerTest, AFailedStartUpReturnsToNotStartedAndLoadsNothing) {
    DirectAds::config().init = DirectAdsConfig::Init::Failed;
    start();
    EXPECT_TRUE(logged("DirectAds initialization failed."));
    EXPECT_FALSE(DirectAdManager::is_initialized().has_value());
    EXPECT_FALSE(direct().is_direct_started);
    EXPECT_EQ(DirectAds::state(AdFormat::Interstitial), AdState::None);
    // A start-up status without an adapter map still completes, without adapter lines.
    world().reset();
    Log::clear_capture();
    DirectAds::config().init = DirectAdsConfig::Init::NoAdapterMap;
    start();
    EXPECT_TRUE(logged("[Ads] Direct DirectAds initialization complete."));
    EXPECT_FALSE(logged("Adapter sandbox.display is Ready"));
    EXPECT_TRUE(direct().is_direct_started);
}

TEST_F(DirectManagerTest, MediationStartsTwiceAtStartUpEvenWithTheGamePaused) {
    PlayerPrefs::SetInt(keys::privacy_policy, 1);
    ConsentController::set_situation(ConsentStatus::Obtained);
    load(kAdsScene);
    world().set_time_scale(0);
    seconds(3.0);
    // The scaled one-second start-up waits; the real-time 2.5 s one does not.
    EXPECT_EQ(MediationAds::init_calls(), 1);
    EXPECT_EQ(MediationAds::app_key(), "test-mediation-key");
    world().set_time_scale(1);
    seconds(1.0);
    EXPECT_EQ(MediationAds::init_calls(), 2);
    EXPECT_EQ(count_logged("[Ads] starting the mediation network"), 2);
    EXPECT_EQ(count_logged("[Ads] LoadInterstitialButtonClicked"), 2);
    // Each CallAdsNow asks once more, 2.5 s of real time later.
    find("AdsStartup")->get_component<AdsStartup>()->call_ads_now();
    world().set_time_scale(0);
    seconds(2.4);
    EXPECT_EQ(MediationAds::init_calls(), 2);
    seconds(0.2);
    EXPECT_EQ(MediationAds::init_calls(), 3);
}

// A first start: until the privacy gate is passed neither network hears anything — no
// consent request, no start-up, no load, even for requests that reach the managers — and
// the gate's call then runs the start-up a later start runs at once.
TEST_F(DirectManagerTest, NothingOfEitherNetworkRunsBeforeThePrivacyGate) {
    ConsentController::set_situation(ConsentStatus::Unknown);
    load(kAdsScene);
    seconds(4.0);
    direct().show_interstitial_ad();
    direct().show_rewarded_ad();
    direct().load_banner_ad();
    mediation().load_banner();
    find("AdsStartup")->get_component<AdsStartup>()->call_ads_now();
    seconds(3.0);
    EXPECT_FALSE(ConsentController::last_request());
    EXPECT_FALSE(AdScreen::consent_form_showing());
    EXPECT_EQ(DirectAds::initialize_calls(), 0);
    EXPECT_EQ(MediationAds::init_calls(), 0);
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen, AdFormat::Banner}) {
        EXPECT_EQ(DirectAds::state(f), AdState::None) << ad_format_name(f);
        if (f != AdFormat::AppOpen) {
            EXPECT_EQ(MediationAds::state(f), AdState::None) << ad_format_name(f);
        }
    }
    EXPECT_TRUE(logged("[Ads] Direct Banner ad request skipped: the privacy policy is not accepted yet."));
    EXPECT_TRUE(logged("[Ads] the interstitial request skipped: the privacy policy is not accepted yet"));
    EXPECT_TRUE(logged("[Ads] the mediation start-up skipped: the privacy policy is not accepted yet"));
    EXPECT_FALSE(active("Advertising/MoreGames")) << "no house promotion over the gate either";

    direct().on_privacy_accepted();
    mediation().on_privacy_accepted();
    frames(1);
    EXPECT_TRUE(ConsentController::last_request());
    seconds(3.0);
    EXPECT_TRUE(logged("DirectAds consent updated: Obtained"));
    EXPECT_EQ(DirectAds::initialize_calls(), 1);
    EXPECT_EQ(MediationAds::init_calls(), 1);
    EXPECT_NE(DirectAds::state(AdFormat::Banner), AdState::None);
    EXPECT_NE(MediationAds::state(AdFormat::Interstitial), AdState::None);
}

// The failure of the main banner asks for the mediation banner only when no banner view
// is held and no main banner ever loaded.
TEST_F(DirectManagerTest, BannerFailureHandsOverToMediationOnlyWithoutAView) {
    const struct {
        const char* name;
        bool drop_view;
        bool ever_loaded;
        bool asks_mediation;
    } cases[] = {
        {"view held", false, false, false},
        {"view destroyed before the failure", true, false, true},
        {"a banner loaded earlier", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        DirectAds::config().banner.fill = AdFill::NoFill;
        start();
        ASSERT_TRUE(direct().banner_view);
        EXPECT_TRUE(logged("[Ads] Direct:Banner loadtoFailed"));
        EXPECT_EQ(MediationAds::state(AdFormat::Banner), AdState::None);  // the held view failed
        auto view = direct().banner_view;
        direct().is_banner_loaded = c.ever_loaded;
        if (c.drop_view) direct().destroy_banner_ad();
        Log::clear_capture();
        view->events.load_failed.emit(AdError{AdError::kNoFill, "late failure"});
        EXPECT_EQ(logged("[Ads] loadBannerButtonClicked_Open"), c.asks_mediation);
        EXPECT_EQ(MediationAds::state(AdFormat::Banner) != AdState::None, c.asks_mediation);
    }
}

TEST_F(DirectManagerTest, BannerChainEndsAtTheHousePromotionBannerAndADirectBannerTakesOver) {
    DirectAds::config().banner.fill = AdFill::NoFill;
    MediationAds::config().banner.fill = AdFill::NoFill;
    start();
    auto view = direct().banner_view;
    direct().destroy_banner_ad();
    view->events.load_failed.emit(AdError{AdError::kNoFill, "no fill"});
    seconds(1.0);
    EXPECT_TRUE(logged("[Ads] I got BannerAdLoadFailedEvent, code: 502, description : No fill: the sandbox mediation network has no ad"));
    EXPECT_FALSE(MediationAdManager::banner_is_loaded());
    EXPECT_TRUE(active("Advertising/PromotionBanner"));

    // A direct banner that loads later hides it and destroys the mediation banner.
    DirectAds::config().banner.fill = AdFill::Fill;
    direct().load_banner_ad();
    seconds(1.0);
    EXPECT_TRUE(logged("[Ads] Direct:Banner Loaded"));
    EXPECT_TRUE(direct().is_banner_loaded);
    EXPECT_TRUE(logged("[Ads] loadBannerButtonClicked_Destory"));
    EXPECT_FALSE(active("Advertising/PromotionBanner"));
    // From now on the mediation banner is never asked for again.
    Log::clear_capture();
    mediation().load_banner();
    EXPECT_FALSE(logged("[Ads] loadBannerButtonClicked_Open"));
}

TEST_F(DirectManagerTest, BannerOperationsWithoutAViewDoNothing) {
    DirectAds::config().init = DirectAdsConfig::Init::Failed;
    start();
    Log::clear_capture();
    direct().show_banner_ad();
    direct().hide_banner_ad();
    direct().destroy_banner_ad();
    direct().log_response_banner_info();
    EXPECT_TRUE(log_lines().empty());
    // An unknown banner size leaves the game without a main banner, and says nothing more.
    facade().config.direct_banner_type = static_cast<AdsFacade::DirectBannerType>(7);
    direct().create_banner_view();
    EXPECT_FALSE(direct().banner_view);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"Creating banner view."});
}

TEST_F(DirectManagerTest, DiagnosticsWriteTheirLines) {
    start();
    const struct {
        const char* name;
        std::function<void()> log;
        std::function<std::string()> info;
    } held[] = {
        {"banner", [&] { direct().log_response_banner_info(); }, [&] { return direct().banner_view->response_info()->to_string(); }},
        {"interstitial", [&] { direct().log_response_interstitial_info(); },
         [&] { return direct().interstitial_ad->response_info().to_string(); }},
        {"rewarded", [&] { direct().log_response_rewarded_info(); }, [&] { return direct().rewarded_ad->response_info().to_string(); }},
        {"app open", [&] { direct().log_response_app_open_info(); }, [&] { return direct().app_open_ad->response_info().to_string(); }},
    };
    for (const auto& h : held) {
        SCOPED_TRACE(h.name);
        Log::clear_capture();
        h.log();
        EXPECT_EQ(log_lines(), std::vector<std::string>{h.info()});
    }

    for (const char* error : {"", "inspector unavailable"}) {
        SCOPED_TRACE(error);
        DirectAds::config().inspector_error = error;
        Log::clear_capture();
        direct().open_ad_inspector();
        seconds(1.0);
        EXPECT_TRUE(logged("Opening ad Inspector."));
        EXPECT_EQ(logged("Ad Inspector opened successfully."), !*error);
        EXPECT_EQ(logged("Ad Inspector failed to open with error: " + AdError{AdError::kInspectorFailed, error}.to_string()),
                  *error != '\0');
    }

    Log::clear_capture();
    DirectAds::app_state_changed().emit(AppState::Background);
    DirectAds::app_state_changed().emit(AppState::Foreground);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"App State changed to : Background", "App State changed to : Foreground"}));
}

TEST_F(DirectManagerTest, InterstitialNotReadyAnywhereShowsTheHousePromotionPanel) {
    DirectAds::config().interstitial.fill = AdFill::NoFill;
    MediationAds::config().interstitial.fill = AdFill::NoFill;
    start();
    ASSERT_TRUE(direct().banner_view);
    ASSERT_TRUE(direct().banner_view->visible());
    Log::clear_capture();
    facade().call_interstitial_ad();
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"[Ads] Direct Loading interstitial ad.",
                                                     "[Ads] ShowInterstitialButtonClicked", "[Ads] Direct:Banner Hide",
                                                     "[Ads] the mediation interstitial is not ready yet",
                                                     "[Ads] Direct Interstitial ad is not ready yet."}));
    EXPECT_TRUE(active("Advertising/MoreGames"));
    EXPECT_FALSE(direct().banner_view->visible());
    EXPECT_EQ(MediationAds::state(AdFormat::Interstitial), AdState::Loading);

    // An entry's close control hides the panel and brings the banner back.
    facade().hide_big_cp_ads();
    EXPECT_FALSE(active("Advertising/MoreGames"));
    EXPECT_TRUE(direct().banner_view->visible());

    // With a placement the mediation network alone is asked, and no panel is shown.
    Log::clear_capture();
    facade().call_interstitial_ad("MainMenuMore");
    EXPECT_FALSE(active("Advertising/MoreGames"));
    EXPECT_FALSE(logged("[Ads] Direct Loading interstitial ad."));
    EXPECT_TRUE(logged("[Ads] the mediation interstitial is not ready yet"));
}

TEST_F(DirectManagerTest, AClosedInterstitialReloadsAndSuppressesTheNextAppOpenAd) {
    start();
    facade().show_big_cp_ads();
    direct().show_interstitial_ad();
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 1);
    PlayerPrefs::SetInt(keys::showing_ad, 0);
    frames(2);
    EXPECT_TRUE(logged("Interstitial ad full screen content opened."));
    EXPECT_FALSE(active("Advertising/MoreGames"));  // hidden when it opened
    choose(AdChoice::Close);
    EXPECT_TRUE(logged("[Ads] Direct Interstitial ad full screen content closed."));
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 1);
    EXPECT_EQ(DirectAds::state(AdFormat::Interstitial), AdState::Loading);

    // Back in the game: half a second later the flag is used up instead of an app-open ad.
    Log::clear_capture();
    world().queue_focus(true);
    seconds(0.6);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 0);
    EXPECT_FALSE(logged("Showing app open ad."));
    EXPECT_FALSE(logged("App open ad is not ready yet."));
    // The next return shows it.
    world().queue_focus(true);
    seconds(0.6);
    EXPECT_TRUE(logged("Showing app open ad."));
}

TEST_F(DirectManagerTest, AppOpenAdIsShownOnlyWithinFourHoursOfItsLoad) {
    const struct {
        std::chrono::seconds age;
        bool shown;
    } cases[] = {{std::chrono::hours(4) - std::chrono::minutes(1), true}, {std::chrono::hours(4) + std::chrono::seconds(1), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age.count());
        world().reset();
        start();
        ASSERT_TRUE(direct().is_app_open_loaded);
        AdClock::advance(c.age);
        Log::clear_capture();
        world().queue_focus(true);
        seconds(0.6);
        EXPECT_EQ(logged("Showing app open ad."), c.shown);
        EXPECT_EQ(logged("App open ad is not ready yet."), !c.shown);
        EXPECT_FALSE(logged("Loading app open ad."));  // a stale ad is not replaced by itself
    }
}

TEST_F(DirectManagerTest, ReturningFromAnAppOpenAdTriesAgainWhileTheNextOneLoads) {
    start();
    direct().show_app_open_ad();
    frames(2);
    choose(AdChoice::Close);
    EXPECT_TRUE(logged("App open ad full screen content closed."));
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 0);
    Log::clear_capture();
    world().queue_focus(true);
    seconds(0.6);
    // The closed ad is destroyed by the new load and the new one is not there yet.
    EXPECT_TRUE(logged("App open ad is not ready yet."));
}

}  // namespace
}  // namespace fd::test
