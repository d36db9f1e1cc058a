// The sandbox direct ad network: initialisation, app-state notices, banner views, and
// interstitial, rewarded and app-open ads, with configurable fill, latency and failures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sdk/ads_sandbox.h"

namespace fd {

struct AdError {
    // The sandbox's own codes.
    static constexpr int kNoFill = 1;
    static constexpr int kLoadFailed = 2;
    static constexpr int kShowFailed = 3;
    static constexpr int kAlreadyShown = 4;
    static constexpr int kAnotherAdShowing = 5;
    static constexpr int kInspectorFailed = 6;

    int code = 0;
    std::string message;
    std::string to_string() const;  // "<message> (code <code>)"
};

// What the network says about where an ad came from.
struct ResponseInfo {
    std::string response_id;  // "direct-<n>", one per answered load
    std::string ad_source;    // the sandbox's adapter name
    std::string to_string() const;
};

// A paid event: value in millionths of the currency unit.
struct AdValue {
    int64_t value = 0;
    std::string currency_code;
};

struct AdReward {
    double amount = 0;
    std::string type;
};

// A new, empty ad request; the sandbox reads nothing from it.
struct AdRequest {};

enum class AdapterState { NotReady, Ready };
const char* adapter_state_name(AdapterState s);  // "NotReady", "Ready"

struct AdapterStatus {
    AdapterState state = AdapterState::Ready;
    std::string description;
};

// Passed to the initialisation completion. The adapter map keeps the network's order.
struct InitStatus {
    std::optional<std::vector<std::pair<std::string, AdapterStatus>>> adapters;
};

enum class AppState { Background, Foreground };
const char* app_state_name(AppState s);  // "Background", "Foreground"

struct BannerEvents {
    AdSignal<> loaded{"banner view loaded"};
    AdSignal<const AdError&> load_failed{"banner view failed to load"};
    AdSignal<const AdValue&> paid{"banner view paid"};
    AdSignal<> impression{"banner view impression"};
    AdSignal<> clicked{"banner view clicked"};
    AdSignal<> opened{"banner view full screen opened"};
    AdSignal<> closed{"banner view full screen closed"};
};

// A banner view on screen. The network keeps it on screen until destroy(), even when
// nobody holds it any more. A destroyed view never calls back.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    // Loads an ad into the view; the view stays where it is, shown or hidden.
    void load(const AdRequest& request);
    void show();
    void hide();
    void destroy();
    // None until an ad has loaded into the view.
    std::optional<ResponseInfo> response_info() const;

    const std::string& ad_unit() const { return ad_unit_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    AdFormat format() const;  // MediumRectangle for 300 x 250, Banner otherwise
    bool visible() const { return visible_; }
    bool destroyed() const { return destroyed_; }
    bool loading() const { return loads_ > 0; }

    BannerEvents events;

    BannerView(std::string ad_unit, AdSize size, AdPosition position);  // use DirectAds::create_banner_view

private:
    friend struct DirectAdsAccess;
    std::string ad_unit_;
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;  // a new view is shown; it is empty until an ad loads
    bool destroyed_ = false;
    int loads_ = 0;
    std::optional<ResponseInfo> response_;
};

struct FullScreenAdEvents {
    AdSignal<const AdValue&> paid{"full-screen ad paid"};
    AdSignal<> impression{"full-screen ad impression"};
    AdSignal<> clicked{"full-screen ad clicked"};
    AdSignal<> opened{"full-screen ad opened"};
    AdSignal<> closed{"full-screen ad closed"};
    AdSignal<const AdError&> failed_to_open{"full-screen ad failed to open"};
};

// A loaded interstitial, rewarded or app-open ad. It can be shown once. A destroyed ad
// never calls back; one that nobody holds is gone, unless it is showing.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd() = default;
    bool can_show() const { return !destroyed_ && !shown_; }
    void destroy();
    const ResponseInfo& response_info() const { return response_; }
    AdFormat format() const { return format_; }
    const std::string& ad_unit() const { return ad_unit_; }
    bool destroyed() const { return destroyed_; }

