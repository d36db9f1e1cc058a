// Ad SDK signals: handlers taken off by token, also in the middle of a delivery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdk/ads_sandbox.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

class AdSignalTest : public WorldTest {};

TEST_F(AdSignalTest, RemovedHandlersDoNotRunAndAddedOnesWaitForTheNextDelivery) {
    AdSignal<int> sig("test");
    std::vector<std::string> ran;
    AdSignal<int>::Token b = 0, late = 0;
    sig.add([&](int) {
        ran.push_back("a");
        sig.remove(b);  // b comes later in this delivery: it must not run
        if (!late) late = sig.add([&](int) { ran.push_back("late"); });
    });
    b = sig.add([&](int) { ran.push_back("b"); });
    AdSignal<int>::Token c = sig.add([&](int) { ran.push_back("c"); });

    sig.emit(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c"}));
    ran.clear();
    sig.emit(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "c", "late"}));

    EXPECT_TRUE(sig.remove(c));
    EXPECT_FALSE(sig.remove(c));
    EXPECT_FALSE(sig.remove(b));
    EXPECT_EQ(sig.size(), 2u);
}

TEST_F(AdSignalTest, ATokenFromAnotherListRemovesNothing) {
    AdSignal<> first("first"), second("second");
    int runs = 0;
    AdSignal<>::Token t = first.add([&] { ++runs; });
    second.add([&] { ++runs; });
    EXPECT_FALSE(second.remove(t));  // tokens are never handed out twice
    second.emit();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace fd::test
