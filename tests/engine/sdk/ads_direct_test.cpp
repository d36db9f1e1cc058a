// The sandbox direct network: fill and latency per format, delivery through the frame
// loop, destroyed ads, the player's choices, initialisation, app state, the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdk/ads_direct.h"
#include "engine/sdk/ads_sandbox.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// Fixture for the tests below. The listen helper writes into seen, which gathers events from
// whichever ads were listened to, so a test that moves on to another ad must clear it or look only
// at its last entry.
class DirectAdsTest : public WorldTest {
protected:
    // Every event of an ad, in the order it came.
    std::vector<std::string> seen;

    // Subscribe before the frame that delivers the events, since nothing is replayed here. Each
    // handler turns its event into text, so one vector comparison checks order, count and payload
    // together: a value of 1500 in USD becomes "paid 1500 USD". The handlers capture the fixture,
    // so they must not run after it is gone.
    void listen(FullScreenAd& ad) {
        ad.events.opened.add([this] { seen.push_back("opened"); });
        ad.events.impression.add([this] { seen.push_back("impression"); });
        ad.events.paid.add([this](const AdValue& v) { seen.push_back("paid " + std::to_string(v.value) + " " + v.currency_code); });
        ad.events.clicked.add([this] { seen.push_back("clicked"); });
        ad.events.closed.add([this] { seen.push_back("closed"); });
        ad.events.failed_to_open.add([this](const AdError& e) { seen.push_back("failed " + std::to_string(e.code)); });
    }

    // Loads one full-screen ad; `answered` tells whether the completion ran.
    struct Load {
        bool answered = false;
        std::shared_ptr<FullScreenAd> ad;
        std::optional<AdError> error;
    };
    // The result is shared between the caller and the completion, so an answer that comes late
    // still has somewhere to write. The generic lambda serves all three loaders, whose ad pointers
    // convert to FullScreenAd. A banner format matches none of the branches and would leave
    // answered false.
    std::shared_ptr<Load> load_ad(AdFormat f) {
        auto out = std::make_shared<Load>();
        auto done = [out](auto ad, const std::optional<AdError>& e) {
            out->answered = true;
            out->ad = ad;
            out->error = e;
        };
        if (f == AdFormat::Interstitial) DirectAds::load_interstitial("unit", {}, done);
        if (f == AdFormat::Rewarded) DirectAds::load_rewarded("unit", {}, done);
        if (f == AdFormat::AppOpen) DirectAds::load_app_open("unit", {}, done);
        return out;
    }
    // Delivery happens in the frame loop, so even a latency of 0 needs one frame before the ad is
    // there. The latency stays 0 for that format until the configuration is reset. With a fill
    // other than Fill the result is null, and callers here dereference it unchecked. The local
    // Load ends on return, leaving the caller to hold the ad.
    std::shared_ptr<FullScreenAd> loaded(AdFormat f) {
        DirectAds::config().format(f).latency = 0;
        auto l = load_ad(f);
        frames(1);
        return l->ad;
    }
    // The ad types have separate show calls, and only the rewarded one takes a callback, hence the
    // casts. The last cast is unchecked: an ad that is neither rewarded nor interstitial must be
    // an AppOpenAd. A rewards vector that is passed in has to outlive the showing, because the
    // callback keeps its address.
    void show(FullScreenAd& ad, std::vector<AdReward>* rewards = nullptr) {
        if (auto* r = dynamic_cast<RewardedAd*>(&ad))
            r->show([rewards](const AdReward& rw) {
                if (rewards) rewards->push_back(rw);
            });
        else if (auto* i = dynamic_cast<InterstitialAd*>(&ad)) i->show();
        else static_cast<AppOpenAd&>(ad).show();
    }
};

const AdFormat kFullScreen[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen};

