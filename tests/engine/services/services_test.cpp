// Settings file checks, link opening and the scripted network.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include <sys/wait.h>
#include <cerrno>
#include <cstdlib>

#include "support/fixture.h"

namespace fd::test {
namespace {

// Adds settings files on disk to the world fixture and removes them after each test.
class ServicesTest : public WorldTest {
protected:
    std::string write(const std::string& text) {
        // One name per process: a second write() replaces the first file, so a test works with one
        // settings file at a time. The name may then stand in files_ several times, which does no
        // harm, as removing a missing file is not an error.
        std::string file = testing::TempDir() + "fd-settings-" + std::to_string(::getpid()) + ".yaml";
        std::ofstream(file) << text;
        files_.push_back(file);
        return file;
    }
    void TearDown() override {
        WorldTest::TearDown();
        for (auto& f : files_) std::filesystem::remove(f);
    }
    std::vector<std::string> files_;
};

TEST_F(ServicesTest, SettingsGiveLinksAndThePingAddress) {
    Settings s;
    std::vector<std::string> errors;
    ASSERT_TRUE(s.load(write("links:\n  privacyPolicy: \"https://example.com/p\"\nnetwork:\n  ping_address: 1.1.1.1\n"
                             "test_device_ids: [A, B]\nads:\n  fullscreen_interval_seconds: 45.5\n"),
                       errors));
    EXPECT_DOUBLE_EQ(s.fullscreen_ad_interval(), 45.5);
    EXPECT_EQ(s.link("privacyPolicy"), "https://example.com/p");
    // An unknown link name gives an empty string, not an error.
    EXPECT_EQ(s.link("unknown"), "");
    EXPECT_EQ(s.ping_address(), "1.1.1.1");
    EXPECT_EQ(s.test_device_ids(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(ServicesTest, BadSettingsAreRefusedWholeWithTheReason) {
    // Each text breaks one rule, and error_part is the piece of the first error that must name it.
    // In the duplicate case "3:3" is line and column, both counted from 1: the second "a" is on
    // the third line after two spaces.
    struct Case {
        const char* text;
        const char* error_part;
    } cases[] = {
        {"links:\n  shop: \"file:///etc/passwd\"\n", "link \"shop\" must be an https:// address"},
        {"network:\n  ping_address: \"8.8.8.8; rm -rf /\"\n", "ping_address must be a dotted IPv4 address"},
        {"links:\n  a: \"https://x\"\n  a: \"https://y\"\n", "3:3: duplicate key \"a\""},
        {"links: [1, 2]\n", "expected a mapping of \"key: value\" under links"},
        {"links:\n  a: [1]\n", "expected text for links.a"},
        {"ads:\n  fullscreen_interval_seconds: -1\n", "fullscreen_interval_seconds must be a number of seconds"},
        {"ads:\n  fullscreen_interval_seconds: 60s\n", "fullscreen_interval_seconds must be a number of seconds"},
        {"ads:\n  fullscreen_interval_seconds: nan\n", "fullscreen_interval_seconds must be a number of seconds"},
    };
    for (const Case& c : cases) {
        Settings s;
        // A known value set beforehand shows whether a refused load changed anything.
        s.set_ping_address("9.9.9.9");
        std::vector<std::string> errors;
        EXPECT_FALSE(s.load(write(c.text), errors)) << c.text;
        // Fatal when there is no error, because errors[0] is read next.
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors[0].find(c.error_part), std::string::npos) << errors[0];
        EXPECT_EQ(s.ping_address(), "9.9.9.9") << "nothing of a refused file is taken";
    }
}

TEST_F(ServicesTest, OnlyConfiguredLinksAreOpenedAndHeadlessOnlyLogsThem) {
    // open_url() goes by the links in the global settings, so the link is set there and not in a
    // local Settings object.
    Settings::global().set_link("gameStorePage", "https://store.example.com/app");
    Application::set_headless(true);
    Application::open_url("https://store.example.com/app");
    Application::open_url("https://elsewhere.example.com/");
    // A headless open is still recorded, while the refused address must not appear in the list.
    EXPECT_EQ(Application::opened_urls(), (std::vector<std::string>{"https://store.example.com/app"}));
    EXPECT_TRUE(logged("application: open link https://store.example.com/app (headless: not opened)"));
    EXPECT_TRUE(logged("application: refused to open \"https://elsewhere.example.com/\": only links from the "
                       "settings file are opened"));
}

TEST_F(ServicesTest, AnOpenedLinkReachesTheOpenerAsOneArgumentAndLeavesNoChildBehind) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(testing::TempDir()) / ("fd-opener-" + std::to_string(::getpid()));
    fs::create_directories(bin);
    const fs::path said = bin / "said";
    // The script writes its argument count and first argument to a temporary name and then renames
    // it, so the loop that waits for `said` cannot read a half-written answer.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " << said.string() << ".tmp\n"
                                    << "mv " << said.string() << ".tmp " << said.string() << "\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

    // The link holds &, ;, a space and $(...), which a shell would split or run. One argument with
    // exactly this text shows that no shell interpreted it.
    const std::string link = "https://store.example.com/app?a=1&b=$(touch x); echo";
    Settings::global().set_link("gameStorePage", link);
    Application::set_headless(false);
    Application::open_url(link);
    // The opener runs in a process of its own, so the test waits for its answer, up to 500 times
    // 10 ms, or about five seconds.
    for (int i = 0; i < 500 && !fs::exists(said); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::setenv("PATH", old_path.c_str(), 1);

    std::ifstream in(said);
    std::string heard((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(heard, "1|" + link);
    errno = 0;
    // With WNOHANG this gives 0 for a child still running and a process id for one not yet reaped.
    // Just -1 with ECHILD means there is no child at all; errno is cleared first so that an old
    // value cannot pass for it.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child of ours is left to reap";
    EXPECT_EQ(errno, ECHILD);
    fs::remove_all(bin);
}

TEST_F(ServicesTest, ScriptedNetworkAnswersAsToldAndRecordsPings) {
    auto net = std::make_unique<ScriptedNetwork>();
    // Taken before the move, so the test can go on changing the answers of the object handed to
    // Application.
    ScriptedNetwork* n = net.get();
    Application::set_network(std::move(net));
    n->state = NetworkReachability::NotReachable;
    EXPECT_EQ(Application::internet_reachability(), NetworkReachability::NotReachable);
    n->answer_pings = false;
    EXPECT_FALSE(Application::ping("8.8.8.8")->is_done());
    n->answer_pings = true;
    EXPECT_TRUE(Application::ping("8.8.4.4")->is_done());
    // Both pings are recorded in order, the unanswered one as well.
    EXPECT_EQ(n->pinged, (std::vector<std::string>{"8.8.8.8", "8.8.4.4"}));
}

// The window's backend: the answer a frame reads comes from the last probe, never from a
// system call in the frame, and a change on the machine shows within a refresh.
std::atomic<NetworkReachability> g_machine{NetworkReachability::ViaLocalAreaNetwork};
// Atomic, because the backend's worker thread runs the probe while the test changes these values.
std::atomic<bool> g_internet{true};
std::atomic<int> g_probes{0};
NetworkState fake_probe() {
    ++g_probes;
    return {g_machine.load(), g_internet.load()};
}

// Polls every millisecond and returns as soon as the condition holds, so the full time is spent
// only on a failure. The last call after the loop still counts a condition that came true right at
// the limit.
template <class Pred>
bool within_seconds(int s, Pred pred) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(s);
    while (!pred() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

TEST_F(ServicesTest, SystemNetworkAnswersFromItsLastProbeAndFollowsTheMachine) {
    // These globals are shared by several tests, so each one sets the values it relies on.
    g_machine = NetworkReachability::ViaLocalAreaNetwork;
    g_probes = 0;
    {
        // With an hour between probes no second one can happen during the test, so the answer must
        // stay the same after g_machine changes.
        SystemNetwork net(&fake_probe, std::chrono::hours(1));
        EXPECT_EQ(net.reachability(), NetworkReachability::ViaLocalAreaNetwork);  // known from the start
        g_machine = NetworkReachability::NotReachable;
        for (int frame = 0; frame < 1000; ++frame) ASSERT_EQ(net.reachability(), NetworkReachability::ViaLocalAreaNetwork);
        EXPECT_EQ(g_probes.load(), 1);  // a thousand frames, one question to the machine
    }  // stops its worker at once, an hour early

    // A new backend makes its own first probe and so starts with NotReachable; its 5 ms refresh
    // then has to pick up the next change.
    SystemNetwork net(&fake_probe, std::chrono::milliseconds(5));
    EXPECT_EQ(net.reachability(), NetworkReachability::NotReachable);
    g_machine = NetworkReachability::ViaLocalAreaNetwork;
    EXPECT_TRUE(within_seconds(10, [&] { return net.reachability() == NetworkReachability::ViaLocalAreaNetwork; }));
}

// The ping is the monitor's word on the internet: answered while it is reached, silent
// (so the checker's time limit says "no internet") while it is not, and it follows a
// change while in flight. It outlives its backend without harm.
TEST_F(ServicesTest, SystemNetworkPingIsTheMonitorsWordOnTheInternet) {
    g_machine = NetworkReachability::ViaLocalAreaNetwork;
    g_internet = false;
    std::shared_ptr<Ping> ping;
    {
        SystemNetwork net(&fake_probe, std::chrono::milliseconds(5));
        ping = net.ping("");
        // The probe reports no internet throughout this loop, so no refresh, however timed, may
        // complete the ping.
        for (int frame = 0; frame < 100; ++frame) ASSERT_FALSE(ping->is_done());
        g_internet = true;
        EXPECT_TRUE(within_seconds(10, [&] { return ping->is_done(); }));
        EXPECT_TRUE(net.ping("")->is_done()) << "a ping asked while online is answered at once";
    }
    // The backend is destroyed by now and the test's shared_ptr still holds the ping, which must
    // answer without reaching back into it.
    EXPECT_TRUE(ping->is_done());
}

// The real monitor answers without a packet of ours (the suite's outside-address check
// watches for those); here only that it answers consistently.
TEST_F(ServicesTest, DesktopMonitorAnswers) {
    // The result depends on the machine running the test, so just the rule that holds everywhere
    // is checked: no network means no internet.
    NetworkState s = SystemNetwork::desktop_monitor();
    if (s.reachability == NetworkReachability::NotReachable) {
        EXPECT_FALSE(s.internet);
    }
    SystemNetwork net;
    EXPECT_EQ(net.reachability(), SystemNetwork::desktop_monitor().reachability);
}

}  // namespace
}  // namespace fd::test
