// The ad sandboxes' shared core: the delivery queue and its pump, the wall clock, the
// one full-screen slot and the screen model.
#include "engine/sdk/ads_sandbox.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include "engine/sdk/ads_internal.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/layer_hooks.h"
#include "engine/services/services.h"

namespace fd {
namespace {

struct Delivery {
    const char* what;
    std::function<void()> fn;
};

// The hook owns one of these; a world reset drops the hook and with it the token, and
// the sandboxes forget everything, as a fresh process would.
struct ResetToken {
    ~ResetToken();
};

struct Core {
    std::map<std::pair<double, uint64_t>, Delivery> queue;  // by due time, then order queued
    uint64_t seq = 0;
    bool pumping = false;
    bool resetting = false;
    std::weak_ptr<ResetToken> hook_alive;
    std::chrono::system_clock::duration clock_offset{};
    uint64_t showing_id = 0;
    uint64_t next_showing = 1;
    ads_detail::Showing showing;
    double last_closed = -1;  // real time the last full-screen ad closed; -1: none yet
};

// Kept by the engine, which destroys it after the world: the token may die in the
// world's destructor at exit.
Core& core() { return Engine::held<Core>(Layer::Sdk); }

void reset_all(bool world_alive) {
    Core& c = core();
    if (c.resetting) return;
    c.resetting = true;
    // Deliveries hold the game's callbacks; drop them before the networks' state.
    auto queue = std::move(c.queue);
    queue.clear();
    c.queue.clear();
    c.clock_offset = {};
    if (c.showing_id && world_alive) world().set_held(false);
    c.showing_id = 0;
    c.showing = {};
    c.last_closed = -1;
    ads_detail::direct_reset(world_alive);
    ads_detail::mediation_reset();
    ads_detail::consent_reset();
    c.resetting = false;
}

ResetToken::~ResetToken() { reset_all(false); }

}  // namespace

const char* ad_format_name(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::MediumRectangle: return "mrec";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::AppOpen: return "appopen";
    }
    return "?";
}

const char* ad_state_name(AdState s) {
    switch (s) {
        case AdState::None: return "none";
        case AdState::Loading: return "loading";
        case AdState::Loaded: return "loaded";
        case AdState::Showing: return "showing";
    }
    return "?";
}

// ---- clock ---------------------------------------------------------------------------------

AdClock::time_point AdClock::now() { return std::chrono::system_clock::now() + core().clock_offset; }

void AdClock::advance(std::chrono::system_clock::duration d) {
    ads_detail::touch();
    if (d.count() > 0) core().clock_offset += d;
}

void AdClock::advance_hours(double hours) {
    advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double, std::ratio<3600>>(hours)));
}

std::chrono::system_clock::duration AdClock::offset() { return core().clock_offset; }

// ---- queue ---------------------------------------------------------------------------------

void AdSandbox::pump() {
    Core& c = core();
    if (c.pumping || c.queue.empty()) return;
    c.pumping = true;
    const uint64_t limit = c.seq;  // queued during this pump: a later one
    const double t = ads_detail::now();
    while (!c.queue.empty()) {
        auto it = c.queue.begin();
        if (it->first.first > t || it->first.second >= limit) break;
        Delivery d = std::move(it->second);
        c.queue.erase(it);
        run_guarded(d.what, d.fn);
    }
    c.pumping = false;
}

void AdSandbox::reset() { reset_all(true); }

size_t AdSandbox::pending() { return core().queue.size(); }

void AdSandbox::run_guarded(const char* what, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::engine(LogLevel::Error, std::string("fault in an ad network callback (") + what + "): " + e.what());
    } catch (...) {
        Log::engine(LogLevel::Error, std::string("fault in an ad network callback (") + what + "): unknown error");
    }
}

namespace ads_detail {

double now() { return world().time().real_time; }

void touch() {
    Core& c = core();
    // Inside the pump the hook is alive; while resetting, the world may be walking its
    // hooks, and adding one then would break that walk.
    if (c.pumping || c.resetting || !c.hook_alive.expired()) return;
    auto token = std::make_shared<ResetToken>();
    c.hook_alive = token;
    world().add_end_of_frame_hook([token] { AdSandbox::pump(); });
}

void deliver_after(double seconds, const char* what, std::function<void()> fn) {
    touch();
    Core& c = core();
    if (c.resetting) return;
    double due = now() + (std::isfinite(seconds) && seconds > 0 ? seconds : 0.0);
    c.queue.emplace(std::make_pair(due, c.seq++), Delivery{what, std::move(fn)});
}

std::string number_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

uint64_t open_full_screen(Showing s) {
    Core& c = core();
    if (c.showing_id) return 0;
    c.showing_id = c.next_showing++;
    c.showing = std::move(s);
    // Nothing of the game may pass unseen behind the ad.
    world().set_held(true);
    return c.showing_id;
}

void close_full_screen(uint64_t id) {
    Core& c = core();
    if (!id || c.showing_id != id) return;
    c.showing_id = 0;
    c.showing = {};
    c.last_closed = now();
    world().set_held(false);
}

uint64_t current_full_screen() { return core().showing_id; }

const Showing* showing() { return core().showing_id ? &core().showing : nullptr; }

double close_time(double configured) {
    if (!Application::headless()) return std::numeric_limits<double>::infinity();
    return std::isfinite(configured) && configured > 0 ? configured : 0.0;
}

}  // namespace ads_detail

// ---- screen model --------------------------------------------------------------------------

std::vector<AdScreenBanner> AdScreen::banners() {
    std::vector<AdScreenBanner> out;
    ads_detail::direct_banners(out);
    ads_detail::mediation_banners(out);
    return out;
}

std::optional<AdScreenFullScreen> AdScreen::full_screen() {
    const ads_detail::Showing* s = ads_detail::showing();
    if (!s) return std::nullopt;
    double left = std::isfinite(s->closes_at) ? std::max(0.0, s->closes_at - ads_detail::now()) : 0.0;
    return AdScreenFullScreen{s->network, s->format, s->label, left};
}

std::optional<double> AdScreen::seconds_since_full_screen_closed() {
    const Core& c = core();
    if (c.showing_id || c.last_closed < 0) return std::nullopt;
    return ads_detail::now() - c.last_closed;
}

bool AdScreen::choose(AdChoice choice) {
    uint64_t id = ads_detail::current_full_screen();
    if (!id) return false;
    ads_detail::deliver_after(0, "player's choice", [id, choice] {
        const ads_detail::Showing* s = ads_detail::showing();
        if (s && ads_detail::current_full_screen() == id && s->choose) {
            auto choose = s->choose;  // the choice may close the showing
            choose(choice);
        }
    });
    return true;
}

bool AdScreen::click_banner(size_t index) {
    std::vector<AdScreenBanner> direct;
    ads_detail::direct_banners(direct);
    if (index < direct.size()) return ads_detail::direct_click_banner(index);
    std::vector<AdScreenBanner> mediation;
    ads_detail::mediation_banners(mediation);
    if (index - direct.size() < mediation.size()) return ads_detail::mediation_click_banner();
    return false;
}

bool AdScreen::consent_form_showing() { return ads_detail::consent_form_open(); }

namespace {
[[maybe_unused]] const bool hooked =
    (layer_hooks::add_engine_reset(Layer::Sdk, "ad sandboxes", [] { AdSandbox::reset(); }), true);
}  // namespace

}  // namespace fd
