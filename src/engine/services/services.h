// Application services: quit, links, platform, frame pacing, audio volume, network and ping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fd {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer };
enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// Values the game reads from assets/settings.yaml: links, the ping address, ad-test ids.
class Settings {
public:
    // Reads and checks the file; on errors returns false with messages and keeps defaults.
    bool load(const std::string& file, std::vector<std::string>& errors);
    // A configured link by name ("privacyPolicy", ...); empty when not configured.
    std::string link(const std::string& name) const;
    bool is_configured_link(const std::string& url) const;
    const std::map<std::string, std::string>& links() const { return links_; }
    const std::string& ping_address() const { return ping_address_; }
    const std::vector<std::string>& test_device_ids() const { return test_device_ids_; }
    std::string value(const std::string& section, const std::string& key) const;
    // Real seconds after a full-screen ad closes in which no other is requested; 0: no cap.
    double fullscreen_ad_interval() const { return fullscreen_ad_interval_; }
    void set_fullscreen_ad_interval(double s) { fullscreen_ad_interval_ = s; }

    void set_link(const std::string& name, const std::string& url) { links_[name] = url; }
    void set_ping_address(std::string a) { ping_address_ = std::move(a); }

    static Settings& global();

private:
    std::map<std::string, std::string> links_;
    std::map<std::string, std::map<std::string, std::string>> sections_;
    std::string ping_address_;  // empty unless a settings file names one
    std::vector<std::string> test_device_ids_;
    double fullscreen_ad_interval_ = 0;  // a file without `ads:` caps nothing
};

// An asynchronous reachability probe with a done flag.
class Ping {
public:
    virtual ~Ping() = default;
    virtual bool is_done() const = 0;
    const std::string& address() const { return address_; }

protected:
    std::string address_;
};

class NetworkBackend {
public:
    virtual ~NetworkBackend() = default;
    virtual NetworkReachability reachability() = 0;
    virtual std::shared_ptr<Ping> ping(const std::string& address) = 0;
};

// Tests and headless runs: reachability and answers are whatever the script says,
// and nothing leaves the machine.
class ScriptedNetwork : public NetworkBackend {
public:
    NetworkReachability state = NetworkReachability::ViaLocalAreaNetwork;
    bool answer_pings = true;
    NetworkReachability reachability() override { return state; }
    std::shared_ptr<Ping> ping(const std::string& address) override;
    std::vector<std::string> pinged;  // the addresses asked, in order (the latest kMaxPinged)
    static constexpr size_t kMaxPinged = 64;
};

// What the machine knows of its network: whether a route out exists, and whether the
// desktop says the internet is reached.
struct NetworkState {
    NetworkReachability reachability = NetworkReachability::NotReachable;
    bool internet = false;
};

// The real machine, as the desktop's own network monitor sees it (NetworkManager where one
// runs, the kernel's routes where none does); we send no packets of our own to find out.
// Asking takes system calls, so it is asked once when the backend is made and then by a
// worker every `refresh` (a second by default); frames read the last answer. A ping is
// answered at once when the internet is reached and never otherwise, so the checker's
// time limit turns "not reached" into the same notice a silent ping gave.
class SystemNetwork : public NetworkBackend {
public:
    using Probe = NetworkState (*)();
    explicit SystemNetwork(Probe probe = &desktop_monitor,
                           std::chrono::milliseconds refresh = std::chrono::seconds(1));
    ~SystemNetwork() override;
    NetworkReachability reachability() override { return reachability_.load(std::memory_order_relaxed); }
    std::shared_ptr<Ping> ping(const std::string& address) override;

    // The desktop's network monitor, asked now.
    static NetworkState desktop_monitor();

private:
    void store(NetworkState s);
    std::atomic<NetworkReachability> reachability_;
    // Shared with the pings in flight, which may outlive the backend.
    std::shared_ptr<std::atomic<bool>> internet_ = std::make_shared<std::atomic<bool>>(false);
    std::jthread refresher_;
};

class Application {
public:
    static void quit();
    static bool quit_requested();
    // Only links from the settings file are opened; anything else is refused with a
    // log line. Headless runs log the request instead of starting a browser.
    static void open_url(const std::string& url);
    static RuntimePlatform platform();
    static void set_platform(RuntimePlatform p);
    static bool headless();
    static void set_headless(bool h);
    static const std::vector<std::string>& opened_urls();

    static int target_frame_rate;
    static int vsync_count;
    static int sleep_timeout;  // seconds; -1 never sleep
    static constexpr int kNeverSleep = -1;
    static std::string version();

    static NetworkReachability internet_reachability();
    static std::shared_ptr<Ping> ping(const std::string& address);
    static void set_network(std::unique_ptr<NetworkBackend> backend);
    static NetworkBackend& network();

    static void reset();  // tests
};

// The game's dice: integers drawn uniformly, from a seed a script can fix.
struct Random {
    // An integer in [lo, hi): Random::range(0, 14) gives 0 to 13.
    static int range(int lo, int hi);
    static void seed(uint32_t s);
};

// The global listener volume every audio source is scaled by.
struct AudioListener {
    static float volume;
    // The player's music and effects volumes (0..1), over `volume`.
    static float music_volume;
    static float effects_volume;
};

}  // namespace fd
