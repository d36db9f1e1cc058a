// The sandbox mediation network: start-up, interstitials, rewarded videos, the banner,
// and its callbacks of both generations with their records.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/sdk/ads_mediation.h"
#include "engine/sdk/ads_sandbox.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// Drives the static MediationAds network through simulated time and checks which callbacks arrive,
// in which order and with which values. The fixture turns each callback into a short text in
// `seen`; a test registers its handlers, calls init, lets start-up pass, then loads, shows and
// answers an ad through AdScreen. Callbacks do not arrive inside the call that causes them, so
// each step is followed by frames() or seconds() before the list is compared. Network and screen
// are shared static state, which is why tests that loop over cases reset the sandbox and register
// again.
std::string text(const MediationError* e) { return e ? std::to_string(e->code) : "none"; }

class MediationAdsTest : public WorldTest {
protected:
    // Every callback that came, first generation plain, second generation "info ...".
    std::vector<std::string> seen;

    // Registers one handler per watched event, and the texts pushed here are the exact words the
    // expected lists use. Handlers add up rather than replace each other, so a second call without
    // AdSandbox::reset() in between would double every entry.
    void listen() {
        MediationEvents& ev = MediationAds::events();
        MediationInfoEvents& in = MediationAds::info_events();
        // Builds a handler for events without arguments. The text is captured by value because the
        // handler runs long after this call has returned.
        auto note = [this](std::string what) { return [this, what] { seen.push_back(what); }; };
        ev.sdk_initialization_completed.add(note("started"));
        ev.interstitial.ready.add(note("ready"));
        ev.interstitial.load_failed.add([this](const MediationError* e) { seen.push_back("load failed " + text(e)); });
        ev.interstitial.opened.add(note("opened"));
        ev.interstitial.show_succeeded.add(note("show succeeded"));
        ev.interstitial.show_failed.add([this](const MediationError* e) { seen.push_back("show failed " + text(e)); });
        ev.interstitial.clicked.add(note("clicked"));
        ev.interstitial.closed.add(note("closed"));
        in.interstitial.ready.add([this](const MediationAdInfo* i) { seen.push_back("info ready " + i->ad_unit); });
        in.interstitial.load_failed.add([this](const MediationError* e) { seen.push_back("info load failed " + text(e)); });
        in.interstitial.opened.add([this](const MediationAdInfo*) { seen.push_back("info opened"); });
        in.interstitial.show_succeeded.add([this](const MediationAdInfo*) { seen.push_back("info show succeeded"); });
        in.interstitial.show_failed.add([this](const MediationError* e, const MediationAdInfo* i) {
            // The ad info may be null in this handler, and then "none" stands in for the unit,
            // just as text() does for a null error.
            seen.push_back("info show failed " + text(e) + " " + (i ? i->ad_unit : "none"));
        });
        in.interstitial.clicked.add([this](const MediationAdInfo*) { seen.push_back("info clicked"); });
        in.interstitial.closed.add([this](const MediationAdInfo*) { seen.push_back("info closed"); });

        // The first generation reports both directions through one bool, while the second has
        // separate available and unavailable events. One change therefore gives two entries, such
        // as "unavailable" and "info unavailable".
        ev.rewarded_video.availability_changed.add([this](bool on) { seen.push_back(on ? "available" : "unavailable"); });
        ev.rewarded_video.opened.add(note("rv opened"));
        ev.rewarded_video.started.add(note("rv started"));
        ev.rewarded_video.ended.add(note("rv ended"));
        // Placement name, amount and reward name are joined with spaces, so placement "skip" with
        // 10 coins reads "rv rewarded skip 10 coins".
        ev.rewarded_video.rewarded.add([this](const MediationPlacement* p) {
            seen.push_back("rv rewarded " + p->name + " " + std::to_string(p->reward_amount) + " " + p->reward_name);
        });
        ev.rewarded_video.clicked.add([this](const MediationPlacement* p) { seen.push_back("rv clicked " + p->name); });
        ev.rewarded_video.closed.add(note("rv closed"));
        ev.rewarded_video.show_failed.add([this](const MediationError* e) { seen.push_back("rv show failed " + text(e)); });
        in.rewarded_video.available.add([this](const MediationAdInfo*) { seen.push_back("info available"); });
        in.rewarded_video.unavailable.add(note("info unavailable"));
        in.rewarded_video.rewarded.add([this](const MediationPlacement* p, const MediationAdInfo* i) {
            seen.push_back("info rv rewarded " + p->name + " " + i->ad_unit);
        });
        in.rewarded_video.clicked.add([this](const MediationPlacement* p, const MediationAdInfo*) {
            seen.push_back("info rv clicked " + p->name);
        });
        in.rewarded_video.closed.add([this](const MediationAdInfo*) { seen.push_back("info rv closed"); });

        ev.impression.succeeded.add([this](const ImpressionData* d) { seen.push_back("impression " + d->ad_unit); });
        ev.impression.data_ready.add([this](const ImpressionData* d) { seen.push_back("impression data " + d->ad_unit); });
    }
    // Started, with rewarded videos left out of `seen`.
    void start() {
        // One second covers start-up and the first automatic rewarded load, which the first test
        // finds done after 0.9 seconds. Clearing afterwards removes "started" and both
        // availability entries, so listen() has to come before this call only for what follows it.
        MediationAds::init("key-1");
        seconds(1);
        seen.clear();
    }
};