// Runs nine cases, three formats by three fills. Each is checked on both sides of its latency, and
// the answer must carry either an ad or an error, never both.
TEST_F(DirectAdsTest, FullScreenLoadsAnswerAfterTheirLatencyWithAnAdOrAnError) {
    const struct {
        AdFill fill;
        int code;  // 0: an ad
    } cases[] = {{AdFill::Fill, 0}, {AdFill::NoFill, AdError::kNoFill}, {AdFill::Error, AdError::kLoadFailed}};
    for (AdFormat f : kFullScreen)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ad_format_name(f)) + " fill " + std::to_string(static_cast<int>(c.fill)));
            // The latency is 1.0 second: at 0.9 the load must still be open, and at 1.1 (0.9 +
            // 0.2) it must have been answered.
            DirectAds::config().format(f) = {c.fill, 1.0, false};
            auto l = load_ad(f);
            EXPECT_EQ(DirectAds::state(f), AdState::Loading);
            seconds(0.9);
            EXPECT_FALSE(l->answered);
            seconds(0.2);
            ASSERT_TRUE(l->answered);
            if (c.code == 0) {
                ASSERT_TRUE(l->ad);
                EXPECT_FALSE(l->error);
                EXPECT_EQ(l->ad->format(), f);
                EXPECT_TRUE(l->ad->can_show());
                EXPECT_FALSE(l->ad->response_info().response_id.empty());
                // The state counts as Loaded while l still holds the ad; on the error path there
                // is no ad to hold, so the state falls back to None.
                EXPECT_EQ(DirectAds::state(f), AdState::Loaded);
            } else {
                EXPECT_FALSE(l->ad);
                ASSERT_TRUE(l->error);
                EXPECT_EQ(l->error->code, c.code);
                EXPECT_EQ(DirectAds::state(f), AdState::None);
            }
        }
}

TEST_F(DirectAdsTest, BannerViewsLoadPerFormatAndStayWhereTheyAre) {
    const struct {
        AdSize size;
        AdFormat format;
        AdFill fill;
    } cases[] = {{AdSize::banner(), AdFormat::Banner, AdFill::Fill},
                 {AdSize::adaptive_banner(AdSize::kFullWidth), AdFormat::Banner, AdFill::NoFill},
                 {AdSize::medium_rectangle(), AdFormat::MediumRectangle, AdFill::Fill},
                 {AdSize::medium_rectangle(), AdFormat::MediumRectangle, AdFill::Error}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        // A banner view stays on screen after its last holder lets go, so without this reset the
        // previous case's view would still be listed and the size check of 1 below would fail.
        AdSandbox::reset();
        DirectAds::config().format(c.format).fill = c.fill;
        auto view = DirectAds::create_banner_view("unit", c.size, AdPosition::TopLeft);
        std::vector<std::string> events;
        view->events.loaded.add([&] { events.push_back("loaded"); });
        view->events.load_failed.add([&](const AdError& e) { events.push_back("failed " + std::to_string(e.code)); });
        view->events.impression.add([&] { events.push_back("impression"); });
        view->load({});
        EXPECT_EQ(DirectAds::state(c.format), AdState::Loading);
        seconds(0.6);
        if (c.fill == AdFill::Fill) {
            // The impression comes without any call to show: a view that fills is visible from the
            // start.
            EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression"}));
            EXPECT_TRUE(view->response_info());
            EXPECT_EQ(DirectAds::state(c.format), AdState::Showing);
            // Hiding moves the state from Showing back to Loaded but keeps the view in its place,
            // which is why the list below still has one entry. A view whose load failed is listed
            // too, with filled false.
            view->hide();
            EXPECT_EQ(DirectAds::state(c.format), AdState::Loaded);
        } else {
            int code = c.fill == AdFill::NoFill ? AdError::kNoFill : AdError::kLoadFailed;
            EXPECT_EQ(events, (std::vector<std::string>{"failed " + std::to_string(code)}));
            EXPECT_FALSE(view->response_info());
            EXPECT_EQ(DirectAds::state(c.format), AdState::None);
        }
        auto screen = AdScreen::banners();
        ASSERT_EQ(screen.size(), 1u);
        EXPECT_EQ(screen[0].size, c.size);
        EXPECT_EQ(screen[0].position, AdPosition::TopLeft);
        EXPECT_EQ(screen[0].filled, c.fill == AdFill::Fill);
    }
}

