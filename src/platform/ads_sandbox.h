// What the two sandbox ad networks share: formats, sizes, handler lists, the wall clock,
// the delivery of events through the frame loop, and the model of what is on screen.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fd {

enum class AdNetwork { Direct, Mediation };

// What a tester configures and asks about. A medium rectangle is a banner view of
// 300 x 250; every other banner view counts as "banner".
enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded, AppOpen };
const char* ad_format_name(AdFormat f);  // "banner", "mrec", "interstitial", "rewarded", "appopen"

enum class AdFill { Fill, NoFill, Error };

// The player's choice inside a full-screen ad. Finish: watched to the end (a rewarded ad
// earns its reward), then closed. Close: closed early, no reward. Click: the ad reports
// a click and stays open.
enum class AdChoice { Finish, Close, Click };

enum class AdState { None, Loading, Loaded, Showing };
const char* ad_state_name(AdState s);  // "none", "loading", "loaded", "showing"

// Screen positions of banner views (the direct network's numbering; the mediation
// network's top and bottom map onto Top and Bottom).
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
    static constexpr int kFullWidth = -1;  // width of an adaptive banner as wide as the screen

    int width = 320;
    int height = 50;
    bool adaptive = false;  // the sandbox fills adaptive banners 50 high

    static AdSize banner() { return {320, 50, false}; }
    static AdSize iab_banner() { return {468, 60, false}; }
    static AdSize medium_rectangle() { return {300, 250, false}; }
    // Anchored adaptive banner for the current orientation; kFullWidth for the whole width.
    static AdSize adaptive_banner(int width) { return {width, 50, true}; }
    bool operator==(const AdSize&) const = default;
};

// Per-format settings a tester controls. Latencies are real seconds: an ad network does
// not slow down with the game's time scale.
struct AdFormatConfig {
    AdFill fill = AdFill::Fill;
    double latency = 0.5;     // from a load to its answer
    bool show_error = false;  // a show fails to open (loads still fill)
};

// A list of handlers for one SDK event. Adding the same handler twice makes it run
// twice. Each handler runs at the engine boundary: a fault is logged and ends only that
// handler. Handlers outlive whoever added them, so they capture handles (Ref,
// GameObjectRef), never raw pointers to components.
template <class... A>
class AdSignal {
public:
    using Handler = std::function<void(A...)>;
    explicit AdSignal(const char* name) : name_(name) {}

    void add(Handler h) { handlers_.push_back(std::move(h)); }
    // The networks call this when the event is delivered; tests may call it to play an
    // event the sandbox never sends by itself.
    void emit(A... args) const;
    size_t size() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }
    const char* name() const { return name_; }

private:
    const char* name_;
    std::vector<Handler> handlers_;
};

// The local wall clock the networks and the game read for ad expiry. Tests and the
// `clock +HOURS` scenario step move it on; it never goes back.
class AdClock {
public:
    using time_point = std::chrono::system_clock::time_point;
    static time_point now();
    static void advance(std::chrono::system_clock::duration d);
    static void advance_hours(double hours);
    static std::chrono::system_clock::duration offset();
};

// What the networks put on screen, for a window front-end to draw as a plainly marked
// test ad, and for tests and scenario steps to look at.
struct AdScreenBanner {
    AdNetwork network;
    std::string ad_unit;
    AdSize size;
    AdPosition position;
    bool visible;  // shown (a hidden view keeps its ad)
    bool filled;   // an ad has loaded into it
};

struct AdScreenFullScreen {
    AdNetwork network;
    AdFormat format;
    std::string label;     // ad-unit identifier or placement name
    double seconds_left;   // until a headless run closes it; 0 in a window (the player closes it)
};

class AdScreen {
public:
    // Live banner views of both networks, in creation order.
    static std::vector<AdScreenBanner> banners();
    static std::optional<AdScreenFullScreen> full_screen();
    // The player's choice in the full-screen ad now showing; its events follow through
    // the frame loop. False when no full-screen ad is showing.
    static bool choose(AdChoice c);
    // A tap on banner `index` of banners(): click, then the landing page opens and closes.
    static bool click_banner(size_t index);
    static bool consent_form_showing();
};

// The queue both networks deliver through. Events never run inside the call that caused
// them: each is due at a real-time moment and runs from pump(), at the end of a frame,
// and nothing queued during a pump runs in that same pump. The first thing queued after
// a world reset installs pump() as an end-of-frame hook.
class AdSandbox {
public:
    static void pump();
    // Forgets both networks and the consent state: ads, views, handlers, configuration,
    // pending events, the clock offset. A world reset does this too, so each test starts
    // from the defaults.
    static void reset();
    // Events waiting for delivery (tests).
    static size_t pending();
    // Runs `fn` at the engine boundary, naming `what` if it fails.
    static void run_guarded(const char* what, const std::function<void()>& fn);
};

template <class... A>
void AdSignal<A...>::emit(A... args) const {
    // By index over the handlers present now: a handler may add more.
    for (size_t i = 0, n = handlers_.size(); i < n; ++i) {
        Handler h = handlers_[i];
        AdSandbox::run_guarded(name_, [&] { h(args...); });
    }
}

}  // namespace fd
