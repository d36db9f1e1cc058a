// The sandbox direct ad network: loads answer after the configured latency with an ad or
// an error, shown ads run their events through the frame loop, destroyed ads stay silent.
#include "engine/sdk/ads_direct.h"

#include <array>
#include <cmath>
#include <memory>

#include "engine/sdk/ads_internal.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace fd {

namespace {

// Forwards the engine's pause notices to the app-state handlers. Lives on a small object
// of its own that survives scene loads; it is not a scene-file type.
class AppStateRelay : public Component {
public:
    void on_application_pause(bool paused) override;
};

// Built by hand on the first call and kept in a function-local static, so the reference handed to
// add_component stays valid for the rest of the program.
const TypeInfo& relay_type() {
    static const TypeInfo t = [] {
        TypeInfo info;
        info.name = "AdSandboxAppState";
        info.cpp_type = &typeid(AppStateRelay);
        info.create = [] { return std::unique_ptr<Component>(new AppStateRelay()); };
        return info;
    }();
    return t;
}

// The network's whole state, one instance held by the engine. direct_reset() puts it back field by
// field, so a field added here needs a line there too, or its value leaks from one run into the
// next.
struct Direct {
    DirectAdsConfig config;
    bool ios_pause = false;
    bool main_thread = false;
    int init_calls = 0;
    AdSignal<AppState> app_state{"app state changed"};
    GameObjectRef relay;
    std::vector<std::shared_ptr<BannerView>> banners;  // live views, creation order
    // Weak, so the list never keeps an ad alive. Expired entries stay until the next filled load
    // sweeps them out.
    std::vector<std::weak_ptr<FullScreenAd>> ads;      // answered loads, for state()
    // Indexed by the AdFormat value, so the size must cover the highest one. Only full-screen
    // loads are counted here; a banner view counts its own in loads_.
    std::array<int, 5> loading{};                      // loads in flight per format
    std::shared_ptr<FullScreenAd> showing;             // kept while on screen
    uint64_t responses = 0;
};

// Plain access, used by getters and by work that already runs from the queue. touched() also
// installs the pump, which a game call needs before it queues a delivery.
Direct& direct() { return Engine::held<Direct>(Layer::Sdk); }
Direct& touched() { return ads_detail::touched<Direct>(); }

// The counter goes up before it is read, so the first filled load after a reset gets "direct-1".
// Banner views and full-screen ads share the sequence, and failed loads take no number.
ResponseInfo next_response() {
    return {"direct-" + std::to_string(++direct().responses), "sandbox direct adapter"};
}

// Expects a fill other than Fill: whatever is not NoFill becomes kLoadFailed, so both callers test
// for Fill first.
AdError load_error(AdFill fill) {
    if (fill == AdFill::NoFill) return {AdError::kNoFill, "No fill: the sandbox direct network has no ad for this request."};
    return {AdError::kLoadFailed, "The sandbox direct network was told to fail this load."};
}

void AppStateRelay::on_application_pause(bool paused) {
    direct().app_state.emit(paused ? AppState::Background : AppState::Foreground);
}

}  // namespace

// Reaches the private parts of views and ads.
struct DirectAdsAccess {
    // Second half of BannerView::load(), run from the queue. The fill is read here and not when
    // the load was asked for, so a config change made during the latency still decides the answer.
    // A view that is gone or destroyed gets no event.
    static void answer_banner(const std::weak_ptr<BannerView>& weak) {
        auto v = weak.lock();
        if (!v || v->destroyed_) return;
        // Counted down before any event, so a handler that asks loading() or calls load() again
        // sees the right number.
        --v->loads_;
        const AdFormatConfig& cfg = direct().config.format(v->format());
        // A failed load leaves response_ alone: a view that filled earlier keeps its ad and still
        // counts as filled.
        if (cfg.fill != AdFill::Fill) {
            v->events.load_failed.emit(load_error(cfg.fill));
            return;
        }
        // Set before loaded goes out, so the handler can already read response_info().
        v->response_ = next_response();
        v->events.loaded.emit();
        // The loaded handler may have destroyed or hidden the view, hence the second look. A
        // hidden view gets loaded but neither impression nor paid.
        if (v->destroyed_ || !v->visible_) return;
        v->events.impression.emit();
        if (v->destroyed_) return;
        v->events.paid.emit(direct().config.paid);
    }

