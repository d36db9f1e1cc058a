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
// not slow down with the game's time scale. A load takes the latency in force when it
// starts and the fill in force when it answers.
struct AdFormatConfig {
    AdFill fill = AdFill::Fill;
    double latency = 0.5;     // from a load to its answer
    bool show_error = false;  // a show fails to open (loads still fill)
};

// A list of handlers for one SDK event. Adding the same handler twice makes it run
// twice. Each handler runs at the engine boundary: a fault is logged and ends only that
// handler. Handlers outlive whoever added them, so they capture handles (Ref,
// GameObjectRef), never raw pointers to components; a subscriber that goes away takes
// its handlers off with remove().
template <class... A>
class AdSignal {
public:
    using Handler = std::function<void(A...)>;
    // Names one added handler. Tokens are never reused, not even by a fresh list after a
    // sandbox reset, so a stale token removes nothing.
    using Token = uint64_t;
    explicit AdSignal(const char* name) : name_(name) {}

    Token add(Handler h) {
        entries_.push_back({next_token(), std::move(h)});
        return entries_.back().token;
    }
    // Takes that handler off; one removed during a delivery does not run in it any more.
    // False when the token is not on this list.
    bool remove(Token t);
    // The networks call this when the event is delivered; tests may call it to play an
    // event the sandbox never sends by itself.
    void emit(A... args) const;
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    const char* name() const { return name_; }

private:
    struct Entry {
        Token token;
        Handler fn;
    };
    static Token next_token() {
        static Token last = 0;
        return ++last;
    }
    // Kept in token order: added at the back, removed in place.
    const Entry* after(Token t) const;

    const char* name_;
    std::vector<Entry> entries_;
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
    // Real seconds since the last full-screen ad closed; none while one shows or before
    // the first.
    static std::optional<double> seconds_since_full_screen_closed();
    // The player's choice in the full-screen ad now showing; its events follow through
    // the frame loop. False when no full-screen ad is showing.
    static bool choose(AdChoice c);
    // A tap on banner `index` of banners(): click, then the landing page opens and closes.
    static bool click_banner(size_t index);
    static bool consent_form_showing();
};

// The queue both networks deliver through. Events never run inside the call that caused
// them: each is due at a real-time moment and runs from pump(), at the end of a frame,
// and nothing queued during a pump runs in that same pump. The first use of either
// network after a world reset installs pump() as an end-of-frame hook; a host that wants
// the events at another point of its frame may call pump() itself as well.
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
bool AdSignal<A...>::remove(Token t) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->token == t) {
            entries_.erase(it);
            return true;
        }
    return false;
}

template <class... A>
auto AdSignal<A...>::after(Token t) const -> const Entry* {
    for (const Entry& e : entries_)
        if (e.token > t) return &e;
    return nullptr;
}

template <class... A>
void AdSignal<A...>::emit(A... args) const {
    // Over the handlers present now, found again by token after each one: a handler may
    // add handlers (they wait for the next delivery) or remove some (they do not run).
    if (entries_.empty()) return;
    const Token newest = entries_.back().token;
    Token done = 0;
    while (const Entry* e = after(done)) {
        if (e->token > newest) return;
        done = e->token;
        Handler h = e->fn;
        AdSandbox::run_guarded(name_, [&] { h(args...); });
    }
}

}  // namespace fd