// Frame numbers serve as timestamps here. Zero means not answered yet, the first completion must
// run in frame 1, and the load it starts must be answered in frame 2, not in the same delivery.
TEST_F(DirectAdsTest, EventsNeverRunInsideTheCallThatCausedThem) {
    DirectAds::config().interstitial.latency = 0;
    uint64_t answered_in = 0, reloaded_in = 0;
    std::shared_ptr<InterstitialAd> ad;
    DirectAds::load_interstitial("unit", {}, [&](auto a, const auto&) {
        answered_in = world().time().frame;
        // Keeps the ad alive past the completion, since a loaded ad that nobody holds is dropped.
        // The inner load ignores its ad, so only this one is left to show.
        ad = a;
        // A load asked for from inside a delivery waits for the next frame too.
        DirectAds::load_interstitial("unit", {}, [&](auto, const auto&) { reloaded_in = world().time().frame; });
    });
    EXPECT_EQ(answered_in, 0u);
    frames(1);
    EXPECT_EQ(answered_in, 1u);
    EXPECT_EQ(reloaded_in, 0u);
    frames(1);
    EXPECT_EQ(reloaded_in, 2u);

    listen(*ad);
    ad->show();
    EXPECT_TRUE(seen.empty());
    // The state changes inside show itself, while the events wait for the next frame. The choice
    // below works the same way: it is accepted at once, but "closed" arrives a frame later.
    EXPECT_EQ(DirectAds::state(AdFormat::Interstitial), AdState::Showing);
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "impression", "paid 1500 USD"}));
    ASSERT_TRUE(AdScreen::choose(AdChoice::Close));
    EXPECT_EQ(seen.size(), 3u);
    frames(1);
    EXPECT_EQ(seen.back(), "closed");
}

TEST_F(DirectAdsTest, AFullScreenAdHoldsTheGameBeneathItUntilItGoes) {
    EXPECT_FALSE(AdScreen::seconds_since_full_screen_closed());
    // Closed by the player, and destroyed while it shows: both let the game go on.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        auto ad = loaded(AdFormat::Interstitial);
        show(*ad);
        frames(1);
        ASSERT_TRUE(AdScreen::full_screen());
        // Taken once the ad is up and the game is held, so the comparison after three seconds can
        // be exact: held time must not creep forward at all.
        const double game_time = world().time().time;
        seconds(3);
        EXPECT_TRUE(world().time().held);
        EXPECT_EQ(world().time().time, game_time);
        // This matters most on the second pass, when an earlier ad has already closed: the time
        // since that closing must be withheld while the new ad shows.
        EXPECT_FALSE(AdScreen::seconds_since_full_screen_closed()) << "none while one shows";
        if (destroy) ad->destroy();
        else ASSERT_TRUE(AdScreen::choose(AdChoice::Close));
        frames(1);
        EXPECT_FALSE(AdScreen::full_screen());
        EXPECT_FALSE(world().time().held);
        seconds(2);
        // Two seconds are run after the ad has gone; the bound of 1.9 and the tolerance of 0.05
        // below leave room for frame steps.
        EXPECT_GT(world().time().time, game_time + 1.9);
        ASSERT_TRUE(AdScreen::seconds_since_full_screen_closed());
        EXPECT_NEAR(*AdScreen::seconds_since_full_screen_closed(), 2.0, 0.05);
    }
}

