// The sandbox mediation network: one start-up, interstitials loaded on request, rewarded
// videos that load by themselves, one banner, and both generations of callbacks.
#include "engine/sdk/ads_mediation.h"

#include <cmath>
#include <memory>
#include <optional>

#include "engine/sdk/ads_internal.h"
#include "engine/core/log.h"

namespace fd {
namespace {

constexpr const char* kNetworkName = "sandbox";
constexpr const char* kDefaultPlacement = "DefaultPlacement";

// The one banner, present from the load request on; `filled` turns true when the load succeeds.
// `gen` tells this banner from earlier ones, so an answer or click meant for an old one can be
// dropped.
struct Banner {
    uint64_t gen = 0;
    AdSize size;
    MediationBannerPosition position = MediationBannerPosition::Bottom;
    bool filled = false;
};

// The network's whole state. mediation_reset() replaces it with a fresh object, so a new field
// needs only a default value here; anything that must outlive a reset has to be carried over as
// epoch is.
struct Mediation {
    MediationAdsConfig config;
    // Handler lists live on the heap so a reset can swap in fresh ones while old
    // handlers are still being destroyed.
    std::unique_ptr<MediationEvents> events = std::make_unique<MediationEvents>();
    std::unique_ptr<MediationInfoEvents> info = std::make_unique<MediationInfoEvents>();
    std::string app_key;
    int init_calls = 0;
    bool started = false;      // init accepted
    bool initialized = false;  // its completion delivered
    // Loads asked for before this moment are pushed back behind it by after_start().
    double ready_at = 0;       // real time the start-up completes
    bool paused = false;
    int test_suites = 0;