    // Queued, so no handler runs inside the caller's click. The weak reference lets the view go
    // away in the meantime.
    static void click_banner(BannerView& view) {
        std::weak_ptr<BannerView> weak = view.weak_from_this();
        ads_detail::deliver_after(0, "banner view click", [weak] {
            auto v = weak.lock();
            if (!v) return;
            // The order is clicked, opened, closed, with a check before each: a clicked handler
            // that destroys the view stops the other two.
            for (auto* sig : {&v->events.clicked, &v->events.opened, &v->events.closed}) {
                if (v->destroyed_) return;
                sig->emit();
            }
        });
    }

    // From the queue: the player's choice inside this ad.
    static void choose(const std::shared_ptr<FullScreenAd>& ad, AdChoice choice) {
        // slot_ is 0 once the showing has ended, so a late or repeated choice does nothing. This
        // is what keeps closed from going out twice.
        if (ad->destroyed_ || !ad->slot_) return;
        // A click does not end the showing: slot_ stays set, and a later choice has to close the
        // ad.
        if (choice == AdChoice::Click) {
            ad->events.clicked.emit();
            return;
        }
        // Only Finish on a rewarded ad earns the reward, and it comes before closed. The flag is
        // set before the handler runs, so a choice made from inside the handler cannot pay twice.
        if (choice == AdChoice::Finish && ad->format_ == AdFormat::Rewarded && !ad->rewarded_) {
            ad->rewarded_ = true;
            if (ad->on_reward_) {
                // Handler and reward are copied first, so nothing the handler does to the ad or
                // the config can change them while it runs.
                auto reward = ad->on_reward_;
                AdReward r = direct().config.reward;
                AdSandbox::run_guarded("rewarded ad reward", [&] { reward(r); });
            }
            // If the reward handler destroyed the ad, destroy() has already freed the slot and
            // closed must stay unsent.
            if (ad->destroyed_) return;
        }
        // Slot and `showing` are both given up before closed is emitted. A closed handler may show
        // the next ad at once; that needs a free slot and sets `showing` again, which a later
        // clean-up here would wipe.
        ads_detail::close_full_screen(ad->slot_);
        ad->slot_ = 0;
        auto keep = std::move(direct().showing);  // off screen now; alive until the event is out
        ad->events.closed.emit();
    }

    // Checks whether the ad may be shown, takes the full-screen slot, then queues the opening
    // events and, when headless, the timed close. Failures are queued as well, so no event reaches
    // the game before this call returns.
    static void open(FullScreenAd& ad, std::function<void(const AdReward&)> on_reward) {
        if (ad.destroyed_) return;
        std::weak_ptr<FullScreenAd> weak = ad.weak_from_this();
        auto fail = [weak](AdError e) {
            ads_detail::deliver_after(0, "full-screen ad failed to open", [weak, e] {
                auto a = weak.lock();
                if (a && !a->destroyed_) a->events.failed_to_open.emit(e);
            });
        };
        // Tested before the slot, so showing an ad a second time while it is on screen reports
        // kAlreadyShown and not kAnotherAdShowing.
        if (ad.shown_) return fail({AdError::kAlreadyShown, "The ad has already been shown."});
        // Refused while another ad is on screen, but not used up: it may be shown later.
        if (ads_detail::current_full_screen())
            return fail({AdError::kAnotherAdShowing, "Another full-screen ad is showing."});
        // From here on the ad is used up, even when show_error makes this showing fail: can_show()
        // turns false and the game has to load another.
        ad.shown_ = true;
        const DirectAdsConfig& cfg = direct().config;
        if (cfg.format(ad.format_).show_error)
            return fail({AdError::kShowFailed, "The sandbox direct network was told to fail this show."});
        // Infinite when not headless, and then no timer is queued below. Headless with the default
        // show_time of 5, an ad opened at 12 s gets a closing time of 17 s.
        double closes_in = ads_detail::close_time(cfg.show_time);
        auto self = ad.shared_from_this();
        // The callback holds the ad weakly; the strong reference that keeps it alive on screen is
        // the one put in `showing` below.
        uint64_t slot = ads_detail::open_full_screen(
            {AdNetwork::Direct, ad.format_, ad.ad_unit_, ads_detail::now() + closes_in,
             [weak](AdChoice c) {
                 if (auto a = weak.lock()) choose(a, c);
             }});
        ad.slot_ = slot;
        ad.on_reward_ = std::move(on_reward);
        direct().showing = self;
        // Handlers attached right after show() returns still catch these events. Each handler may
        // destroy the ad, so destroyed_ is checked again before the next event.
        ads_detail::deliver_after(0, "full-screen ad opened", [weak] {
            auto a = weak.lock();
            if (!a || a->destroyed_) return;
            a->events.opened.emit();
            if (a->destroyed_) return;
            a->events.impression.emit();
            if (a->destroyed_) return;
            a->events.paid.emit(direct().config.paid);
        });
        if (std::isfinite(closes_in))
            ads_detail::deliver_after(closes_in, "full-screen ad timed out", [weak, slot] {
                // The player may have closed the ad before the timer fires. slot_ is then 0,
                // differs from the captured id, and the timer does nothing.
                auto a = weak.lock();
                if (!a || a->slot_ != slot) return;
                AdChoice c = direct().config.choice;
                // A click alone would leave the ad open for good, so it is followed by Finish. A
                // rewarded ad then gives clicked, the reward and closed, in that order.
                if (c == AdChoice::Click) {
                    choose(a, AdChoice::Click);
                    c = AdChoice::Finish;
                }
                choose(a, c);
            });
    }

