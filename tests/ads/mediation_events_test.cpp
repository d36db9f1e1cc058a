// The mediation manager's callback handlers: their exact log lines, the few effects
// they carry, and the impression report with its rounded revenue.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "ads_fixture.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"

namespace fd::test {
namespace {

// Emits the mediation callbacks by hand and compares what the subscribed handlers leave behind:
// captured log lines, analytics events, the stored ad flag, banner state and scene objects. Set-up
// starts the ads scene first, so the handlers are already listening when a test emits, and clears
// the captured log afterwards. Log capture and analytics events are shared by the whole process
// and pile up, so the table-driven tests clear them before each row. Two sets of callbacks are
// driven side by side: a first generation with bare arguments, and a second whose callbacks mostly
// carry ad info. Several tests pin effects that belong to just one of the two.
class MediationEventsTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        start();
        // Cleared last, so that whatever start() writes cannot be counted as output of the first
        // callback a test emits.
        Log::clear_capture();
    }
    // Returned by reference, so an emit goes to the very signals that the running manager listens
    // on.
    MediationEvents& ev() { return MediationAds::events(); }
    MediationInfoEvents& info() { return MediationAds::info_events(); }
};

// The expected texts are compared literally, including their uneven spacing: one failure line has
// "code :  504" and another "code: 504". A change to a handler's wording, even by one space, has
// to be repeated in its row here.
TEST_F(MediationEventsTest, HandlersWriteTheirLinesExactly) {
    // These four values are captured by reference and handed to the callbacks as pointers, so they
    // must stay alive until the loop below has run the last row.
    const MediationError err{504, "boom"};
    const MediationPlacement pl{"Skip", "coins", 10};
    const MediationAdInfo ai{"rewarded_video", "sandbox", "Sandbox rewarded_video", "0", 0.5};
    ImpressionData imp;
    imp.ad_network = "sandbox";
    imp.all_data = "{\"revenue\":0.5}";
    // Built with the types' own to_string(), so the rows pin the text around each value and leave
    // the format of the value itself to its type.
    const std::string e = err.to_string(), p = pl.to_string(), a = ai.to_string();
    const struct {
        // Each row's lambda has its own type; std::function gives them a common one. Nothing is
        // emitted while the table is being built, only when the loop calls the row.
        std::function<void()> emit;
        std::vector<std::string> lines;
    } cases[] = {
        {[&] { ev().sdk_initialization_completed.emit(); }, {"[Ads] I got SdkInitializationCompletedEvent"}},
        {[&] { ev().rewarded_video.availability_changed.emit(true); },
         {"[Ads] I got RewardedVideoAvailabilityChangedEvent, value = True"}},
        {[&] { ev().rewarded_video.show_failed.emit(&err); }, {"[Ads] I got RewardedVideoAdShowFailedEvent, code :  504, description : boom"}},
        {[&] { ev().rewarded_video.clicked.emit(nullptr); }, {"[Ads] I got RewardedVideoAdClickedEvent, name = "}},
        {[&] { ev().rewarded_video_instance.load_failed.emit("i1", &err); },
         {"[Ads] I got RewardedVideoAdLoadFailedDemandOnlyEvent for instance: i1, code :  504, description : boom"}},
        {[&] { ev().rewarded_video_instance.rewarded.emit("i1"); }, {"[Ads] I got RewardedVideoAdRewardedDemandOnlyEvent for instance: i1"}},
        {[&] { ev().offerwall.credited.emit({{"credits", "5"}, {"totalCredits", "12"}}); },
         {"I got OfferwallAdCreditedEvent, current credits = 5 totalCredits = 12"}},
        {[&] { ev().offerwall.credited.emit({}); }, {"I got OfferwallAdCreditedEvent, current credits =  totalCredits = "}},
        {[&] { ev().offerwall.available.emit(false); }, {"I got OfferwallAvailableEvent, value = False"}},
        {[&] { ev().offerwall.get_credits_failed.emit(&err); }, {"I got GetOfferwallCreditsFailedEvent, code :  504, description : boom"}},
        {[&] { ev().interstitial.load_failed.emit(&err); }, {"[Ads] I got InterstitialAdLoadFailedEvent, code: 504, description : boom"}},
        {[&] { ev().interstitial.show_failed.emit(nullptr); }, {"[Ads] I got InterstitialAdShowFailedEvent, code :  , description : "}},
        {[&] { ev().interstitial_instance.load_failed.emit("i2", &err); },
         {"[Ads] I got InterstitialAdLoadFailedDemandOnlyEvent for instance: i2, error code: 504,error description : boom"}},
        {[&] { ev().interstitial_instance.show_failed.emit("i2", &err); },
         {"[Ads] I got InterstitialAdShowFailedDemandOnlyEvent for instance: i2, error code :  504,error description : boom"}},
        {[&] { ev().banner.left_application.emit(); }, {"[Ads] I got BannerAdLeftApplicationEvent"}},
        {[&] { ev().impression.data_ready.emit(&imp); },
         {"[Ads-Impression] I got ImpressionDataReadyEvent ToString(): " + imp.to_string(),
          "[Ads-Impression] I got ImpressionDataReadyEvent allData: {\"revenue\":0.5}"}},
        {[&] { info().rewarded_video.opened.emit(&ai); }, {"[Ads] I got ReardedVideoOnAdOpenedEvent With AdInfo " + a}},
        {[&] { info().rewarded_video.unavailable.emit(); }, {"[Ads] I got ReardedVideoOnAdUnavailable"}},
        {[&] { info().rewarded_video.show_failed.emit(&err, &ai); },
         {"[Ads] I got RewardedVideoAdOpenedEvent With Error" + e + "And AdInfo " + a}},
        {[&] { info().rewarded_video.rewarded.emit(&pl, &ai); },
         {"[Ads] I got ReardedVideoOnAdRewardedEvent With Placement" + p + "And AdInfo " + a}},
        {[&] { info().rewarded_video.clicked.emit(&pl, nullptr); },
         {"[Ads] I got ReardedVideoOnAdClickedEvent With Placement" + p + "And AdInfo "}},
        {[&] { info().interstitial.load_failed.emit(&err); }, {"[Ads] I got InterstitialOnAdLoadFailed With Error " + e}},
        {[&] { info().interstitial.show_failed.emit(&err, &ai); },
         {"[Ads] I got InterstitialOnAdShowFailedEvent With Error " + e + " And AdInfo " + a}},
        {[&] { info().banner.load_failed.emit(nullptr); }, {"[Ads] I got BannerOnAdLoadFailedEvent With Error "}},
        {[&] { info().banner.screen_dismissed.emit(&ai); }, {"[Ads] I got BannerOnAdScreenDismissedEvent With AdInfo " + a}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Uses the first expected line as the row's label, so a row needs at least one line;
        // front() on an empty vector is undefined.
        SCOPED_TRACE(cases[i].lines.front());
        // Without this the lines of earlier rows would still be in the capture and the equality
        // below would fail from the second row on.
        Log::clear_capture();
        cases[i].emit();
        // Comparing whole vectors checks number, order and text together. The data-ready row, for
        // example, passes only with its ToString line first, its allData line second and nothing
        // after them.
        EXPECT_EQ(log_lines(), cases[i].lines);
    }
}

// Each of the 63 callbacks reaches the handler of its own name, and only that one: the
// first line written names it (the second-generation rewarded show failure keeps its
// odd text), and no callback writes more lines than its handler does.
TEST_F(MediationEventsTest, EveryCallbackReachesItsOwnHandlerOnce) {
    // Shared by the rows for per-instance callbacks, which take an instance id before any error.
    const std::string id = "i1";
    const struct {
        const char* handler;
        std::function<void()> emit;
    } cases[] = {
        {"SdkInitializationCompletedEvent", [&] { ev().sdk_initialization_completed.emit(); }},
        {"RewardedVideoAdOpenedEvent", [&] { ev().rewarded_video.opened.emit(); }},
        {"RewardedVideoAdClosedEvent", [&] { ev().rewarded_video.closed.emit(); }},
        {"RewardedVideoAvailabilityChangedEvent", [&] { ev().rewarded_video.availability_changed.emit(false); }},
        {"RewardedVideoAdStartedEvent", [&] { ev().rewarded_video.started.emit(); }},
        {"RewardedVideoAdEndedEvent", [&] { ev().rewarded_video.ended.emit(); }},
        {"RewardedVideoAdRewardedEvent", [&] { ev().rewarded_video.rewarded.emit(nullptr); }},
        {"RewardedVideoAdShowFailedEvent", [&] { ev().rewarded_video.show_failed.emit(nullptr); }},
        {"RewardedVideoAdClickedEvent", [&] { ev().rewarded_video.clicked.emit(nullptr); }},
        {"RewardedVideoAdOpenedDemandOnlyEvent", [&] { ev().rewarded_video_instance.opened.emit(id); }},
        {"RewardedVideoAdClosedDemandOnlyEvent", [&] { ev().rewarded_video_instance.closed.emit(id); }},
        {"RewardedVideoAdLoadedDemandOnlyEvent", [&] { ev().rewarded_video_instance.loaded.emit(id); }},
        {"RewardedVideoAdRewardedDemandOnlyEvent", [&] { ev().rewarded_video_instance.rewarded.emit(id); }},
        {"RewardedVideoAdShowFailedDemandOnlyEvent", [&] { ev().rewarded_video_instance.show_failed.emit(id, nullptr); }},
        {"RewardedVideoAdClickedDemandOnlyEvent", [&] { ev().rewarded_video_instance.clicked.emit(id); }},
        {"RewardedVideoAdLoadFailedDemandOnlyEvent", [&] { ev().rewarded_video_instance.load_failed.emit(id, nullptr); }},
        {"OfferwallClosedEvent", [&] { ev().offerwall.closed.emit(); }},
        {"OfferwallOpenedEvent", [&] { ev().offerwall.opened.emit(); }},
        {"OfferwallShowFailedEvent", [&] { ev().offerwall.show_failed.emit(nullptr); }},
        {"OfferwallAdCreditedEvent", [&] { ev().offerwall.credited.emit(OfferwallCredits{}); }},
        {"GetOfferwallCreditsFailedEvent", [&] { ev().offerwall.get_credits_failed.emit(nullptr); }},
        {"OfferwallAvailableEvent", [&] { ev().offerwall.available.emit(false); }},
        {"InterstitialAdReadyEvent", [&] { ev().interstitial.ready.emit(); }},
        {"InterstitialAdLoadFailedEvent", [&] { ev().interstitial.load_failed.emit(nullptr); }},
        {"InterstitialAdShowSucceededEvent", [&] { ev().interstitial.show_succeeded.emit(); }},
        {"InterstitialAdShowFailedEvent", [&] { ev().interstitial.show_failed.emit(nullptr); }},
        {"InterstitialAdClickedEvent", [&] { ev().interstitial.clicked.emit(); }},
        {"InterstitialAdOpenedEvent", [&] { ev().interstitial.opened.emit(); }},
        {"InterstitialAdClosedEvent", [&] { ev().interstitial.closed.emit(); }},
        {"InterstitialAdReadyDemandOnlyEvent", [&] { ev().interstitial_instance.ready.emit(id); }},
        {"InterstitialAdLoadFailedDemandOnlyEvent", [&] { ev().interstitial_instance.load_failed.emit(id, nullptr); }},
        {"InterstitialAdShowFailedDemandOnlyEvent", [&] { ev().interstitial_instance.show_failed.emit(id, nullptr); }},
        {"InterstitialAdClickedDemandOnlyEvent", [&] { ev().interstitial_instance.clicked.emit(id); }},
        {"InterstitialAdOpenedDemandOnlyEvent", [&] { ev().interstitial_instance.opened.emit(id); }},
        {"InterstitialAdClosedDemandOnlyEvent", [&] { ev().interstitial_instance.closed.emit(id); }},
        {"BannerAdLoadedEvent", [&] { ev().banner.loaded.emit(); }},
        {"BannerAdLoadFailedEvent", [&] { ev().banner.load_failed.emit(nullptr); }},
        {"BannerAdClickedEvent", [&] { ev().banner.clicked.emit(); }},
        {"BannerAdScreenPresentedEvent", [&] { ev().banner.screen_presented.emit(); }},
        {"BannerAdScreenDismissedEvent", [&] { ev().banner.screen_dismissed.emit(); }},
        {"BannerAdLeftApplicationEvent", [&] { ev().banner.left_application.emit(); }},
        {"ImpressionSuccessEvent", [&] { ev().impression.succeeded.emit(nullptr); }},
        {"ImpressionDataReadyEvent", [&] { ev().impression.data_ready.emit(nullptr); }},
        {"ReardedVideoOnAdOpenedEvent", [&] { info().rewarded_video.opened.emit(nullptr); }},
        {"ReardedVideoOnAdClosedEvent", [&] { info().rewarded_video.closed.emit(nullptr); }},
        {"ReardedVideoOnAdAvailable", [&] { info().rewarded_video.available.emit(nullptr); }},
        {"ReardedVideoOnAdUnavailable", [&] { info().rewarded_video.unavailable.emit(); }},
        {"RewardedVideoAdOpenedEvent With ErrorAnd AdInfo", [&] { info().rewarded_video.show_failed.emit(nullptr, nullptr); }},
        {"ReardedVideoOnAdRewardedEvent", [&] { info().rewarded_video.rewarded.emit(nullptr, nullptr); }},
        {"ReardedVideoOnAdClickedEvent", [&] { info().rewarded_video.clicked.emit(nullptr, nullptr); }},
        {"InterstitialOnAdReadyEvent", [&] { info().interstitial.ready.emit(nullptr); }},
        {"InterstitialOnAdLoadFailed", [&] { info().interstitial.load_failed.emit(nullptr); }},
        {"InterstitialOnAdOpenedEvent", [&] { info().interstitial.opened.emit(nullptr); }},
        {"InterstitialOnAdClickedEvent", [&] { info().interstitial.clicked.emit(nullptr); }},
        {"InterstitialOnAdShowSucceededEvent", [&] { info().interstitial.show_succeeded.emit(nullptr); }},
        {"InterstitialOnAdShowFailedEvent", [&] { info().interstitial.show_failed.emit(nullptr, nullptr); }},
        {"InterstitialOnAdClosedEvent", [&] { info().interstitial.closed.emit(nullptr); }},
        {"BannerOnAdLoadedEvent", [&] { info().banner.loaded.emit(nullptr); }},
        {"BannerOnAdLoadFailedEvent", [&] { info().banner.load_failed.emit(nullptr); }},
        {"BannerOnAdClickedEvent", [&] { info().banner.clicked.emit(nullptr); }},
        {"BannerOnAdScreenPresentedEvent", [&] { info().banner.screen_presented.emit(nullptr); }},
        {"BannerOnAdScreenDismissedEvent", [&] { info().banner.screen_dismissed.emit(nullptr); }},
        {"BannerOnAdLeftApplicationEvent", [&] { info().banner.left_application.emit(nullptr); }},
    };
    // Fails when a row is lost or added without the number being updated. A new callback needs
    // both a row and a new count here.
    ASSERT_EQ(std::size(cases), 63u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        // Cleared for every row, because the line count checked below must come from this one
        // callback.
        Log::clear_capture();
        c.emit();
        const std::vector<std::string> lines = log_lines();
        const std::string name = c.handler;
        // Stops the test on a wrong count, so front() below is never called on an empty vector.
        // The data-ready handler writes its two lines even for null data, hence the one exception.
        ASSERT_EQ(lines.size(), name == "ImpressionDataReadyEvent" ? 2u : 1u);
        const std::string& line = lines.front();
        const std::string got = name == "ImpressionSuccessEvent" ? " " + name : "I got " + name;
        const size_t at = line.find(got);
        ASSERT_NE(at, std::string::npos) << line;
        const size_t end = at + got.size();
        // Checks that the name also ends here, since find() alone accepts a mere prefix. For
        // "InterstitialOnAdLoadFailed", a line going on with "Event" is rejected at the 'E', while
        // a space, a comma or the end of the line passes. The cast is needed because isalnum() is
        // undefined for negative char values.
        EXPECT_TRUE(end == line.size() || !std::isalnum(static_cast<unsigned char>(line[end]))) << line;
    }
}

// The ties tell the rounding modes apart: 0.5 gives 0 and 2.5 gives 2, where rounding halves up
// would give 1 and 3, while 1.5 gives 2 and 3.5 gives 4, where truncation would give 1 and 3.
// 2.4999 is no tie and goes to the nearest, 2. Revenue as small as 0.0012 is still reported, with
// the value 0.
TEST_F(MediationEventsTest, ImpressionValueIsTheRevenueRoundedHalfToEven) {
    const struct {
        double revenue;
        int64_t value;
    } cases[] = {{0.0012, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {2.4999, 2}, {-0.5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revenue);
        // Events of earlier rows would otherwise add up and break the count of one below.
        AnalyticsSdk::reset();
        ImpressionData d;
        d.ad_network = "sandbox";
        d.ad_unit = "interstitial";
        d.instance_name = "Sandbox interstitial";
        d.revenue = c.revenue;
        ev().impression.succeeded.emit(&d);
        // Has to stop the test when nothing was reported, because back() on an empty list is
        // undefined.
        ASSERT_EQ(AnalyticsSdk::events().size(), 1u);
        const AnalyticsEvent& e = AnalyticsSdk::events().back();
        EXPECT_EQ(e.name, "ad_impression");
        // The list is compared in order, with names and values. Two pairings are easy to mix up:
        // ad_unit_name is filled from ad_unit, and ad_format from instance_name, not from a format
        // field.
        EXPECT_EQ(e.params, (std::vector<AnalyticsParameter>{{"ad_platform", "SandboxMediation"},
                                                              {"ad_source", "sandbox"},
                                                              {"ad_unit_name", "interstitial"},
                                                              {"ad_format", "Sandbox interstitial"},
                                                              {"currency", "USD"},
                                                              {"value", int64_t{c.value}}}));
    }
}

TEST_F(MediationEventsTest, ImpressionsFlagTheFullScreenAdAndReportOnlyWithData) {
    // Set to 0 first, so the 1 read afterwards can only have been written by the handler.
    PlayerPrefs::SetInt(keys::showing_ad, 0);
    ev().impression.succeeded.emit(nullptr);
    EXPECT_TRUE(logged("[Ads]  ImpressionSuccessEvent impressionData = "));
    // Null data stops the report but not the flag, which the next line finds at 1.
    EXPECT_TRUE(AnalyticsSdk::events().empty());
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 1);

    // One impression through both callbacks: one report, the flag written by each.
    PlayerPrefs::SetInt(keys::showing_ad, 0);
    // Left at its defaults: the report depends on a data object being passed, not on its fields
    // being filled.
    ImpressionData d;
    ev().impression.succeeded.emit(&d);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 1);
    // Put back to 0 between the two callbacks; otherwise the value left by the first would hide
    // whether the second writes the flag itself.
    PlayerPrefs::SetInt(keys::showing_ad, 0);
    ev().impression.data_ready.emit(&d);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 1);
    // Counts over the whole test: the null emit and data_ready added nothing, so the one event
    // comes from succeeded with data.
    EXPECT_EQ(AnalyticsSdk::events().size(), 1u);
}

