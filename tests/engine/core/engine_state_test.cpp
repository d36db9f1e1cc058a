// The engine's reset: what a world reset keeps and a fresh start drops, and in what order.
#include <gtest/gtest.h>

#include <algorithm>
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
}  // namespace fd::test
