// The window's fixed-step clock: steps a displayed frame runs, for display rates and stalls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/frame_clock.h"

namespace fd {
namespace {

constexpr double kStep = 1.0 / 60.0;

TEST(FixedStepClock, SpendsRealTimeInWholeStepsAndDropsWhatAStallOwes) {
    struct Case {
        const char* what;
        std::vector<double> frames;  // real seconds before each displayed frame
        std::vector<int> steps;      // steps each of them runs
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a 60 Hz display", {kStep, kStep, kStep}, {1, 1, 1}},
        {"a 120 Hz display", {kStep / 2, kStep / 2, kStep / 2, kStep / 2}, {0, 1, 0, 1}},
        {"a 30 Hz display", {2 * kStep, 2 * kStep}, {2, 2}},
        {"uneven frames", {0.7 * kStep, 0.7 * kStep, 0.7 * kStep, 0.7 * kStep}, {0, 1, 1, 0}},
        {"a stall of a second, then play", {1.0, kStep}, {6, 1}},
        {"the cap exactly", {6 * kStep}, {6}},
        {"a clock that runs back or reads nonsense", {-1.0, nan, kStep}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedStepClock clock(kStep, 6);
        std::vector<int> got;
        for (double f : c.frames) got.push_back(clock.advance(f));
        EXPECT_EQ(got, c.steps);
    }
}

// A second of play is sixty steps whatever the display's rate, as a headless second is.
TEST(FixedStepClock, ASecondOfPlayIsSixtyStepsAtAnyDisplayRate) {
    for (int hz : {30, 50, 60, 75, 144, 240}) {
        FixedStepClock clock(kStep, 6);
        int steps = 0;
        for (int i = 0; i < hz; ++i) steps += clock.advance(1.0 / hz);
        EXPECT_EQ(steps, 60) << hz << " Hz";
        EXPECT_LT(clock.owed(), kStep) << hz << " Hz";
    }
}

TEST(FixedStepClock, ARestartOwesNothing) {
    FixedStepClock clock(kStep, 6);
    EXPECT_EQ(clock.advance(0.9 * kStep), 0);
    clock.restart();
    EXPECT_EQ(clock.advance(0.9 * kStep), 0);
}

}  // namespace
}  // namespace fd
