// The sandbox mediation ad network: start-up with an application key, interstitials,
// rewarded videos, a banner, the test suite, and its callbacks of both generations.
#pragma once

#include <map>
#include <string>

#include "engine/sdk/ads_sandbox.h"

namespace fd {

// The records the callbacks carry. A record the network passes as absent arrives as
// nullptr; each has a text form for the log.
struct MediationAdInfo {
    std::string ad_unit;  // "interstitial", "rewarded_video", "banner"
    std::string ad_network;
    std::string instance_name;
    std::string instance_id;
    double revenue = 0;
    std::string to_string() const;
};

struct MediationError {
    static constexpr int kNotInitialised = 501;
    static constexpr int kNoFill = 502;
    static constexpr int kLoadFailed = 503;
    static constexpr int kShowFailed = 504;
    static constexpr int kNotReady = 505;
    static constexpr int kAnotherAdShowing = 506;

    int code = 0;
    std::string description;
    std::string to_string() const;
};

struct MediationPlacement {
    std::string name;
    std::string reward_name;
    int reward_amount = 0;
    std::string to_string() const;
};

struct ImpressionData {
    std::string ad_network;
    std::string ad_unit;
    std::string instance_name;
    double revenue = 0;    // US dollars
    std::string all_data;  // the whole record as delivered (JSON)
    std::string to_string() const;
};

// Offerwall credits: text keys ("credits", "totalCredits", ...) to values.
using OfferwallCredits = std::map<std::string, std::string>;

enum class MediationBannerPosition { Top = 1, Bottom = 2 };

// First-generation callbacks: plain arguments. The sandbox delivers those of the formats
// the game uses (start-up, rewarded video, interstitial, banner, impressions); the
// demand-only instance and offerwall callbacks exist for subscription and tests.
struct MediationEvents {
    AdSignal<> sdk_initialization_completed{"initialization completed"};
    struct {
        AdSignal<> opened{"rewarded video opened"};
        AdSignal<> closed{"rewarded video closed"};
        AdSignal<bool> availability_changed{"rewarded video availability changed"};
        AdSignal<> started{"rewarded video started"};
        AdSignal<> ended{"rewarded video ended"};
        AdSignal<const MediationPlacement*> rewarded{"rewarded video rewarded"};
        AdSignal<const MediationError*> show_failed{"rewarded video show failed"};
        AdSignal<const MediationPlacement*> clicked{"rewarded video clicked"};
    } rewarded_video;
    struct {
        AdSignal<const std::string&> opened{"rewarded video instance opened"};
        AdSignal<const std::string&> closed{"rewarded video instance closed"};
        AdSignal<const std::string&> loaded{"rewarded video instance loaded"};
        AdSignal<const std::string&> rewarded{"rewarded video instance rewarded"};
        AdSignal<const std::string&, const MediationError*> show_failed{"rewarded video instance show failed"};
        AdSignal<const std::string&> clicked{"rewarded video instance clicked"};
        AdSignal<const std::string&, const MediationError*> load_failed{"rewarded video instance load failed"};
    } rewarded_video_instance;
    struct {
        AdSignal<> closed{"offerwall closed"};
        AdSignal<> opened{"offerwall opened"};
        AdSignal<const MediationError*> show_failed{"offerwall show failed"};
        AdSignal<const OfferwallCredits&> credited{"offerwall credited"};
        AdSignal<const MediationError*> get_credits_failed{"offerwall get credits failed"};
        AdSignal<bool> available{"offerwall available"};
    } offerwall;
    struct {
        AdSignal<> ready{"interstitial ready"};
        AdSignal<const MediationError*> load_failed{"interstitial load failed"};
        AdSignal<> show_succeeded{"interstitial show succeeded"};
        AdSignal<const MediationError*> show_failed{"interstitial show failed"};
        AdSignal<> clicked{"interstitial clicked"};
        AdSignal<> opened{"interstitial opened"};
        AdSignal<> closed{"interstitial closed"};
    } interstitial;
    struct {
        AdSignal<const std::string&> ready{"interstitial instance ready"};
        AdSignal<const std::string&, const MediationError*> load_failed{"interstitial instance load failed"};
        AdSignal<const std::string&, const MediationError*> show_failed{"interstitial instance show failed"};
        AdSignal<const std::string&> clicked{"interstitial instance clicked"};
        AdSignal<const std::string&> opened{"interstitial instance opened"};
        AdSignal<const std::string&> closed{"interstitial instance closed"};
    } interstitial_instance;
    struct {
        AdSignal<> loaded{"banner loaded"};
        AdSignal<const MediationError*> load_failed{"banner load failed"};
        AdSignal<> clicked{"banner clicked"};
        AdSignal<> screen_presented{"banner screen presented"};
        AdSignal<> screen_dismissed{"banner screen dismissed"};
        AdSignal<> left_application{"banner left application"};
    } banner;
    struct {
        AdSignal<const ImpressionData*> succeeded{"impression succeeded"};
        AdSignal<const ImpressionData*> data_ready{"impression data ready"};
    } impression;
};

// Second-generation callbacks: each carries an ad-information record. The sandbox sends
// each one right after its first-generation counterpart.
struct MediationInfoEvents {
    struct {
        AdSignal<const MediationAdInfo*> opened{"rewarded video opened (ad info)"};
        AdSignal<const MediationAdInfo*> closed{"rewarded video closed (ad info)"};
        AdSignal<const MediationAdInfo*> available{"rewarded video available (ad info)"};
        AdSignal<> unavailable{"rewarded video unavailable (ad info)"};
        AdSignal<const MediationError*, const MediationAdInfo*> show_failed{"rewarded video show failed (ad info)"};
        AdSignal<const MediationPlacement*, const MediationAdInfo*> rewarded{"rewarded video rewarded (ad info)"};
        AdSignal<const MediationPlacement*, const MediationAdInfo*> clicked{"rewarded video clicked (ad info)"};
    } rewarded_video;
    struct {
        AdSignal<const MediationAdInfo*> ready{"interstitial ready (ad info)"};
        AdSignal<const MediationError*> load_failed{"interstitial load failed (ad info)"};
        AdSignal<const MediationAdInfo*> opened{"interstitial opened (ad info)"};
        AdSignal<const MediationAdInfo*> clicked{"interstitial clicked (ad info)"};
        AdSignal<const MediationAdInfo*> show_succeeded{"interstitial show succeeded (ad info)"};
        AdSignal<const MediationError*, const MediationAdInfo*> show_failed{"interstitial show failed (ad info)"};
        AdSignal<const MediationAdInfo*> closed{"interstitial closed (ad info)"};
    } interstitial;
    struct {
        AdSignal<const MediationAdInfo*> loaded{"banner loaded (ad info)"};
        AdSignal<const MediationError*> load_failed{"banner load failed (ad info)"};
        AdSignal<const MediationAdInfo*> clicked{"banner clicked (ad info)"};
        AdSignal<const MediationAdInfo*> screen_presented{"banner screen presented (ad info)"};
        AdSignal<const MediationAdInfo*> screen_dismissed{"banner screen dismissed (ad info)"};
        AdSignal<const MediationAdInfo*> left_application{"banner left application (ad info)"};
    } banner;
};

// What a tester sets. Defaults: everything fills half a second after it is asked for.
struct MediationAdsConfig {
    AdFormatConfig banner, interstitial, rewarded;
    double init_latency = 0.2;
    AdChoice choice = AdChoice::Finish;  // what the player does when a headless ad closes
    double show_time = 5.0;              // real seconds a headless full-screen ad stays open
    double impression_revenue = 0.0012;  // US dollars per impression
    std::string reward_name = "coins";
    int reward_amount = 10;
    // After a failed rewarded-video load the network tries again this much later.
    double rewarded_retry = 5.0;

    // Banner, Interstitial or Rewarded; nullptr for a format this network has not.
    AdFormatConfig* format(AdFormat f);
};

class MediationAds {
public:
    // Writes its findings to the engine log.
    static void validate_integration();
    // The first call with a key starts the network; later calls are logged and ignored.
    // Once started, rewarded videos load by themselves, and again after each showing.
    static void init(const std::string& app_key);
    static void load_interstitial();
    static bool is_interstitial_ready();
    // An empty placement shows the default one.
    static void show_interstitial(const std::string& placement = "");
    static bool is_rewarded_video_available();
    static void show_rewarded_video(const std::string& placement = "");
    // Replaces the banner there is; the network keeps one banner at a time.
    static void load_banner(AdSize size, MediationBannerPosition position);
    static void destroy_banner();
    static void launch_test_suite();
    static void on_application_pause(bool paused);

    static MediationEvents& events();
    static MediationInfoEvents& info_events();

    // ---- sandbox controls (tests, scenario steps) ----------------------------------------
    static MediationAdsConfig& config();
    static AdState state(AdFormat f);  // None for a format this network has not
    static const std::string& app_key();
    static int init_calls();
    static bool initialized();
    static bool paused();
    static int test_suite_launches();
};

}  // namespace fd