    bool interstitial_ready = false;
    int interstitial_loading = 0;
    bool rewarded_available = false;
    // What the game was last told, as opposed to what is true now. Empty until the first
    // announcement, so that one goes out whichever value it has.
    std::optional<bool> rewarded_announced;
    int rewarded_loading = 0;
    std::optional<Banner> banner;
    // Only counts up between resets, also across destroy_banner(), so a number is not used again
    // while an old delivery may still carry it.
    uint64_t banner_gen = 0;
    uint64_t epoch = 0;  // bumped by each reset, so old deliveries know they are stale
};

Mediation& med() { return Engine::held<Mediation>(Layer::Sdk); }
Mediation& touched() { return ads_detail::touched<Mediation>(); }

// Built afresh for each event, so a changed impression_revenue shows in the next one. For "banner"
// the instance name becomes "Sandbox banner".
MediationAdInfo info_for(const char* ad_unit) {
    return {ad_unit, kNetworkName, std::string("Sandbox ") + ad_unit, "0", med().config.impression_revenue};
}

ImpressionData impression_for(const char* ad_unit) {
    ImpressionData d;
    d.ad_network = kNetworkName;
    d.ad_unit = ad_unit;
    d.instance_name = std::string("Sandbox ") + ad_unit;
    d.revenue = med().config.impression_revenue;
    // The JSON is joined without escaping. That holds because the callers pass fixed names such as
    // "interstitial"; a name with a quote in it would break the text.
    d.all_data = "{\"adNetwork\":\"" + d.ad_network + "\",\"adUnit\":\"" + d.ad_unit + "\",\"instanceName\":\"" +
                 d.instance_name + "\",\"revenue\":" + ads_detail::number_text(d.revenue) + ",\"currency\":\"USD\"}";
    return d;
}

MediationError load_error(AdFill fill) {
    if (fill == AdFill::NoFill) return {MediationError::kNoFill, "No fill: the sandbox mediation network has no ad"};
    return {MediationError::kLoadFailed, "The sandbox mediation network was told to fail this load"};
}

// Handlers receive a pointer to this error. It lives as long as the program, so deliveries need no
// copy of it.
const MediationError kNotStarted{MediationError::kNotInitialised, "The sandbox mediation network is not initialised"};

// Runs `fn` later unless a reset came in between.
void later(double seconds, const char* what, std::function<void()> fn) {
    // The epoch is noted when the work is queued and compared when it runs: work queued in epoch 3
    // is dropped if a reset has made it 4. Delayed work in this network has to go through here, or
    // it would act on the state of the next run.
    uint64_t epoch = med().epoch;
    ads_detail::deliver_after(seconds, what, [epoch, fn = std::move(fn)] {
        if (med().epoch == epoch) fn();
    });
}

// Latency counted from the moment the start-up completes.
double after_start(double latency) {
    // A negative, infinite or NaN latency counts as 0. With start-up complete at 10.2 s, a load
    // asked for at 10.0 s with latency 0.5 waits 0.2 + 0.5 = 0.7 s; after start-up it waits just
    // 0.5 s.
    double lat = std::isfinite(latency) && latency > 0 ? latency : 0.0;
    return std::max(0.0, med().ready_at - ads_detail::now()) + lat;
}

// Both signals get a pointer to the same local data, so a handler that wants to keep it must copy
// it.
void impressions(const char* ad_unit) {
    ImpressionData d = impression_for(ad_unit);
    med().events->impression.succeeded.emit(&d);
    med().events->impression.data_ready.emit(&d);
}

// ---- rewarded video ----------------------------------------------------------------------------

void announce_rewarded(bool available) {
    Mediation& m = med();
    // Only changes are announced. An empty optional equals neither true nor false, so the first
    // call always passes. The value is stored before the events, so a handler that leads back here
    // does not repeat them.
    if (m.rewarded_announced == available) return;
    m.rewarded_announced = available;
    m.events->rewarded_video.availability_changed.emit(available);
    if (available) {
        MediationAdInfo info = info_for("rewarded_video");
        m.info->rewarded_video.available.emit(&info);
    } else {
        m.info->rewarded_video.unavailable.emit();
    }
}

// Keeps one rewarded video coming: a filled load stops here until the video is used, a failed one
// queues the next try. init(), the end of a showing and a forced show failure start it again.
void load_rewarded(double seconds) {
    ++med().rewarded_loading;
    later(seconds, "rewarded video load", [] {
        Mediation& m = med();
        --m.rewarded_loading;
        if (m.config.rewarded.fill == AdFill::Fill) {
            // Set before the announcement, so a handler can show the video straight away.
            m.rewarded_available = true;
            announce_rewarded(true);
            return;
        }
        // Sent to the game only the first time in a row of failures; announce_rewarded() swallows
        // the repeats while the retries go on.
        announce_rewarded(false);
        // At least one second, so a setting of 0 cannot reload on every pump: 0.2 becomes 1, 30
        // stays 30, and an infinite or NaN value becomes 5.
        double retry = std::isfinite(m.config.rewarded_retry) ? std::max(1.0, m.config.rewarded_retry) : 5.0;
        load_rewarded(retry);
    });
}

// ---- full-screen showings ----------------------------------------------------------------------

struct Show {
    AdFormat format;
    // Filled in when the ad opens, so the reward paid at the end is the one configured then, even
    // if the config changes during the showing.
    MediationPlacement placement;
    uint64_t slot = 0;
    // A showing can end by the player's choice or by the timer; whichever comes first sets this
    // and the other does nothing.
    bool done = false;
};

// Runs from the queue for a choice or a timeout. Each step tells the older events first and the
// info events second.
void close_show(const std::shared_ptr<Show>& s, AdChoice choice) {
    Mediation& m = med();
    bool rewarded = s->format == AdFormat::Rewarded;
    MediationAdInfo info = info_for(rewarded ? "rewarded_video" : "interstitial");
    // A click is reported but leaves the ad on screen; another choice has to close it.
    if (choice == AdChoice::Click) {
        if (rewarded) {
            m.events->rewarded_video.clicked.emit(&s->placement);
            m.info->rewarded_video.clicked.emit(&s->placement, &info);
        } else {
            m.events->interstitial.clicked.emit();
            m.info->interstitial.clicked.emit(&info);
        }
        return;
    }
    if (s->done) return;
    s->done = true;
    // The slot is free before closed goes out, so a handler can show the next ad from inside the
    // event.
    ads_detail::close_full_screen(s->slot);
    if (rewarded) {
        // Only Finish pays. The reward comes before closed in both sets of events, so a game may
        // treat closed as the end of the showing.
        if (choice == AdChoice::Finish) {
            m.events->rewarded_video.ended.emit();
            m.events->rewarded_video.rewarded.emit(&s->placement);
            m.info->rewarded_video.rewarded.emit(&s->placement, &info);
        }
        m.events->rewarded_video.closed.emit();
        m.info->rewarded_video.closed.emit(&info);
        // The used video is replaced automatically, whatever the choice was. The plain latency is
        // enough, since a video can only have been shown after start-up. Interstitials are not
        // reloaded; the game asks for those.
        load_rewarded(m.config.rewarded.latency);
    } else {
        m.events->interstitial.closed.emit();
        m.info->interstitial.closed.emit(&info);
    }
}

// Queued, so the handler does not run inside the game's show call. The error is copied into the
// delivery, and the pointer a handler gets is good only during the event.
void show_failed(AdFormat format, MediationError e) {
    later(0, "show failed", [format, e] {
        Mediation& m = med();
        if (format == AdFormat::Rewarded) {
            MediationAdInfo info = info_for("rewarded_video");
            m.events->rewarded_video.show_failed.emit(&e);
            m.info->rewarded_video.show_failed.emit(&e, &info);
        } else {
            MediationAdInfo info = info_for("interstitial");
            m.events->interstitial.show_failed.emit(&e);
            m.info->interstitial.show_failed.emit(&e, &info);
        }
    });
}

// Puts the ad on screen and plays its opening events; false when the slot is taken.
bool open_show(AdFormat format, const std::string& placement) {
    Mediation& m = med();
    auto s = std::make_shared<Show>();
    s->format = format;
    // An empty placement name becomes the default one; reward name and amount are fixed here for
    // the whole showing.
    s->placement = {placement.empty() ? kDefaultPlacement : placement, m.config.reward_name, m.config.reward_amount};
    double closes_in = ads_detail::close_time(m.config.show_time);
    uint64_t epoch = m.epoch;
    // This callback does not pass through later(), so it compares the epoch itself; a choice made
    // for a showing from before a reset is ignored.
    s->slot = ads_detail::open_full_screen({AdNetwork::Mediation, format, s->placement.name,
                                            ads_detail::now() + closes_in, [s, epoch](AdChoice c) {
                                                if (med().epoch == epoch) close_show(s, c);
                                            }});
    if (!s->slot) return false;
    // The game sees these after show returns. A rewarded video reports opened, started and its
    // impression; an interstitial opened, show succeeded and its impression.
    later(0, "ad opened", [s] {
        Mediation& m = med();
        if (s->format == AdFormat::Rewarded) {
            MediationAdInfo info = info_for("rewarded_video");
            m.events->rewarded_video.opened.emit();
            m.info->rewarded_video.opened.emit(&info);
            m.events->rewarded_video.started.emit();
            impressions("rewarded_video");
        } else {
            MediationAdInfo info = info_for("interstitial");
            m.events->interstitial.opened.emit();
            m.info->interstitial.opened.emit(&info);
            m.events->interstitial.show_succeeded.emit();
            m.info->interstitial.show_succeeded.emit(&info);
            impressions("interstitial");
        }
    });
    // With no headless closing time the value is infinite, no timer is queued, and only the
    // player's choice ends the ad.
    if (std::isfinite(closes_in))
        later(closes_in, "ad timed out", [s] {
            if (s->done) return;
            AdChoice c = med().config.choice;
            // A configured click is followed by Finish, because the click by itself would never
            // close a headless ad.
            if (c == AdChoice::Click) {
                close_show(s, AdChoice::Click);
                c = AdChoice::Finish;
            }
            close_show(s, c);
        });
    return true;
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------

std::string MediationAdInfo::to_string() const {
    return "adUnit: " + ad_unit + ", adNetwork: " + ad_network + ", instanceName: " + instance_name +
           ", instanceId: " + instance_id + ", revenue: " + ads_detail::number_text(revenue);
}

std::string MediationError::to_string() const {
    return "code: " + std::to_string(code) + ", description: " + description;
}

std::string MediationPlacement::to_string() const {
    return "placement name: " + name + ", reward name: " + reward_name + ", reward amount: " + std::to_string(reward_amount);
}

std::string ImpressionData::to_string() const {
    return "adNetwork: " + ad_network + ", adUnit: " + ad_unit + ", instanceName: " + instance_name +
           ", revenue: " + ads_detail::number_text(revenue);
}

// Medium rectangle and app-open ads do not exist in this network and give nullptr, so callers must
// test the result before use.
AdFormatConfig* MediationAdsConfig::format(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return &banner;
        case AdFormat::Interstitial: return &interstitial;
        case AdFormat::Rewarded: return &rewarded;
        default: return nullptr;
    }
}

// ---- the network -------------------------------------------------------------------------------

void MediationAds::validate_integration() {
    Mediation& m = touched();
    Log::engine(LogLevel::Info, std::string("mediation ad sandbox: integration check: sandbox adapter present, ") +
                                    (m.started ? "started with application key \"" + m.app_key + "\""
                                               : std::string("not started yet")));
}

void MediationAds::init(const std::string& app_key) {
    Mediation& m = touched();
    // Counts refused calls too: an empty key or a second init still raises it. The first accepted
    // key stays until a reset.
    ++m.init_calls;
    if (app_key.empty()) {
        Log::engine(LogLevel::Error, "mediation ad sandbox: init without an application key; the network stays off");
        return;
    }
    if (m.started) {
        Log::engine(LogLevel::Info, "mediation ad sandbox: already started with application key \"" + m.app_key +
                                        "\"; init again is ignored");
        return;
    }
    m.started = true;
    m.app_key = app_key;
    double lat = std::isfinite(m.config.init_latency) && m.config.init_latency > 0 ? m.config.init_latency : 0.0;
    // Must be set before the rewarded load at the end, which reads it through after_start(). With
    // a start-up of 0.2 s and a rewarded latency of 0.5 s, the first video answers after 0.7 s.
    m.ready_at = ads_detail::now() + lat;
    later(lat, "initialisation", [] {
        // Set before the event, so a completion handler that asks initialized() gets true.
        med().initialized = true;
        med().events->sdk_initialization_completed.emit();
    });
    load_rewarded(after_start(m.config.rewarded.latency));
}

void MediationAds::load_interstitial() {
    Mediation& m = touched();
    // Tests `started`, not `initialized`: a load between init and its completion is accepted and
    // waits for the start-up. Before init it fails with an event, not in silence.
    if (!m.started) {
        later(0, "interstitial load failed", [] {
            med().events->interstitial.load_failed.emit(&kNotStarted);
            med().info->interstitial.load_failed.emit(&kNotStarted);
        });
        return;
    }
    ++m.interstitial_loading;
    later(after_start(m.config.interstitial.latency), "interstitial load", [] {
        Mediation& m = med();
        --m.interstitial_loading;
        if (m.config.interstitial.fill == AdFill::Fill) {
            // A single flag, not a count: two filled loads still leave one interstitial to show.
            // It is set before ready goes out, so the handler may show the ad at once.
            m.interstitial_ready = true;
            MediationAdInfo info = info_for("interstitial");
            m.events->interstitial.ready.emit();
            m.info->interstitial.ready.emit(&info);
            return;
        }
        // An interstitial that was ready from an earlier load stays ready when this one fails.
        MediationError e = load_error(m.config.interstitial.fill);
        m.events->interstitial.load_failed.emit(&e);
        m.info->interstitial.load_failed.emit(&e);
    });
}

bool MediationAds::is_interstitial_ready() { return med().interstitial_ready; }

void MediationAds::show_interstitial(const std::string& placement) {
    Mediation& m = touched();
    // The two refusals come before the ready flag is cleared, so a call made at the wrong time
    // costs nothing. Past that point the interstitial is used up, even if the show is told to
    // fail.
    if (!m.interstitial_ready) return show_failed(AdFormat::Interstitial, {MediationError::kNotReady, "No interstitial is ready"});
    if (ads_detail::current_full_screen())
        return show_failed(AdFormat::Interstitial, {MediationError::kAnotherAdShowing, "Another full-screen ad is showing"});
    m.interstitial_ready = false;  // shown once; the game loads the next one
    if (m.config.interstitial.show_error)
        return show_failed(AdFormat::Interstitial,
                           {MediationError::kShowFailed, "The sandbox mediation network was told to fail this show"});
    open_show(AdFormat::Interstitial, placement);
}

bool MediationAds::is_rewarded_video_available() { return med().rewarded_available; }

void MediationAds::show_rewarded_video(const std::string& placement) {
    Mediation& m = touched();
    if (!m.rewarded_available)
        return show_failed(AdFormat::Rewarded, {MediationError::kNotReady, "No rewarded video is available"});
    if (ads_detail::current_full_screen())
        return show_failed(AdFormat::Rewarded, {MediationError::kAnotherAdShowing, "Another full-screen ad is showing"});
    // The flag drops at once, so a second call in the same frame is refused; the game is told of
    // it from the queue and not in the middle of its own call.
    m.rewarded_available = false;
    later(0, "rewarded video availability", [] { announce_rewarded(false); });
    if (m.config.rewarded.show_error) {
        show_failed(AdFormat::Rewarded, {MediationError::kShowFailed, "The sandbox mediation network was told to fail this show"});
        // close_show() does not run for a showing that failed to open, so the next video has to be
        // requested here or none would ever come.
        load_rewarded(m.config.rewarded.latency);
        return;
    }
    open_show(AdFormat::Rewarded, placement);
}

void MediationAds::load_banner(AdSize size, MediationBannerPosition position) {
    Mediation& m = touched();
    if (!m.started) {
        later(0, "banner load failed", [] {
            med().events->banner.load_failed.emit(&kNotStarted);
            med().info->banner.load_failed.emit(&kNotStarted);
        });
        return;
    }
    // Replaces the current banner at once, even a filled one, and state() goes back to Loading. If
    // banner 1 is still loading when banner 2 is asked for, the answer for 1 finds gen 2 and
    // stops, so only 2 reports.
    m.banner = Banner{++m.banner_gen, size, position, false};
    uint64_t gen = m.banner_gen;
    later(after_start(m.config.banner.latency), "banner load", [gen] {
        Mediation& m = med();
        if (!m.banner || m.banner->gen != gen) return;  // destroyed or replaced: silent
        if (m.config.banner.fill != AdFill::Fill) {
            // A failed load leaves no banner behind. It is removed before the events, so a handler
            // that calls load_banner() again does not have its new banner wiped.
            m.banner.reset();
            MediationError e = load_error(m.config.banner.fill);
            m.events->banner.load_failed.emit(&e);
            m.info->banner.load_failed.emit(&e);
            return;
        }
        m.banner->filled = true;
        MediationAdInfo info = info_for("banner");
        m.events->banner.loaded.emit();
        m.info->banner.loaded.emit(&info);
        impressions("banner");
    });
}

void MediationAds::destroy_banner() { touched().banner.reset(); }

void MediationAds::launch_test_suite() {
    ++touched().test_suites;
    Log::engine(LogLevel::Info, "mediation ad sandbox: test suite opened (headless: it closes again at once)");
}

// Only recorded for paused(); loads and showings carry on regardless.
void MediationAds::on_application_pause(bool paused) { touched().paused = paused; }

// The reference is good until the next reset, which destroys these lists and makes new ones; fetch
// it again afterwards. The same holds for info_events().
MediationEvents& MediationAds::events() { return *touched().events; }
MediationInfoEvents& MediationAds::info_events() { return *touched().info; }
MediationAdsConfig& MediationAds::config() { return touched().config; }
const std::string& MediationAds::app_key() { return med().app_key; }
int MediationAds::init_calls() { return med().init_calls; }
bool MediationAds::initialized() { return med().initialized; }
bool MediationAds::paused() { return med().paused; }
int MediationAds::test_suite_launches() { return med().test_suites; }

AdState MediationAds::state(AdFormat f) {
    Mediation& m = med();
    const ads_detail::Showing* s = ads_detail::showing();
    // Asked first, because a second interstitial can be loaded while one is on screen, and Showing
    // has to win over Loaded.
    if (s && s->network == AdNetwork::Mediation && s->format == f) return AdState::Showing;
    switch (f) {
        case AdFormat::Banner:
            if (!m.banner) return AdState::None;
            // A filled banner counts as showing, since this network has no way to hide one.
            return m.banner->filled ? AdState::Showing : AdState::Loading;
        case AdFormat::Interstitial:
            return m.interstitial_ready ? AdState::Loaded : m.interstitial_loading ? AdState::Loading : AdState::None;
        case AdFormat::Rewarded:
            return m.rewarded_available ? AdState::Loaded : m.rewarded_loading ? AdState::Loading : AdState::None;
        default: return AdState::None;
    }
}

// ---- sandbox plumbing ----------------------------------------------------------------------------

namespace ads_detail {

void mediation_reset() {
    Mediation& m = med();
    // The old handler lists are taken out and destroyed last, when `m` is complete again. A
    // handler's captures may call back into the network as they are destroyed, and must find valid
    // lists there.
    auto events = std::move(m.events);
    auto info = std::move(m.info);
    // Carried over and raised by one. A fresh state would start at 0 again, and deliveries queued
    // before the reset could then match.
    uint64_t epoch = m.epoch + 1;
    Mediation fresh;
    fresh.epoch = epoch;
    m = std::move(fresh);
    events.reset();
    info.reset();
}

void mediation_banners(std::vector<AdScreenBanner>& out) {
    const Mediation& m = med();
    if (!m.banner) return;
    AdPosition pos = m.banner->position == MediationBannerPosition::Top ? AdPosition::Top : AdPosition::Bottom;
    // Listed while still loading as well, with the last field false until the load fills.
    out.push_back({AdNetwork::Mediation, "banner", m.banner->size, pos, true, m.banner->filled});
}

// Refuses when there is no filled banner; true means the click is queued. If the banner is
// destroyed or replaced before the queue runs, its gen no longer matches and no event is sent.
bool mediation_click_banner() {
    const Mediation& m = med();
    if (!m.banner || !m.banner->filled) return false;
    uint64_t gen = m.banner->gen;
    later(0, "banner click", [gen] {
        Mediation& m = med();
        MediationAdInfo info = info_for("banner");
        if (!m.banner || m.banner->gen != gen) return;
        m.events->banner.clicked.emit();
        m.info->banner.clicked.emit(&info);
        m.events->banner.screen_presented.emit();
        m.info->banner.screen_presented.emit(&info);
        m.events->banner.screen_dismissed.emit();
        m.info->banner.screen_dismissed.emit(&info);
    });
    return true;
}

}  // namespace ads_detail

}  // namespace fd