TEST_F(MediationAdsTest, StartsOnceWithItsKeyAndLoadsNothingBeforeThat) {
    listen();
    MediationAds::validate_integration();
    EXPECT_TRUE(logged("mediation ad sandbox: integration check: sandbox adapter present, not started yet"));
    // A load before init is not dropped silently: it fails with kNotInitialised, once per
    // generation, in the next frame.
    MediationAds::load_interstitial();
    MediationAds::init("");
    EXPECT_TRUE(logged("mediation ad sandbox: init without an application key; the network stays off"));
    frames(1);
    const std::string not_started = std::to_string(MediationError::kNotInitialised);
    EXPECT_EQ(seen, (std::vector<std::string>{"load failed " + not_started, "info load failed " + not_started}));

    seen.clear();
    MediationAds::init("key-1");
    // Only the first init with a usable key takes effect. The empty key, "key-1" and "key-2" make
    // three counted calls, yet the key stays "key-1" and "started" comes once.
    MediationAds::init("key-2");
    // Start-up takes time, so the network still reports itself as not initialised directly after
    // init.
    EXPECT_FALSE(MediationAds::initialized());
    seconds(0.3);
    EXPECT_TRUE(MediationAds::initialized());
    EXPECT_EQ(MediationAds::app_key(), "key-1");
    EXPECT_EQ(MediationAds::init_calls(), 3);
    EXPECT_EQ(seen, (std::vector<std::string>{"started"}));
    // Rewarded videos load by themselves once started.
    seconds(0.6);
    EXPECT_TRUE(MediationAds::is_rewarded_video_available());
    EXPECT_EQ(seen, (std::vector<std::string>{"started", "available", "info available"}));
}

TEST_F(MediationAdsTest, InterstitialLoadsAnswerInBothGenerations) {
    // Each row pairs the configured fill with the callbacks it must cause, first generation before
    // second. No fill answers with code 502 and an error with 503.
    const struct {
        AdFill fill;
        std::vector<std::string> want;
    } cases[] = {
        {AdFill::Fill, {"ready", "info ready interstitial"}},
        {AdFill::NoFill, {"load failed 502", "info load failed 502"}},
        {AdFill::Error, {"load failed 503", "info load failed 503"}},
    };
    for (const auto& c : cases) {
        // The reset must come before listen() and start(). Without it the handlers of the previous
        // row would still be registered and this row would record its callbacks more than once.
        AdSandbox::reset();
        listen();
        start();
        MediationAds::config().interstitial.fill = c.fill;
        MediationAds::load_interstitial();
        // The state changes to Loading inside the call, although the answer needs up to 0.6
        // seconds.
        EXPECT_EQ(MediationAds::state(AdFormat::Interstitial), AdState::Loading);
        seconds(0.6);
        EXPECT_EQ(seen, c.want);
        EXPECT_EQ(MediationAds::is_interstitial_ready(), c.fill == AdFill::Fill);
    }
}