    // Silences the ad first, then takes it off screen without a closed event.
    static void destroy(FullScreenAd& ad) {
        if (ad.destroyed_) return;
        ad.destroyed_ = true;
        if (ad.slot_) {
            ads_detail::close_full_screen(ad.slot_);
            ad.slot_ = 0;
            // May drop the last reference to the ad as this block ends, so nothing after it may
            // use `ad`.
            auto keep = std::move(direct().showing);
        }
    }

    static bool loaded(const FullScreenAd& ad) { return ad.can_show(); }
};

// ---- records ---------------------------------------------------------------------------------

std::string AdError::to_string() const { return message + " (code " + std::to_string(code) + ")"; }

std::string ResponseInfo::to_string() const { return "{ response id: " + response_id + ", ad source: " + ad_source + " }"; }

const char* adapter_state_name(AdapterState s) { return s == AdapterState::Ready ? "Ready" : "NotReady"; }

const char* app_state_name(AppState s) { return s == AppState::Background ? "Background" : "Foreground"; }

// Returns a reference into the config, so writing through it changes the settings in place. The
// const overload casts const away to call this one, so the function itself must not modify
// anything.
AdFormatConfig& DirectAdsConfig::format(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return banner;
        case AdFormat::MediumRectangle: return mrec;
        case AdFormat::Interstitial: return interstitial;
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::AppOpen: return app_open;
    }
    return banner;
}

// ---- banner views ------------------------------------------------------------------------------

BannerView::BannerView(std::string ad_unit, AdSize size, AdPosition position)
    : ad_unit_(std::move(ad_unit)), size_(size), position_(position) {}

AdFormat BannerView::format() const {
    return size_ == AdSize::medium_rectangle() ? AdFormat::MediumRectangle : AdFormat::Banner;
}

// Loads may overlap: loads_ counts them, each answers on its own, and the latest filled one sets
// response_. The latency is fixed now, the fill when the answer is due.
void BannerView::load(const AdRequest&) {
    if (destroyed_) return;
    ++loads_;
    std::weak_ptr<BannerView> weak = weak_from_this();
    ads_detail::deliver_after(touched().config.format(format()).latency, "banner view load",
                              [weak] { DirectAdsAccess::answer_banner(weak); });
}

// Changes the flag only. A view that was hidden when its load answered gets no late impression or
// paid event by being shown.
void BannerView::show() {
    if (!destroyed_) visible_ = true;
}

void BannerView::hide() {
    if (!destroyed_) visible_ = false;
}

// The flag is set before the view leaves the list, so deliveries still queued for it find
// destroyed_ and stay silent even while the game holds the view.
void BannerView::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    visible_ = false;
    auto& live = direct().banners;
    for (auto it = live.begin(); it != live.end(); ++it)
        if (it->get() == this) {
            auto keep = std::move(*it);  // the caller may hold the last reference
            live.erase(it);
            return;
        }
}

std::optional<ResponseInfo> BannerView::response_info() const { return response_; }

// ---- full-screen ads ---------------------------------------------------------------------------

