// The rewarded relay: the dispatcher tries the direct network, then the mediation
// network, then reports failure; the requester raises its scene events.
#include "ads/rewarded_relay.h"

#include <exception>

#include "ads/direct_ad_manager.h"
#include "ads/mediation_ad_manager.h"
#include "ads/rewarded_ad_caller.h"
#include "ads/ads_common.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

using namespace fd;

GameObjectRef WatchRewardedVideoAd::callBackObject;
Ref<WatchRewardedVideoAd> WatchRewardedVideoAd::instance;

void WatchRewardedVideoAd::start() { instance = this; }

void WatchRewardedVideoAd::CallRewardedAd() { call(nullptr); }

void WatchRewardedVideoAd::CallRewardedAd(std::string placementName) { call(&placementName); }

void WatchRewardedVideoAd::call(const std::string* placementName) {
    try {
        // A missing manager counts as one with nothing ready, so the requester still
        // hears of the failure.
        AdmobManager* direct = ads::live(AdmobManager::instance, "AdmobManager", "CallRewardedAd");
        if (direct && direct->HasAdmobRewardedAvailable()) {
            direct->ShowRewardedAd();
            return;
        }
        ISAdsManager* mediation = ads::live(ISAdsManager::instance, "ISAdsManager", "CallRewardedAd");
        if (mediation && mediation->HasIronSourceRewarded()) {
            if (placementName) mediation->ShowRewardedVideo(*placementName);
            else mediation->ShowRewardedVideo();
            return;
        }
        if (GameObject* requester = callBackObject.get()) world().send_message(*requester, "RewardedVideoFailed");
        Log::info("Rewarded not loaded , sending request ...");
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void WatchRewardedVideoAd::bind(Bind<WatchRewardedVideoAd>& b) {
    b.op("CallRewardedAd", static_cast<void (WatchRewardedVideoAd::*)()>(&WatchRewardedVideoAd::CallRewardedAd))
        .op("CallRewardedAd", static_cast<void (WatchRewardedVideoAd::*)(std::string)>(&WatchRewardedVideoAd::CallRewardedAd));
}
FD_REGISTER(WatchRewardedVideoAd);

// ---- the requester -------------------------------------------------------------------------

void RewardVideoAdCaller::CallRewardedVideo() { request(nullptr); }

void RewardVideoAdCaller::CallRewardedVideo(std::string placementName) { request(&placementName); }

void RewardVideoAdCaller::request(const std::string* placementName) {
    try {
        if (Application::internet_reachability() == NetworkReachability::NotReachable) {
            Log::info("No, Network Available");
            OnWatchVideoFailed.raise();
            return;
        }
        WatchRewardedVideoAd::callBackObject = &game_object();
        WatchRewardedVideoAd& dispatcher = ads::require(WatchRewardedVideoAd::instance, "WatchRewardedVideoAd");
        if (placementName) dispatcher.CallRewardedAd(*placementName);
        else dispatcher.CallRewardedAd();
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void RewardVideoAdCaller::VideoWatches() {
    try {
        OnWatchVideoSuccess.raise();
        if (RewardInteger == 0) Log::info("Set rewarded here for index 0");
    } catch (const std::exception& e) {
        Log::info(e.what());
    }
}

void RewardVideoAdCaller::RewardedVideoFailed() { OnWatchVideoFailed.raise(); }

void RewardVideoAdCaller::bind(Bind<RewardVideoAdCaller>& b) {
    b.field("RewardInteger", &RewardVideoAdCaller::RewardInteger)
        .field("OnWatchVideoSuccess", &RewardVideoAdCaller::OnWatchVideoSuccess)
        .field("OnWatchVideoFailed", &RewardVideoAdCaller::OnWatchVideoFailed)
        .op("CallRewardedVideo", static_cast<void (RewardVideoAdCaller::*)()>(&RewardVideoAdCaller::CallRewardedVideo))
        .op("CallRewardedVideo", static_cast<void (RewardVideoAdCaller::*)(std::string)>(&RewardVideoAdCaller::CallRewardedVideo))
        // Reached by message from the networks; registered so the message finds it.
        .op("VideoWatches", &RewardVideoAdCaller::VideoWatches)
        .op("RewardedVideoFailed", &RewardVideoAdCaller::RewardedVideoFailed);
}
FD_REGISTER(RewardVideoAdCaller);