TEST_F(MediationEventsTest, BannerCallbacksMoveTheFlagAndOnlyAFirstGenerationFailureShowsThePromotion) {
    const MediationError err{502, "no fill"};
    // The second-generation failure has to come first, while the promotion is still hidden. Once
    // the first-generation failure has shown it, it stays up to the end of the test and this check
    // could no longer tell the two apart.
    info().banner.load_failed.emit(&err);
    EXPECT_FALSE(active("Advertising/PromotionBanner"));
    // Raised by hand, so that the failure below has a true value to take down.
    MediationAdManager::banner_is_loaded() = true;
    ev().banner.load_failed.emit(&err);
    EXPECT_FALSE(MediationAdManager::banner_is_loaded());
    EXPECT_TRUE(active("Advertising/PromotionBanner"));
    ev().banner.loaded.emit();
    EXPECT_TRUE(MediationAdManager::banner_is_loaded());
    EXPECT_TRUE(active("Advertising/PromotionBanner"));  // only a direct banner hides it
}

TEST_F(MediationEventsTest, InterstitialCallbacksReloadOnFirstGenerationCloseAndHideThePanelOnOpen) {
    seconds(2.0);  // the start-up loads have answered
    ASSERT_EQ(MediationAds::state(AdFormat::Interstitial), AdState::Loaded);
    // Changed only after the first ad has loaded: that ad can still be shown, while the reload
    // after closing finds nothing. The state thus runs Loaded, then Loading right after the close,
    // then None.
    MediationAds::config().interstitial.fill = AdFill::NoFill;
    MediationAds::show_interstitial();
    frames(2);
    choose(AdChoice::Close);  // both generations' closed callbacks
    EXPECT_EQ(MediationAds::state(AdFormat::Interstitial), AdState::Loading);
    seconds(1.0);
    ASSERT_EQ(MediationAds::state(AdFormat::Interstitial), AdState::None);
    // Emitted alone and from None, because a reload would show as Loading here. The state stays
    // None, so the reload seen above belongs to the first-generation close.
    info().interstitial.closed.emit(nullptr);
    EXPECT_EQ(MediationAds::state(AdFormat::Interstitial), AdState::None);

    // Opening hides the panel whether or not it showed, and brings the direct banner back.
    direct().hide_banner_ad();
    info().interstitial.opened.emit(nullptr);
    EXPECT_FALSE(active("Advertising/MoreGames"));
    EXPECT_TRUE(direct().banner_view->visible());
}

TEST_F(MediationEventsTest, PauseIsLoggedAndPassedOn) {
    // Both values are run, so a handler that ignored its argument would fail one pass. The log
    // need not be cleared in between, as the two expected lines differ.
    for (bool paused : {true, false}) {
        mediation().on_application_pause(paused);
        EXPECT_TRUE(logged(std::string("[Ads] application pause: ") + (paused ? "True" : "False")));
        EXPECT_EQ(MediationAds::paused(), paused);
    }
}

}  // namespace
}  // namespace fd::test
