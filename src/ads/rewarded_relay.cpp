// The rewarded relay: the dispatcher tries the direct network, then the mediation
// network, then reports failure; the requester raises its scene events.
#include "ads/rewarded_relay.h"

#include "progress/game_state.h"

#include <exception>

#include "ads/direct_ad_manager.h"
#include "ads/mediation_ad_manager.h"
#include "ads/rewarded_ad_caller.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

using namespace fd;

namespace {
// Carries a rewarded request from a screen control to an ad network and the outcome back. The
// requester stores its own object in the shared state and calls the dispatcher, which offers the
// request to each network in turn. If neither has an ad, a message to the stored object raises the
// requester's failure event. The two components find each other through this state, so the
// dispatcher's start() has to run before a request can reach it.
struct RewardedRelayState {
    GameObjectRef call_back_object;
    Ref<RewardedRelay> instance;
};
// The flag exists so that the registration runs during static initialisation.
const bool rewardedrelay_state_cleared = clear_on_reset<RewardedRelayState>("RewardedRelay");
}  // namespace

GameObjectRef& RewardedRelay::call_back_object() { return game_held<RewardedRelayState>().call_back_object; }
Ref<RewardedRelay>& RewardedRelay::instance() { return game_held<RewardedRelayState>().instance; }


// The dispatcher that started last is the one requests go to.
void RewardedRelay::start() { instance() = this; }

void RewardedRelay::call_rewarded_ad() { call(nullptr); }

void RewardedRelay::call_rewarded_ad(std::string placement_name) { call(&placement_name); }

// A null pointer means no placement was given, which keeps that case apart from an empty name; an
// empty name is still passed on to the mediation network.
void RewardedRelay::call(const std::string* placement_name) {
    try {
        // A missing manager counts as one with nothing ready, so the requester still
        // hears of the failure.
        DirectAdManager* direct = ads::live(DirectAdManager::instance(), "AdmobManager", "CallRewardedAd");
        if (direct && direct->has_direct_rewarded()) {
            // The direct network is shown without the placement name; only the mediation branch
            // uses it.
            direct->show_rewarded_ad();
            return;
        }
        MediationAdManager* mediation = ads::live(MediationAdManager::instance(), "ISAdsManager", "CallRewardedAd");
        if (mediation && mediation->has_mediation_rewarded()) {
            if (placement_name) mediation->show_rewarded_video(*placement_name);
            else mediation->show_rewarded_video();
            return;
        }
        // The stored object may be gone by now, in which case get() gives null and no message is
        // sent.
        if (GameObject* requester = call_back_object().get()) world().send_message(*requester, "RewardedVideoFailed");
        Log::info("Rewarded not loaded , sending request ...");
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void RewardedRelay::bind(Bind<RewardedRelay>& b) {
    // The casts pick one overload each, since the bare method name would be ambiguous; both are
    // bound under the same operation name.
    b.op("CallRewardedAd", static_cast<void (RewardedRelay::*)()>(&RewardedRelay::call_rewarded_ad))
        .op("CallRewardedAd", static_cast<void (RewardedRelay::*)(std::string)>(&RewardedRelay::call_rewarded_ad));
}
FD_REGISTER_AS(RewardedRelay, "WatchRewardedVideoAd");

// ---- the requester -------------------------------------------------------------------------

void RewardedAdCaller::call_rewarded_video() { request(nullptr); }

void RewardedAdCaller::call_rewarded_video(std::string placement_name) { request(&placement_name); }

void RewardedAdCaller::request(const std::string* placement_name) {
    try {
        // Offline requests fail here without touching the dispatcher, so call_back_object keeps
        // the object of an earlier request.
        if (Application::internet_reachability() == NetworkReachability::NotReachable) {
            Log::info("No, Network Available");
            on_watch_video_failed.raise();
            return;
        }
        // Must be set before the dispatcher is called: with no ad ready it sends the failure
        // message within that same call, to whatever object is stored here.
        RewardedRelay::call_back_object() = &game_object();
        RewardedRelay& dispatcher = ads::require(RewardedRelay::instance(), "WatchRewardedVideoAd");
        if (placement_name) dispatcher.call_rewarded_ad(*placement_name);
        else dispatcher.call_rewarded_ad();
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void RewardedAdCaller::video_watches() {
    try {
        on_watch_video_success.raise();
        // reward_integer only decides whether this line is logged; with the default of 100 nothing
        // is written, and the success event is raised whatever its value.
        if (reward_integer == 0) Log::info("Set rewarded here for index 0");
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

// Brings the dispatcher's failure message to the same event that an offline request raises
// directly.
void RewardedAdCaller::rewarded_video_failed() { on_watch_video_failed.raise(); }

void RewardedAdCaller::bind(Bind<RewardedAdCaller>& b) {
    b.field("RewardInteger", &RewardedAdCaller::reward_integer)
        .field("OnWatchVideoSuccess", &RewardedAdCaller::on_watch_video_success)
        .field("OnWatchVideoFailed", &RewardedAdCaller::on_watch_video_failed)
        .op("CallRewardedVideo", static_cast<void (RewardedAdCaller::*)()>(&RewardedAdCaller::call_rewarded_video))
        .op("CallRewardedVideo", static_cast<void (RewardedAdCaller::*)(std::string)>(&RewardedAdCaller::call_rewarded_video))
        // Reached by message from the networks; registered so the message finds it.
        .op("VideoWatches", &RewardedAdCaller::video_watches)
        .op("RewardedVideoFailed", &RewardedAdCaller::rewarded_video_failed);
}
FD_REGISTER_AS(RewardedAdCaller, "RewardVideoAdCaller");