TEST_F(DirectAdsTest, DestroyedAdsNeverCallBack) {
    // A banner view destroyed before its answer.
    auto view = DirectAds::create_banner_view("unit", AdSize::banner(), AdPosition::Bottom);
    int banner_events = 0;
    view->events.loaded.add([&] { ++banner_events; });
    view->events.load_failed.add([&](const AdError&) { ++banner_events; });
    view->load({});
    view->destroy();
    // Showing a destroyed view must do nothing, so it stays invisible and its pending load never
    // reports.
    view->show();
    EXPECT_FALSE(view->visible());
    // An interstitial destroyed while it shows.
    auto ad = loaded(AdFormat::Interstitial);
    listen(*ad);
    show(*ad);
    frames(1);
    ad->destroy();
    EXPECT_FALSE(AdScreen::full_screen());
    seconds(10);
    EXPECT_EQ(banner_events, 0);
    EXPECT_TRUE(AdScreen::banners().empty());
    // The list ends at "paid": destroying an ad that is showing takes it off the screen without a
    // "closed" event, so a game cannot wait for one after calling destroy.
    EXPECT_EQ(seen, (std::vector<std::string>{"opened", "impression", "paid 1500 USD"}));
    EXPECT_EQ(DirectAds::state(AdFormat::Interstitial), AdState::None);
    // A loaded ad that nobody holds is gone; a banner view nobody holds stays on screen.
    auto other = loaded(AdFormat::Rewarded);
    EXPECT_EQ(DirectAds::state(AdFormat::Rewarded), AdState::Loaded);
    // Dropping the last reference changes the state at once, without a frame. It works only
    // because neither the load helper nor the sandbox keeps another reference to the ad.
    other.reset();
    EXPECT_EQ(DirectAds::state(AdFormat::Rewarded), AdState::None);
    DirectAds::create_banner_view("unit", AdSize::medium_rectangle(), AdPosition::Center)->load({});
    seconds(1);
    ASSERT_EQ(AdScreen::banners().size(), 1u);
    EXPECT_TRUE(AdScreen::banners()[0].filled);
}

// An explicit choice overrides the configured one, which applies only if the ad runs out its show
// time. The reward depends on watching to the end: a click alone neither ends the ad nor forfeits
// the reward, but closing early does.
TEST_F(DirectAdsTest, ThePlayersChoiceDecidesTheReward) {
    const struct {
        const char* name;
        std::vector<AdChoice> choices;  // made one frame apart; empty: left to the clock
        AdChoice configured;
        int rewards;
        std::vector<std::string> tail;  // events after opened, impression, paid
    } cases[] = {
        {"finished", {AdChoice::Finish}, AdChoice::Finish, 1, {"closed"}},
        {"closed early", {AdChoice::Close}, AdChoice::Finish, 0, {"closed"}},
        {"clicked, then closed", {AdChoice::Click, AdChoice::Close}, AdChoice::Finish, 0, {"clicked", "closed"}},
        {"clicked and left to run out", {AdChoice::Click}, AdChoice::Finish, 1, {"clicked", "closed"}},
        {"headless run, watched", {}, AdChoice::Finish, 1, {"closed"}},
        {"headless run, closed early", {}, AdChoice::Close, 0, {"closed"}},
        {"headless run, clicked", {}, AdChoice::Click, 1, {"clicked", "closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdSandbox::reset();
        seen.clear();
        DirectAds::config().choice = c.configured;
        // With a show time of 2, the 2.1 seconds run below outlast any ad still open. For ads
        // already closed by a choice, the same wait proves that nothing further is reported.
        DirectAds::config().show_time = 2;
        DirectAds::config().reward = {2.5, "gems"};
        auto ad = loaded(AdFormat::Rewarded);
        listen(*ad);
        std::vector<AdReward> rewards;
        show(*ad, &rewards);
        frames(1);
        for (AdChoice choice : c.choices) {
            EXPECT_TRUE(AdScreen::choose(choice));
            // One frame per choice lets "clicked" be delivered before the next choice closes the
            // ad.
            frames(1);
        }
        seconds(2.1);
        EXPECT_FALSE(AdScreen::full_screen());
        ASSERT_EQ(static_cast<int>(rewards.size()), c.rewards);
        if (c.rewards) {
            EXPECT_EQ(rewards[0].amount, 2.5);
            EXPECT_EQ(rewards[0].type, "gems");
        }
        std::vector<std::string> want{"opened", "impression", "paid 1500 USD"};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(seen, want);
        EXPECT_FALSE(ad->can_show());
    }
}

// Three refusals with different codes. Being already shown or failing to show leaves the ad
// unusable, while being blocked by another ad leaves it ready to show later.
TEST_F(DirectAdsTest, AShowThatCannotOpenSaysWhy) {
    // Shown twice, told to fail, or another full-screen ad already on screen.
    auto twice = loaded(AdFormat::Interstitial);
    listen(*twice);
    show(*twice);
    frames(1);
    AdScreen::choose(AdChoice::Finish);
    frames(1);
    show(*twice);
    frames(1);
    EXPECT_EQ(seen.back(), "failed " + std::to_string(AdError::kAlreadyShown));

    seen.clear();
    DirectAds::config().app_open.show_error = true;
    auto failing = loaded(AdFormat::AppOpen);
    listen(*failing);
    show(*failing);
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed " + std::to_string(AdError::kShowFailed)}));
    EXPECT_FALSE(failing->can_show());
    EXPECT_FALSE(AdScreen::full_screen());

    seen.clear();
    auto first = loaded(AdFormat::Rewarded);
    auto second = loaded(AdFormat::Interstitial);
    listen(*second);
    show(*first);
    // No frame runs between the two shows, so the first must claim the screen inside its own call
    // for the second to be refused. Only the second ad is listened to, so seen holds just its
    // refusal.
    show(*second);
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"failed " + std::to_string(AdError::kAnotherAdShowing)}));
    ASSERT_TRUE(AdScreen::full_screen());
    EXPECT_EQ(AdScreen::full_screen()->format, AdFormat::Rewarded);
    EXPECT_TRUE(second->can_show());  // refused, not used up
}

