// The rewarded relay end to end: which network shows, what the requester hears, and the
// mediation network's reward for a video watched to the end, once per callback.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads_fixture.h"
#include "engine/services/prefs.h"
#include "progress/keys.h"

namespace fd::test {
namespace {

// Sends reward requests through the relay with chosen fills for the two networks, ends the shown
// ad as a player would, and checks grants, failures and log lines. Fills must be set before
// start(), because the start-up loads use them; leaving the direct network without an ad is how a
// test brings the mediation network into play. The direct network is asked first and the mediation
// network only serves when it has nothing. The last tests emit the reward callback by hand, to
// check it with the manager disabled and with no requester.
class RewardedRelayTest : public AdsTest {};

TEST_F(RewardedRelayTest, RewardedAdComesFromTheFirstNetworkThatHasOne) {
    const struct {
        const char* name;
        AdFill direct, mediation;
        bool network;
        const char* shown_by;  // the line of the network that shows; nullptr: none shows
        int grants, failures;
    } cases[] = {
        {"direct ready", AdFill::Fill, AdFill::Fill, true, "Showing rewarded ad.", 1, 0},
        {"only mediation ready", AdFill::NoFill, AdFill::Fill, true, "[Ads] ShowRewardedVideoButtonClicked", 1, 0},
        {"none ready", AdFill::NoFill, AdFill::NoFill, true, nullptr, 0, 1},
        {"no network", AdFill::Fill, AdFill::Fill, false, nullptr, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous row's world before the fills are set and a new scene is started.
        world().reset();
        DirectAds::config().rewarded.fill = c.direct;
        MediationAds::config().rewarded.fill = c.mediation;
        start();
        auto net = std::make_unique<ScriptedNetwork>();
        if (!c.network) net->state = NetworkReachability::NotReachable;
        // Replaced after start(), so the ads are loaded even in the "no network" row, and its
        // failure comes from the network check rather than from an empty stock. The object is
        // moved away here, so its state has to be set before.
        Application::set_network(std::move(net));
        // Emptied so that an object found at the end of the row can only come from this row's
        // request.
        RewardedRelay::call_back_object() = {};
        Log::clear_capture();

        request_reward();
        if (c.shown_by) {
            EXPECT_TRUE(logged(c.shown_by));
            // Only reached when an ad is on screen to be finished; the other rows must have failed
            // by themselves.
            choose(AdChoice::Finish);
        }
        EXPECT_EQ(grants(), c.grants);
        EXPECT_EQ(failures(), c.failures);
        EXPECT_EQ(count_logged("Set rewarded here for index 0"), c.grants);
        // The direct network's show never touches the mediation network.
        if (c.direct == AdFill::Fill && c.network) {
            EXPECT_FALSE(logged("[Ads] ShowRewardedVideoButtonClicked"));
        }
        // Exactly the "none ready" row expects this line: there is a network, but nobody shows an
        // ad.
        EXPECT_EQ(logged("Rewarded not loaded , sending request ..."), c.network && !c.shown_by);
        EXPECT_EQ(logged("No, Network Available"), !c.network);
        // Without a network the request never reached the dispatcher.
        EXPECT_EQ(static_cast<bool>(RewardedRelay::call_back_object()), c.network);
    }
}

TEST_F(RewardedRelayTest, DirectRewardIsReportedBeforeTheIndexLineAndAnEarlyCloseSendsNothing) {
    start();
    request_reward();
    choose(AdChoice::Finish);
    auto lines = log_lines();
    auto success = std::find(lines.begin(), lines.end(), "success event");
    auto extra = std::find(lines.begin(), lines.end(), "Set rewarded here for index 0");
    ASSERT_NE(success, lines.end());
    EXPECT_LT(success, extra);
    EXPECT_TRUE(logged("[Ads] Direct Rewarded ad granted a reward: 10 coins"));
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 1);

    // The next one closed early: reloaded and flagged, but neither success nor failure.
    seconds(1.0);
    ASSERT_TRUE(direct().has_direct_rewarded());
    // The first show left this at 1; reset, it proves that an ad closed early sets the flag too.
    PlayerPrefs::SetInt(keys::showing_ad, 0);
    Log::clear_capture();
    request_reward();
    choose(AdChoice::Close);
    EXPECT_EQ(grants(), 0);
    EXPECT_EQ(failures(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::showing_ad), 1);
    EXPECT_TRUE(logged("[Ads] Direct Loading rewarded ad."));
}

// The mediation network rewards a video watched to the end; a click grants nothing.
TEST_F(RewardedRelayTest, MediationRewardsAWatchedVideoNotAClick) {
    const struct {
        const char* name;
        std::vector<AdChoice> choices;
        int grants;
    } cases[] = {
        {"watched to the end", {AdChoice::Finish}, 1},
        {"clicked, then closed early", {AdChoice::Click, AdChoice::Close}, 0},
        {"clicked, then watched to the end", {AdChoice::Click, AdChoice::Finish}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        DirectAds::config().rewarded.fill = AdFill::NoFill;
        start();
        Log::clear_capture();
        request_reward();
        for (AdChoice choice : c.choices) {
            choose(choice);
            if (choice == AdChoice::Click) {
                EXPECT_TRUE(logged("[Ads] I got RewardedVideoAdClickedEvent, name = coins"));
                // Checked right after the click and before the next choice, so in the third row
                // the single grant must come from finishing the video.
                EXPECT_EQ(grants(), 0);
            }
        }
        EXPECT_EQ(grants(), c.grants);
    }
}

TEST_F(RewardedRelayTest, OneMediationCallbackGrantsOnceHoweverOftenTheManagerWasEnabled) {
    DirectAds::config().rewarded.fill = AdFill::NoFill;
    start();
    // Two extra rounds of disabling and enabling. If enabling subscribed again without disabling
    // unsubscribing, the one callback would be heard three times and grant three rewards.
    mediation().set_enabled(false);
    mediation().set_enabled(true);
    mediation().set_enabled(false);
    mediation().set_enabled(true);
    request_reward();
    choose(AdChoice::Finish);
    EXPECT_EQ(grants(), 1);
    EXPECT_EQ(count_logged("[Ads] I got RewardedVideoAdRewardedEvent, amount = 10 name = coins"), 1);

    // A disabled manager hears nothing.
    mediation().set_enabled(false);
    Log::clear_capture();
    MediationPlacement placement{"DefaultPlacement", "coins", 10};
    MediationAds::events().rewarded_video.rewarded.emit(&placement);
    EXPECT_EQ(grants(), 0);
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(RewardedRelayTest, ARewardWithNoRequesterOnlyLogs) {
    start();
    // An empty callback object stands for no requester; the handler must still log the reward
    // without trying to call it.
    RewardedRelay::call_back_object() = {};
    MediationPlacement placement{"DefaultPlacement", "coins", 10};
    MediationAds::events().rewarded_video.rewarded.emit(&placement);
    EXPECT_TRUE(logged("[Ads] I got RewardedVideoAdRewardedEvent, amount = 10 name = coins"));
    EXPECT_EQ(grants(), 0);
}

}  // namespace
}  // namespace fd::test