FullScreenAd::FullScreenAd(AdFormat format, std::string ad_unit, ResponseInfo response)
    : format_(format), ad_unit_(std::move(ad_unit)), response_(std::move(response)) {}

void FullScreenAd::destroy() { DirectAdsAccess::destroy(*this); }

void FullScreenAd::open(std::function<void(const AdReward&)> on_reward) {
    // DirectAdsAccess::open() goes through plain direct(), so the pump has to be installed here or
    // its queued events might not run.
    ads_detail::touch();
    DirectAdsAccess::open(*this, std::move(on_reward));
}

namespace {

// Shared by the three full-screen formats. Ad unit and callback are copied into the delivery
// because the caller's own may be gone by then. No initialisation is checked.
template <class Ad>
void load(AdFormat format, const std::string& ad_unit, AdLoaded<Ad> done) {
    Direct& d = touched();
    ++d.loading[static_cast<size_t>(format)];
    ads_detail::deliver_after(d.config.format(format).latency, "full-screen ad load", [format, ad_unit, done] {
        Direct& d = direct();
        // Lowered before `done` runs, so a callback that asks state() or starts the next load
        // finds a correct count.
        --d.loading[static_cast<size_t>(format)];
        AdFill fill = d.config.format(format).fill;
        if (fill != AdFill::Fill) {
            if (done) done(nullptr, load_error(fill));
            return;
        }
        auto ad = std::make_shared<Ad>(ad_unit, next_response());
        std::erase_if(d.ads, [](const std::weak_ptr<FullScreenAd>& w) { return w.expired(); });
        d.ads.push_back(ad);
        // `done` receives the only strong reference. If it does not keep it, or is empty, the ad
        // is freed as this delivery ends and state() stops reporting Loaded.
        if (done) done(std::move(ad), std::nullopt);
    });
}

}  // namespace

// ---- the network -------------------------------------------------------------------------------

void DirectAds::set_ios_app_pause_on_background(bool on) { touched().ios_pause = on; }
void DirectAds::set_events_on_main_thread(bool on) { touched().main_thread = on; }
bool DirectAds::ios_app_pause_on_background() { return direct().ios_pause; }
bool DirectAds::events_on_main_thread() { return direct().main_thread; }
int DirectAds::initialize_calls() { return direct().init_calls; }
DirectAdsConfig& DirectAds::config() { return touched().config; }

// Nothing else here waits for it, and each call gets its own answer, so two calls run two
// completions.
void DirectAds::initialize(std::function<void(const std::optional<InitStatus>&)> done) {
    Direct& d = touched();
    ++d.init_calls;
    ads_detail::deliver_after(d.config.init_latency, "initialisation", [done] {
        // Three outcomes: Complete gives a status with two adapters, NoAdapterMap a status whose
        // map is missing, and Failed leaves this empty. A callback has to test both levels.
        std::optional<InitStatus> status;
        switch (direct().config.init) {
            case DirectAdsConfig::Init::Complete:
                status = InitStatus{std::vector<std::pair<std::string, AdapterStatus>>{
                    {"sandbox.display", {AdapterState::Ready, "Ready"}},
                    {"sandbox.video", {AdapterState::NotReady, "Not started: no video ads requested yet"}}}};
                break;
            case DirectAdsConfig::Init::NoAdapterMap: status = InitStatus{}; break;
            case DirectAdsConfig::Init::Failed: break;
        }
        if (done) done(status);
    });
}

// The relay is created on the first request for the signal; until then no pause notice is
// forwarded. Later calls find it and add no second one, which would make each notice arrive twice.
AdSignal<AppState>& DirectAds::app_state_changed() {
    Direct& d = touched();
    if (!d.relay) {
        GameObject* obj = world().create_object("AdSandbox", Scenes::kPersistent);
        world().add_component(*obj, relay_type());
        world().on_hierarchy_activation(*obj, true);
        d.relay = obj;
    }
    return d.app_state;
}

std::shared_ptr<BannerView> DirectAds::create_banner_view(const std::string& ad_unit, AdSize size, AdPosition position) {
    // Views must be owned by a shared_ptr: load() and the banner click use weak_from_this(), which
    // is empty for an object nobody shares, so their events would be lost.
    auto view = std::make_shared<BannerView>(ad_unit, size, position);
    touched().banners.push_back(view);
    return view;
}