TEST_F(DirectAdsTest, InitialisationAnswersEachCallWithAStatusOrNone) {
    using Init = DirectAdsConfig::Init;
    const struct {
        Init init;
        bool status;
        bool map;
    } cases[] = {{Init::Complete, true, true}, {Init::NoAdapterMap, true, false}, {Init::Failed, false, false}};
    for (const auto& c : cases) {
        AdSandbox::reset();
        DirectAds::config().init = c.init;
        // A failed initialisation still answers, with an empty optional, so the vector counts
        // answers whether or not they carry a status.
        std::vector<std::optional<InitStatus>> answers;
        DirectAds::initialize([&](const std::optional<InitStatus>& s) { answers.push_back(s); });
        DirectAds::initialize([&](const std::optional<InitStatus>& s) { answers.push_back(s); });
        EXPECT_TRUE(answers.empty());
        seconds(0.3);
        ASSERT_EQ(answers.size(), 2u);
        // Exactly 2 in each case, as the reset at the top of the loop also restarts the call
        // count.
        EXPECT_EQ(DirectAds::initialize_calls(), 2);
        EXPECT_EQ(answers[0].has_value(), c.status);
        if (!c.status) continue;
        ASSERT_EQ(answers[0]->adapters.has_value(), c.map);
        if (c.map) {
            ASSERT_EQ(answers[0]->adapters->size(), 2u);
            EXPECT_EQ(std::string(adapter_state_name((*answers[0]->adapters)[0].second.state)), "Ready");
            EXPECT_EQ(std::string(adapter_state_name((*answers[0]->adapters)[1].second.state)), "NotReady");
        }
    }
}

TEST_F(DirectAdsTest, AppStateFollowsThePauseNoticesAcrossSceneLoads) {
    std::vector<std::string> states;
    DirectAds::app_state_changed().add([&](AppState s) { states.push_back(app_state_name(s)); });
    world().queue_focus(false);
    frames(1);
    // The scene is replaced between the two notices, so "Foreground" arrives only if the handler
    // outlives the scene it was added under.
    load("objects: [{ name: Other }]\n");
    world().queue_focus(true);
    frames(1);
    EXPECT_EQ(states, (std::vector<std::string>{"Background", "Foreground"}));
}

