// The names scenes bind to on the advertising components: every public operation with its
// argument kind, and every editor field, spelled as the scenes spell them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/registry.h"

namespace fd::test {
namespace {

// Holds a table of component types with their operations and fields, and looks each one up in the
// registry by its text name. An operation is found by name and argument kind together, a field by
// name alone. The check goes one way: a registered name that is absent from the table does not
// fail the test.
struct Entry {
    const char* type;
    std::vector<std::pair<const char*, ArgKind>> ops;
    std::vector<const char*> fields;
};

TEST(AdsRegistryTest, EveryBindingTargetIsRegisteredUnderItsOwnName) {
    // A name listed twice, such as CallInterstitialAd, stands for two overloads, one without an
    // argument and one taking text. Each needs its own row because the lookup includes the kind.
    const ArgKind none = ArgKind::None, text = ArgKind::String;
    // The strings are looked up exactly as written, DestoryBanner and AdsInitilizer included, so a
    // rename has to be made in the registration and here together. An empty field list means that
    // no field is checked for that type.
    const Entry entries[] = {
        {"AdsManager_Quillfen",
         {{"CallInterstitialAd", none}, {"CallInterstitialAd", text}, {"DestoryBanner", none}, {"launchTestSuite", none},
          {"AppOpenAADs", none}, {"ShowBig_CPAds", none}, {"HideBig_CPAds", none}},
         {"ironSourceID", "adsPosition", "bannerType", "showBanner", "Admob_AppId", "Admob_BannerId", "Admob_BigBannerId",
          "Admob_interstitialId", "Admob_rewardedId", "Admob_OpenAppId", "admobBannerType", "admobBannerPosition",
          "bannerAds_CP", "bigAds_CP"}},
        {"AdsInitilizer", {{"CallAdsNow", none}}, {}},
        {"AdmobManager",
         {{"CreateBannerView", none}, {"LoadBannerAd", none}, {"ShowBannerAd", none}, {"HideBannerAd", none},
          {"DestroyBannerAd", none}, {"LogResponseBannerInfo", none}, {"OpenAdInspector", none},
          {"LoadInterstitialAd", none}, {"ShowInterstitialAd", none}, {"DestroyInterstitialAd", none},
          {"LogResponseInterstitialInfo", none}, {"LoadRewardedAd", none}, {"ShowRewardedAd", none},
          {"DestroyRewardedAd", none}, {"LogResponseRewardedInfo", none}, {"LoadAppOpenAd", none},
          {"ShowAppOpenAd", none}, {"DestroyAppOpenAd", none}, {"LogResponseAppOpenInfo", none}},
         {"isAdmobInitialized", "isBannerLoaded", "isAppOpenLoaded"}},
        {"NativeBanner",
         {{"CreateBannerView", none}, {"LoadAd", none}, {"ShowAd", none}, {"HideAd", none}, {"DestroyAd", none},
          {"LogResponseInfo", none}},
         {"adPosition", "OnActive", "OnDeactive"}},
        {"ISAdsManager",
         {{"Initialized_IronSource", none}, {"LoadInterstitial", none}, {"ShowInterstitial", none},
          {"ShowInterstitial", text}, {"ShowRewardedVideo", none}, {"ShowRewardedVideo", text}, {"LoadBanner", none},
          {"DestroyBanner", none}, {"TestSuite_Open", none}},
         {}},
        {"WatchRewardedVideoAd", {{"CallRewardedAd", none}, {"CallRewardedAd", text}}, {}},
        {"RewardVideoAdCaller",
         {{"CallRewardedVideo", none}, {"CallRewardedVideo", text}, {"VideoWatches", none}, {"RewardedVideoFailed", none}},
         {"RewardInteger", "OnWatchVideoSuccess", "OnWatchVideoFailed"}},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.type);
        const TypeInfo* t = Registry::find(e.type);
        // Ends the test at a missing type, since the pointer is used right below. Missing
        // operations and fields are expectations instead, so one run reports all of them for the
        // types it reaches.
        ASSERT_NE(t, nullptr);
        for (const auto& [name, kind] : e.ops) EXPECT_NE(t->op(name, kind), nullptr) << name << "(" << arg_kind_name(kind) << ")";
        for (const char* f : e.fields) EXPECT_NE(t->field(f), nullptr) << f;
    }
}

}  // namespace
}  // namespace fd::test