void DirectAds::load_interstitial(const std::string& ad_unit, const AdRequest&, AdLoaded<InterstitialAd> done) {
    load<InterstitialAd>(AdFormat::Interstitial, ad_unit, std::move(done));
}

void DirectAds::load_rewarded(const std::string& ad_unit, const AdRequest&, AdLoaded<RewardedAd> done) {
    load<RewardedAd>(AdFormat::Rewarded, ad_unit, std::move(done));
}

void DirectAds::load_app_open(const std::string& ad_unit, const AdRequest&, AdLoaded<AppOpenAd> done) {
    load<AppOpenAd>(AdFormat::AppOpen, ad_unit, std::move(done));
}

void DirectAds::open_ad_inspector(std::function<void(const std::optional<AdError>&)> closed) {
    Log::engine(LogLevel::Info, "direct ad sandbox: ad inspector opened (headless: it closes again at once)");
    // Reuses init_latency as the time the inspector stays open. The error text is read when it
    // closes, so it can still be set after this call.
    ads_detail::deliver_after(touched().config.init_latency, "ad inspector closed", [closed] {
        std::optional<AdError> error;
        if (!direct().config.inspector_error.empty())
            error = AdError{AdError::kInspectorFailed, direct().config.inspector_error};
        if (closed) closed(error);
    });
}

// Reports the furthest state found for a format. For banners that is the maximum over the live
// views, which relies on AdState rising from None through Loading and Loaded to Showing.
AdState DirectAds::state(AdFormat f) {
    Direct& d = direct();
    if (f == AdFormat::Banner || f == AdFormat::MediumRectangle) {
        AdState best = AdState::None;
        for (auto& v : d.banners) {
            if (v->format() != f) continue;
            AdState s = v->loading() ? AdState::Loading : AdState::None;
            // A filled view outranks its own reload: while a visible view that has an ad loads
            // another, it stays Showing and does not drop back to Loading.
            if (v->response_info()) s = v->visible() ? AdState::Showing : AdState::Loaded;
            if (static_cast<int>(s) > static_cast<int>(best)) best = s;
        }
        return best;
    }
    const ads_detail::Showing* s = ads_detail::showing();
    if (s && s->network == AdNetwork::Direct && s->format == f) return AdState::Showing;
    // Loaded means somebody still holds an ad that was neither shown nor destroyed. An ad the game
    // let go of has expired and does not count.
    for (auto& w : d.ads)
        if (auto ad = w.lock(); ad && ad->format() == f && DirectAdsAccess::loaded(*ad)) return AdState::Loaded;
    return d.loading[static_cast<size_t>(f)] > 0 ? AdState::Loading : AdState::None;
}

// ---- sandbox plumbing ----------------------------------------------------------------------------

namespace ads_detail {

// Views and the ad on screen are moved to locals first. Destroying them can destroy handlers that
// call back into this network, and those then find the members already empty.
void direct_reset(bool world_alive) {
    Direct& d = direct();
    auto banners = std::move(d.banners);
    auto showing = std::move(d.showing);
    banners.clear();
    showing.reset();
    d.config = DirectAdsConfig{};
    d.ios_pause = d.main_thread = false;
    d.init_calls = 0;
    d.app_state.clear();
    // When the world itself is resetting its objects are gone already, so only the reference is
    // dropped.
    if (world_alive)
        if (GameObject* relay = d.relay.get()) world().destroy(relay);
    d.relay = {};
    // Cleared a second time, for anything added while the old views and handlers were being
    // destroyed.
    d.banners.clear();
    d.ads.clear();
    d.loading = {};
    d.showing.reset();
    d.responses = 0;
}

void direct_banners(std::vector<AdScreenBanner>& out) {
    for (auto& v : direct().banners)
        out.push_back({AdNetwork::Direct, v->ad_unit(), v->size(), v->position(), v->visible(), v->response_info().has_value()});
}

// `index` counts in creation order, hidden and empty views included, the same order
// direct_banners() appends in. True means the click was queued, not that its events have run.
bool direct_click_banner(size_t index) {
    auto& live = direct().banners;
    if (index >= live.size() || !live[index]->visible() || !live[index]->response_info()) return false;
    DirectAdsAccess::click_banner(*live[index]);
    return true;
}

}  // namespace ads_detail

}  // namespace fd
