// The engine's reset: what a world reset keeps and a fresh start drops, and in what order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

using EngineResetTest = WorldTest;

// A game that shuts down keeps its saved keys and services through the world's reset;
// a fresh start drops every one of them.
TEST_F(EngineResetTest, TheWorldResetKeepsTheProcessStateAndTheEngineResetDropsIt) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> changed;
    };
    const Case cases[] = {
        {"a saved key", [] { PlayerPrefs::SetInt("k", 3); }, [] { return PlayerPrefs::GetInt("k") == 3; }},
        {"the platform", [] { Application::set_platform(RuntimePlatform::IPhonePlayer); },
         [] { return Application::platform() == RuntimePlatform::IPhonePlayer; }},
        {"a sent analytics event", [] { AnalyticsSdk::log_event("seen"); },
         [] { return !AnalyticsSdk::events().empty(); }},
        {"the game's log switch", [] { Log::set_enabled(false); }, [] { return !Log::enabled(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::get().reset();
        c.change();
        ASSERT_TRUE(c.changed());
        world().reset();
        EXPECT_TRUE(c.changed()) << "lost by the world's reset";
        Engine::get().reset();
        EXPECT_FALSE(c.changed()) << "kept by the engine's reset";
    }
}

TEST(EngineReset, RunsTheWorldThenTheHighestLayerFirstAndTheLogLast) {
    const auto order = Engine::get().reset_order();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "world");
    EXPECT_EQ(order.back(), "log");
    auto at = [&](const std::string& step) {
        auto it = std::find(order.begin(), order.end(), step);
        EXPECT_NE(it, order.end()) << step;
        return it - order.begin();
    };
    EXPECT_LT(at("sdk: ad sandboxes"), at("services: application"));
    EXPECT_LT(at("sdk: analytics"), at("services: preference store"));
}

}  // namespace

// A part first reached on a worker (a scene read on its thread loads the first asset) is
// made while the main thread may make another: each must be kept, and destroyed once.
int g_destroyed_fd = -1;
template <int N>
struct Tagged {
    ~Tagged() {
        const char byte = 1;
        (void)!::write(g_destroyed_fd, &byte, 1);
    }
};

template <int... N>
void reach_each_on_its_thread(std::integer_sequence<int, N...>) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    (threads.emplace_back([&go] {
         while (!go) std::this_thread::yield();
         Engine::held<Tagged<N>>(Layer::Core);
     }),
     ...);
    go = true;
    for (auto& t : threads) t.join();
}

TEST(EngineParts, PartsMadeOnSeveralThreadsAtOnceAreAllKeptAndDestroyedOnce) {
    constexpr int kParts = 48;
    int destroyed[2];
    ASSERT_EQ(::pipe(destroyed), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(destroyed[0]);
        g_destroyed_fd = destroyed[1];
        reach_each_on_its_thread(std::make_integer_sequence<int, kParts>{});
        std::exit(0);  // the engine is destroyed with the process's statics
    }
    ::close(destroyed[1]);
    int count = 0;
    char buf[256];
    for (ssize_t n; (n = ::read(destroyed[0], buf, sizeof buf)) > 0;) count += static_cast<int>(n);
    ::close(destroyed[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(count, kParts);
}

}  // namespace fd::test