TEST_F(MediationAdsTest, AnInterstitialShowsOnceWithItsPlacementAndImpression) {
    listen();
    start();
    // Showing with nothing loaded fails with 505 in the next frame, and the second generation
    // still names the ad unit.
    MediationAds::show_interstitial();
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"show failed 505", "info show failed 505 interstitial"}));

    MediationAds::load_interstitial();
    seconds(0.6);
    seen.clear();
    MediationAds::show_interstitial("menu");
    // Showing uses up the loaded ad at once, so readiness falls before any callback has come. The
    // screen also changes at once, with the placement name as its label, while `seen` stays empty
    // until the next frame.
    EXPECT_FALSE(MediationAds::is_interstitial_ready());
    ASSERT_TRUE(AdScreen::full_screen());
    EXPECT_EQ(AdScreen::full_screen()->label, "menu");
    EXPECT_TRUE(seen.empty());
    frames(1);
    // A click leaves the ad open, so the same ad can still be finished afterwards. The frame after
    // each choice delivers that choice's callbacks before the next one is made.
    AdScreen::choose(AdChoice::Click);
    frames(1);
    AdScreen::choose(AdChoice::Finish);
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "info opened", "show succeeded", "info show succeeded",
                                              "impression interstitial", "impression data interstitial", "clicked",
                                              "info clicked", "closed", "info closed"}));
    // Closing leaves the interstitial at None, so another show needs a new load first. The
    // rewarded video differs: it loads again without being asked.
    EXPECT_EQ(MediationAds::state(AdFormat::Interstitial), AdState::None);
}

TEST_F(MediationAdsTest, RewardedVideosRewardOnFinishAndReloadAfterClosing) {
    // The rows list only the tail of the expected callbacks. Finish brings "rv ended" and the
    // reward before closing, whereas Close brings neither, even after a click.
    const struct {
        const char* name;
        std::vector<AdChoice> choices;
        std::vector<std::string> want;  // after opened, started and the impressions
    } cases[] = {
        {"finished", {AdChoice::Finish}, {"rv ended", "rv rewarded skip 10 coins", "info rv rewarded skip rewarded_video", "rv closed", "info rv closed"}},
        {"closed early", {AdChoice::Close}, {"rv closed", "info rv closed"}},
        {"clicked, then closed", {AdChoice::Click, AdChoice::Close}, {"rv clicked skip", "info rv clicked skip", "rv closed", "info rv closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdSandbox::reset();
        seen.clear();
        listen();
        start();
        // This is an assertion that ends the test, because without a loaded video the show below
        // would only fail and the later comparison would say little.
        ASSERT_TRUE(MediationAds::is_rewarded_video_available());
        MediationAds::show_rewarded_video("skip");
        EXPECT_FALSE(MediationAds::is_rewarded_video_available());
        frames(1);
        for (AdChoice choice : c.choices) {
            AdScreen::choose(choice);
            frames(1);
        }
        // This part is the same for every row: the ad stops being available, opens, starts and
        // counts its impression before the player has chosen anything.
        std::vector<std::string> want{"unavailable", "info unavailable", "rv opened", "rv started",
                                      "impression rewarded_video", "impression data rewarded_video"};
        want.insert(want.end(), c.want.begin(), c.want.end());
        EXPECT_EQ(seen, want);
        // Waiting 0.6 seconds after the close is enough for the automatic reload, and no load call
        // is made here.
        seconds(0.6);
        EXPECT_TRUE(MediationAds::is_rewarded_video_available());
    }
}

TEST_F(MediationAdsTest, ARewardedVideoWithoutFillIsAnnouncedOnceAndTriedAgain) {
    listen();
    MediationAds::config().rewarded.fill = AdFill::NoFill;
    // The retry interval is 2 seconds, so the 5 seconds below leave room for more than one failed
    // try. The list must still hold a single "unavailable" pair, because only a change is
    // announced and not each failure.
    MediationAds::config().rewarded_retry = 2;
    MediationAds::init("key");
    seconds(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"started", "unavailable", "info unavailable"}));
    EXPECT_EQ(MediationAds::state(AdFormat::Rewarded), AdState::Loading);  // the next try
    MediationAds::config().rewarded.fill = AdFill::Fill;
    // Waiting 2.5 seconds is longer than the 2-second interval, so a try made with the new fill
    // falls inside it.
    seconds(2.5);
    EXPECT_TRUE(MediationAds::is_rewarded_video_available());
    MediationAds::show_rewarded_video();
    MediationAds::show_rewarded_video();  // one full-screen ad at a time
    frames(1);
    // Only the presence of the failure is checked, as the list also holds the callbacks of the
    // first show, which did succeed.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "rv show failed 505"), seen.end());
}