// Sets up one of each kind of state (configuration, handler, pending load, banner, clock offset),
// then checks that a world reset clears them all. The handler and the load share one counter, so a
// survivor of either kind shows up as a nonzero count.
TEST_F(DirectAdsTest, AWorldResetForgetsHandlersAdsAndConfiguration) {
    int calls = 0;
    DirectAds::config().interstitial.fill = AdFill::NoFill;
    DirectAds::app_state_changed().add([&](AppState) { ++calls; });
    DirectAds::load_interstitial("unit", {}, [&](auto, const auto&) { ++calls; });
    DirectAds::create_banner_view("unit", AdSize::banner(), AdPosition::Top);
    AdClock::advance_hours(3);
    world().reset();
    EXPECT_EQ(DirectAds::config().interstitial.fill, AdFill::Fill);
    EXPECT_EQ(AdSandbox::pending(), 0u);
    EXPECT_TRUE(AdScreen::banners().empty());
    EXPECT_EQ(AdClock::offset().count(), 0);
    // Touched again without adding a handler, so the focus change that follows could raise the
    // count only through the handler from before the reset.
    DirectAds::app_state_changed();
    world().queue_focus(false);
    frames(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(DirectAdsTest, TheClockMovesOnAndAHeldAppOpenAdNeverExpiresByItself) {
    auto before = AdClock::now();
    auto ad = loaded(AdFormat::AppOpen);
    // One second past four hours: 1.0 / 3600 of an hour is a second. Had the step back of ten
    // hours been applied, the difference would be about minus six hours and fail the lower bound.
    // The upper bound allows for time passing between the two readings.
    AdClock::advance_hours(4.0 + 1.0 / 3600);
    AdClock::advance(-std::chrono::hours(10));  // never back
    auto moved = AdClock::now() - before;
    EXPECT_GE(moved, std::chrono::hours(4) + std::chrono::seconds(1));
    EXPECT_LT(moved, std::chrono::hours(4) + std::chrono::seconds(30));
    // The four-hour rule is the game's: the network still offers the ad.
    EXPECT_TRUE(ad->can_show());
    EXPECT_EQ(DirectAds::state(AdFormat::AppOpen), AdState::Loaded);
}

TEST_F(DirectAdsTest, ATappedBannerReportsClickAndItsLandingPage) {
    auto view = DirectAds::create_banner_view("unit", AdSize::iab_banner(), AdPosition::Bottom);
    std::vector<std::string> events;
    view->events.clicked.add([&] { events.push_back("clicked"); });
    view->events.opened.add([&] { events.push_back("opened"); });
    view->events.closed.add([&] { events.push_back("closed"); });
    EXPECT_FALSE(AdScreen::click_banner(0));  // nothing loaded in it yet
    view->load({});
    seconds(0.6);
    EXPECT_TRUE(AdScreen::click_banner(0));
    // Index 1 is refused because only one banner is on screen.
    EXPECT_FALSE(AdScreen::click_banner(1));
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"clicked", "opened", "closed"}));
}

// Handlers run in the order they were added, so the throwing one comes first and the counter shows
// that the rest of the list was still reached. The log line must name both the event and the
// exception's own message.
TEST_F(DirectAdsTest, AFaultInOneHandlerIsLoggedAndTheNextStillRuns) {
    DirectAds::config().interstitial.latency = 0;
    auto ad = loaded(AdFormat::Interstitial);
    int after = 0;
    ad->events.opened.add([] { throw NullReference("reference to a missing object"); });
    ad->events.opened.add([&] { ++after; });
    show(*ad);
    frames(1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(logged("fault in an ad network callback (full-screen ad opened): reference to a missing object"));
}

}  // namespace
}  // namespace fd::test
