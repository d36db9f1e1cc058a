// Settings file, application services and the two network backends.
#include "engine/services/services.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/layer_hooks.h"
#include "engine/core/version.h"
#include "engine/core/yaml_read.h"
#include "engine/core/engine_state.h"

namespace fd {

// Holds the settings read from a YAML file, the application-wide state and the code that answers
// whether the network is reachable. Application calls go through one AppState, whose network
// backend either gives scripted answers or publishes what a probe on a worker thread last saw.
// Settings feed the rest: a link is opened when its address is among the loaded ones, so settings
// have to be loaded before links can work. The frame rate, sleep and volume values are plain
// statics outside AppState, which is why the reset at the end assigns them by hand.
float AudioListener::volume = 1.0f;
float AudioListener::music_volume = 1.0f;
float AudioListener::effects_volume = 1.0f;
int Application::target_frame_rate = -1;
int Application::vsync_count = 0;
int Application::sleep_timeout = -2;

namespace {

// The state behind the Application calls. The network starts as a ScriptedNetwork rather than null
// because the accessors dereference it without a check.
struct AppState {
    bool quit = false;
    bool headless = true;
    RuntimePlatform platform = RuntimePlatform::Android;
    std::vector<std::string> opened;
    std::unique_ptr<NetworkBackend> network = std::make_unique<ScriptedNetwork>();
};

AppState& app() { return Engine::held<AppState>(Layer::Services); }

// A ping whose answer is fixed when it is made: changing the backend's setting later does not
// alter pings already handed out.
class FixedPing : public Ping {
public:
    FixedPing(std::string a, bool done) : done_(done) { address_ = std::move(a); }
    bool is_done() const override { return done_; }

private:
    bool done_;
};

// A TCP connect to the DNS port on a background thread; done when it connects.
// Answered while the machine reaches the internet; read by the checker each frame, so
// it costs an atomic load.
class MonitorPing : public Ping {
public:
    // Shares ownership of the flag instead of pointing at the backend, so a ping may outlive the
    // SystemNetwork that made it. It then keeps reporting the last value stored.
    MonitorPing(std::string a, std::shared_ptr<const std::atomic<bool>> internet) : internet_(std::move(internet)) {
        address_ = std::move(a);
    }
    bool is_done() const override { return internet_->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<const std::atomic<bool>> internet_;
};

// GLib's monitor is one per process and follows the network through the main context
// it was made in; that context is ours, made once and iterated by whichever worker asks
// (the monitor only learns of changes when its context runs).
struct DesktopMonitor {
    GMainContext* context = g_main_context_new();
    GNetworkMonitor* monitor = nullptr;
    std::mutex asking;

    DesktopMonitor() {
        // The monitor attaches its sources to the thread-default context current while it is
        // created, so ours is pushed just around that call and popped again to leave the calling
        // thread as it was.
        g_main_context_push_thread_default(context);
        // The default monitor is returned without a reference for the caller, so one is taken here
        // to keep the pointer valid.
        monitor = G_NETWORK_MONITOR(g_object_ref(g_network_monitor_get_default()));
        g_main_context_pop_thread_default(context);
    }