TEST_F(MediationAdsTest, TheBannerLoadsOnceAtItsPositionAndADestroyedOneStaysSilent) {
    // This test keeps its own list instead of calling listen(), so the automatic rewarded video
    // adds nothing to it. The handlers hold a reference to this local, so it must outlive every
    // frame run below.
    std::vector<std::string> banner;
    MediationAds::events().banner.loaded.add([&] { banner.push_back("loaded"); });
    MediationAds::events().banner.load_failed.add([&](const MediationError* e) { banner.push_back("failed " + text(e)); });
    MediationAds::info_events().banner.loaded.add([&](const MediationAdInfo* i) { banner.push_back("info loaded " + i->ad_unit); });
    MediationAds::info_events().banner.load_failed.add([&](const MediationError* e) { banner.push_back("info failed " + text(e)); });
    MediationAds::init("key");
    MediationAds::load_banner(AdSize::banner(), MediationBannerPosition::Top);
    // The banner is destroyed while its load is still under way. A full second later neither a
    // success nor a failure may have been reported.
    MediationAds::destroy_banner();
    seconds(1);
    EXPECT_TRUE(banner.empty());

    MediationAds::load_banner(AdSize::banner(), MediationBannerPosition::Top);
    seconds(1);
    EXPECT_EQ(banner, (std::vector<std::string>{"loaded", "info loaded banner"}));
    auto screen = AdScreen::banners();
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].network, AdNetwork::Mediation);
    EXPECT_EQ(screen[0].position, AdPosition::Top);
    // A loaded banner goes on screen without a show call, so its state is already Showing.
    EXPECT_EQ(MediationAds::state(AdFormat::Banner), AdState::Showing);

    banner.clear();
    MediationAds::config().banner.fill = AdFill::NoFill;
    MediationAds::load_banner(AdSize::banner(), MediationBannerPosition::Bottom);  // replaces it
    seconds(1);
    EXPECT_EQ(banner, (std::vector<std::string>{"failed 502", "info failed 502"}));
    // The screen is empty although the new load failed, which shows that the old banner went when
    // it was replaced and does not come back.
    EXPECT_TRUE(AdScreen::banners().empty());
}

TEST_F(MediationAdsTest, AHandlerAddedTwiceRunsTwiceAndAFaultStopsOnlyItself) {
    int clicks = 0;
    auto handler = [&](const MediationPlacement*) { ++clicks; };
    // The throwing handler is added first, so the two clicks counted below prove that the handlers
    // after it still ran.
    MediationAds::events().rewarded_video.clicked.add([](const MediationPlacement*) { throw std::runtime_error("broken"); });
    MediationAds::events().rewarded_video.clicked.add(handler);
    // The same callable is added again on purpose: the list does not merge duplicates, so one
    // click raises the counter to 2.
    MediationAds::events().rewarded_video.clicked.add(handler);
    MediationAds::init("key");
    seconds(1);
    MediationAds::show_rewarded_video();
    frames(1);
    AdScreen::choose(AdChoice::Click);
    frames(1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(count_logged("fault in an ad network callback (rewarded video clicked): broken"), 1);
}

TEST_F(MediationAdsTest, RecordsCarryTheConfiguredRevenueAndTheirWholeData) {
    MediationAds::config().impression_revenue = 2.5;
    std::vector<ImpressionData> got;
    // The record is copied out of the pointer so that it can be read after the callback has
    // returned.
    MediationAds::events().impression.succeeded.add([&](const ImpressionData* d) { got.push_back(*d); });
    MediationAds::init("key");
    MediationAds::load_banner(AdSize::banner(), MediationBannerPosition::Bottom);
    seconds(1);
    // The banner's display gives the only record. The rewarded video that loads by itself is never
    // shown and so counts no impression.
    ASSERT_EQ(got.size(), 1u);
    // The value 2.5 has an exact binary form, so plain equality is enough and both texts below
    // print it as "2.5".
    EXPECT_EQ(got[0].revenue, 2.5);
    EXPECT_EQ(got[0].ad_unit, "banner");
    EXPECT_NE(got[0].all_data.find("\"revenue\":2.5"), std::string::npos) << got[0].all_data;
    EXPECT_NE(got[0].to_string().find("revenue: 2.5"), std::string::npos);
}

// None of these calls needs init first: the pause flag follows its last argument, and each test
// suite launch is counted.
TEST_F(MediationAdsTest, PauseAndTestSuiteAreRecorded) {
    MediationAds::on_application_pause(true);
    EXPECT_TRUE(MediationAds::paused());
    MediationAds::on_application_pause(false);
    EXPECT_FALSE(MediationAds::paused());
    MediationAds::launch_test_suite();
    EXPECT_EQ(MediationAds::test_suite_launches(), 1);
}

}  // namespace
}  // namespace fd::test