    FullScreenAdEvents events;

protected:
    FullScreenAd(AdFormat format, std::string ad_unit, ResponseInfo response);
    // Opens the ad; a rewarded ad passes its reward handler.
    void open(std::function<void(const AdReward&)> on_reward);

private:
    friend struct DirectAdsAccess;
    AdFormat format_;
    std::string ad_unit_;
    ResponseInfo response_;
    bool destroyed_ = false;
    bool shown_ = false;
    bool rewarded_ = false;  // the reward was given during this showing
    uint64_t slot_ = 0;      // the full-screen showing, while it lasts
    std::function<void(const AdReward&)> on_reward_;
};

class InterstitialAd : public FullScreenAd {
public:
    void show() { open(nullptr); }
    InterstitialAd(std::string ad_unit, ResponseInfo r) : FullScreenAd(AdFormat::Interstitial, std::move(ad_unit), std::move(r)) {}
};

class RewardedAd : public FullScreenAd {
public:
    // `on_reward` runs when the player has earned the reward.
    void show(std::function<void(const AdReward&)> on_reward) { open(std::move(on_reward)); }
    RewardedAd(std::string ad_unit, ResponseInfo r) : FullScreenAd(AdFormat::Rewarded, std::move(ad_unit), std::move(r)) {}
};

class AppOpenAd : public FullScreenAd {
public:
    void show() { open(nullptr); }
    AppOpenAd(std::string ad_unit, ResponseInfo r) : FullScreenAd(AdFormat::AppOpen, std::move(ad_unit), std::move(r)) {}
};

// A load answers with an ad or an error (the sandbox always gives one of the two).
template <class Ad>
using AdLoaded = std::function<void(std::shared_ptr<Ad> ad, const std::optional<AdError>& error)>;

// What a tester sets. Defaults: everything fills half a second after it is asked for.
struct DirectAdsConfig {
    AdFormatConfig banner, mrec, interstitial, rewarded, app_open;
    enum class Init { Complete, NoAdapterMap, Failed } init = Init::Complete;
    double init_latency = 0.2;
    AdChoice choice = AdChoice::Finish;  // what the player does when a headless ad closes
    double show_time = 5.0;              // real seconds a headless full-screen ad stays open
    AdReward reward{10.0, "coins"};
    AdValue paid{1500, "USD"};           // reported by every impression
    std::string inspector_error;         // "" = the ad inspector opens and closes cleanly

    AdFormatConfig& format(AdFormat f);
    const AdFormatConfig& format(AdFormat f) const { return const_cast<DirectAdsConfig*>(this)->format(f); }
};

class DirectAds {
public:
    // Pause the application while a full-screen ad shows (honoured on iOS only).
    static void set_ios_app_pause_on_background(bool on);
    // The sandbox always delivers on the main thread, through the frame loop; the
    // option is recorded so tests can see it was set.
    static void set_events_on_main_thread(bool on);
    // Answers once per call, after init_latency: a status, or none when it failed.
    static void initialize(std::function<void(const std::optional<InitStatus>&)> done);
    // Background when the application is paused, Foreground when it resumes.
    static AdSignal<AppState>& app_state_changed();

    static std::shared_ptr<BannerView> create_banner_view(const std::string& ad_unit, AdSize size, AdPosition position);
    // Loads need no initialisation: the sandbox starts itself when asked for an ad.
    static void load_interstitial(const std::string& ad_unit, const AdRequest& request, AdLoaded<InterstitialAd> done);
    static void load_rewarded(const std::string& ad_unit, const AdRequest& request, AdLoaded<RewardedAd> done);
    static void load_app_open(const std::string& ad_unit, const AdRequest& request, AdLoaded<AppOpenAd> done);
    // Opens the inspector; `closed` runs when it closes, with an error or none.
    static void open_ad_inspector(std::function<void(const std::optional<AdError>&)> closed);

    // ---- sandbox controls (tests, scenario steps) ----------------------------------------
    static DirectAdsConfig& config();
    static AdState state(AdFormat f);
    static bool ios_app_pause_on_background();
    static bool events_on_main_thread();
    static int initialize_calls();
};

}  // namespace fd