    // Brings the monitor up to date, then takes a snapshot. The lock is needed because every
    // SystemNetwork probing through desktop_monitor() shares this one object.
    NetworkState ask() {
        std::lock_guard lock(asking);
        if (g_main_context_acquire(context)) {
            // FALSE means do not block: this dispatches the changes already waiting and ends as
            // soon as an iteration finds nothing to do.
            while (g_main_context_iteration(context, FALSE)) {
            }
            g_main_context_release(context);
        }
        NetworkState s;
        if (g_network_monitor_get_network_available(monitor))
            s.reachability = g_network_monitor_get_network_metered(monitor) ? NetworkReachability::ViaCarrierDataNetwork
                                                                            : NetworkReachability::ViaLocalAreaNetwork;
        // Being on a network is not enough. Behind a captive portal, for example, reachability can
        // say local network while connectivity is below FULL, so internet stays false.
        s.internet = s.reachability != NetworkReachability::NotReachable &&
                     g_network_monitor_get_connectivity(monitor) == G_NETWORK_CONNECTIVITY_FULL;
        return s;
    }
};

}  // namespace

// ---- settings ---------------------------------------------------------------------------

Settings& Settings::global() { return Engine::held<Settings>(Layer::Services); }

// Builds everything in a separate Settings and moves it over this object at the very end, so a
// file with errors leaves the previous settings untouched. Pass an empty error list: entries
// already in it make the load fail too.
bool Settings::load(const std::string& file, std::vector<std::string>& errors) {
    std::string syntax;
    auto doc = read_yaml_file(file, syntax);
    if (!doc) {
        errors.push_back(syntax);
        return false;
    }
    const YAML::Node& root = *doc;
    auto where = [&](const YAML::Node& n) { return yaml_where(file, n); };
    if (!root.IsMap()) {
        errors.push_back(file + ": expected a mapping of sections (links, network, ...)");
        return false;
    }
    Settings next;
    // Duplicate sections and keys were refused by read_yaml_file.
    for (auto it = root.begin(); it != root.end(); ++it) {
        std::string section = it->first.Scalar();
        YAML::Node body = it->second;
        // The one section that is a list, so it is handled before the check that demands a
        // mapping.
        if (section == "test_device_ids") {
            if (!body.IsSequence()) {
                errors.push_back(where(body) + "expected a list of identifiers");
                // Mistakes in the body skip just that entry and the loop goes on, so one load
                // reports as many as it can find.
                continue;
            }
            for (const auto& id : body) {
                if (id.IsScalar()) next.test_device_ids_.push_back(id.Scalar());
                else errors.push_back(where(id) + "expected an identifier");
            }
            continue;
        }
        if (!body.IsMap()) {
            errors.push_back(where(body) + "expected a mapping of \"key: value\" under " + section);
            continue;
        }
        for (auto kv = body.begin(); kv != body.end(); ++kv) {
            std::string key = kv->first.Scalar();
            if (!kv->second.IsScalar()) {
                errors.push_back(where(kv->second) + "expected text for " + section + "." + key);
                continue;
            }
            next.sections_[section][key] = kv->second.Scalar();
        }
    }
    // Indexing creates an empty "links" section when the file has none, so the loop and the later
    // copy need no special case.
    for (auto& [k, v] : next.sections_["links"]) {
        // The link opener gets it as one argument: no space or control character may cut it short.
        bool plain = std::none_of(v.begin(), v.end(), [](char c) {
            // Without the cast, bytes of 0x80 and up would be negative where char is signed, and
            // UTF-8 text would be taken for control characters.
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
        });
        if (v.rfind("https://", 0) != 0 || v.size() == 8 || !plain) {
            errors.push_back(file + ": link \"" + k + "\" must be an https:// address without spaces, found \"" +
                             v + "\"");
        }
    }
    if (!errors.empty()) return false;
    next.links_ = next.sections_["links"];
    // An absent key and an empty value both read as "", and either one leaves the default address
    // in place.
    if (auto a = next.value("network", "ping_address"); !a.empty()) {
        in_addr tmp{};
        if (inet_pton(AF_INET, a.c_str(), &tmp) != 1) {
            errors.push_back(file + ": network.ping_address must be a dotted IPv4 address, found \"" + a + "\"");
            return false;
        }
        next.ping_address_ = a;
    }
    if (auto a = next.value("ads", "fullscreen_interval_seconds"); !a.empty()) {
        char* end = nullptr;
        double v = std::strtod(a.c_str(), &end);
        // No digits leaves end at the start, and "30s" leaves it at the 's'; both are refused. The
        // isfinite test is needed for "nan", which passes both range comparisons because each of
        // them is false.
        if (end == a.c_str() || *end != '\0' || !std::isfinite(v) || v < 0 || v > 86400) {
            errors.push_back(file + ": ads.fullscreen_interval_seconds must be a number of seconds from 0 to 86400, found \"" +
                             a + "\"");
            return false;
        }
        next.fullscreen_ad_interval_ = v;
    }
    *this = std::move(next);
    return true;
}

std::string Settings::link(const std::string& name) const {
    auto it = links_.find(name);
    return it == links_.end() ? std::string() : it->second;
}

// Compares the whole text, so an address that differs by even a trailing slash does not count as
// configured. An empty address is refused whatever the table holds.
bool Settings::is_configured_link(const std::string& url) const {
    for (const auto& [k, v] : links_)
        if (v == url) return !url.empty();
    return false;
}

std::string Settings::value(const std::string& section, const std::string& key) const {
    auto s = sections_.find(section);
    if (s == sections_.end()) return {};
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

// ---- network ----------------------------------------------------------------------------

std::shared_ptr<Ping> ScriptedNetwork::ping(const std::string& address) {
    // A record for tests and scripts; a long headless run must not grow it without end.
    if (pinged.size() == kMaxPinged) pinged.erase(pinged.begin());
    pinged.push_back(address);
    return std::make_shared<FixedPing>(address, answer_pings);
}

// The first probe runs on the calling thread, so a real answer is in place before the constructor
// returns. After that the worker probes once per refresh interval.
SystemNetwork::SystemNetwork(Probe probe, std::chrono::milliseconds refresh) {
    store(probe());
    refresher_ = std::jthread([this, probe, refresh](std::stop_token stop) {
        // The mutex guards no data; it is here because waiting on a condition variable requires a
        // lock.
        std::mutex m;
        std::condition_variable_any wake;
        std::unique_lock lock(m);
        // Wakes early only to stop: the backend is going.
        while (!wake.wait_for(lock, stop, refresh, [] { return false; }) && !stop.stop_requested()) store(probe());
    });
}

// The worker is stopped and joined before the answer it writes goes.
SystemNetwork::~SystemNetwork() { refresher_ = {}; }

// The two values are stored separately, so a reader may briefly see a new one beside an old one.
// Relaxed order is enough because no other data is published through them.
void SystemNetwork::store(NetworkState s) {
    reachability_.store(s.reachability, std::memory_order_relaxed);
    internet_->store(s.internet, std::memory_order_relaxed);
}

NetworkState SystemNetwork::desktop_monitor() {
    // Never destroyed: GLib's monitor it holds lives as long as the process anyway.
    static DesktopMonitor* const monitor = new DesktopMonitor;
    return monitor->ask();
}

std::shared_ptr<Ping> SystemNetwork::ping(const std::string& address) {
    return std::make_shared<MonitorPing>(address, internet_);
}

// ---- dice -------------------------------------------------------------------------------

namespace {
std::mt19937& dice() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
}  // namespace

// The upper bound is excluded: range(0, 3) gives 0, 1 or 2. An empty range such as range(5, 5)
// returns lo without drawing, so it does not advance a seeded sequence.
int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(dice());
}
void Random::seed(uint32_t s) { dice().seed(s); }

// ---- application ------------------------------------------------------------------------

void Application::quit() {
    if (!app().quit) Log::engine(LogLevel::Info, "application: quit requested");
    app().quit = true;
}
bool Application::quit_requested() { return app().quit; }

void Application::open_url(const std::string& url) {
    if (!Settings::global().is_configured_link(url)) {
        Log::engine(LogLevel::Error, "application: refused to open \"" + url +
                                         "\": only links from the settings file are opened");
        return;
    }
    // Recorded before the headless check and the launch, so the list holds accepted requests,
    // including those that were not opened or failed to start.
    app().opened.push_back(url);
    if (app().headless) {
        Log::engine(LogLevel::Info, "application: open link " + url + " (headless: not opened)");
        return;
    }
    // Configured https:// links only; passed as one argument, never through a shell. GLib
    // spawns through an intermediate child it waits for, so no zombie is left behind.
    char program[] = "xdg-open";
    // argv takes writable char pointers, hence the local copy of the address.
    std::string link = url;
    char* argv[] = {program, link.data(), nullptr};
    GError* error = nullptr;
    // A false result means the program could not be started. How xdg-open itself ends is not seen
    // here.
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &error)) {
        Log::engine(LogLevel::Error, std::string("application: could not open link ") + url + ": " +
                                         (error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
    }
}

const std::vector<std::string>& Application::opened_urls() { return app().opened; }
RuntimePlatform Application::platform() { return app().platform; }
void Application::set_platform(RuntimePlatform p) { app().platform = p; }
bool Application::headless() { return app().headless; }
void Application::set_headless(bool h) { app().headless = h; }
std::string Application::version() { return FD_VERSION; }

NetworkReachability Application::internet_reachability() { return app().network->reachability(); }
std::shared_ptr<Ping> Application::ping(const std::string& address) { return app().network->ping(address); }
// The backend must not be null. The old one is destroyed here, which for a SystemNetwork waits for
// a probe in progress, and references obtained from network() become invalid.
void Application::set_network(std::unique_ptr<NetworkBackend> b) { app().network = std::move(b); }
NetworkBackend& Application::network() { return *app().network; }

// Repeats the initial values given in AppState and at the static definitions above; a default
// changed there has to change here as well, or a reset engine will differ from a fresh process.
void Application::reset() {
    app().quit = false;
    app().headless = true;
    app().opened.clear();
    app().platform = RuntimePlatform::Android;
    app().network = std::make_unique<ScriptedNetwork>();
    target_frame_rate = -1;
    vsync_count = 0;
    sleep_timeout = -2;
    AudioListener::volume = 1.0f;
    AudioListener::music_volume = 1.0f;
    AudioListener::effects_volume = 1.0f;
}

namespace {
// The comma expression runs the registration during static initialisation; the bool exists just to
// give it a place to run.
[[maybe_unused]] const bool hooked =
    (layer_hooks::add_engine_reset(Layer::Services, "application", &Application::reset), true);
}  // namespace

}  // namespace fd
