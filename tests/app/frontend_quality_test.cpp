// The quality setting: the fixed scales, and auto's choice from the frames' times.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/frontend/render_quality.h"

namespace {

using fd::Quality;
using fd::frontend::ScaleGovernor;

// The scale after `windows` windows of frames that each took `ms`.
float after(ScaleGovernor& g, double ms, int windows) {
    for (int i = 0; i < windows * ScaleGovernor::kWindow; ++i) g.frame(ms);
    return g.scale();
}

TEST(FrontendQuality, AutoLowersWhileFramesRunLongAndRaisesWhenAllRunShort) {
    ScaleGovernor g(Quality::Auto);
    EXPECT_FLOAT_EQ(g.scale(), 1.0f);
    // Over the median's budget: at once to where the median would meet its aim, a
    // frame's cost going with the square of the scale.
    const double aim = ScaleGovernor::kAimMs;
    EXPECT_NEAR(after(g, 7, 1), std::sqrt(aim / 7), 1e-3f);
    EXPECT_NEAR(after(g, 10, 1), std::sqrt(aim / 7) * std::sqrt(aim / 10), 1e-3f);
    // Never below half, however long the frames.
    EXPECT_NEAR(after(g, 40, 10), ScaleGovernor::kLowest, 1e-4f);
    // Between short and long it holds.
    EXPECT_NEAR(after(g, 4.5, 5), ScaleGovernor::kLowest, 1e-4f);
    EXPECT_NEAR(after(g, 2, 2), 0.7f, 1e-4f);
    EXPECT_NEAR(after(g, 2, 10), 1.0f, 1e-4f);
}

TEST(FrontendQuality, AHitchOrASlowTenthDecidesAsItShould) {
    // Loads and first draws are hitches: they do not lower the scale.
    ScaleGovernor hitches(Quality::Auto);
    for (int i = 0; i < 10 * ScaleGovernor::kWindow; ++i) hitches.frame(i % 3 ? 2 : 500);
    EXPECT_FLOAT_EQ(hitches.scale(), 1.0f);
    // A slow tenth of the frames does, even with a short median.
    ScaleGovernor tail(Quality::Auto);
    for (int i = 0; i < ScaleGovernor::kWindow; ++i) tail.frame(i % 5 ? 4 : 30);
    EXPECT_NEAR(tail.scale(), 0.9f, 1e-4f);
}

TEST(FrontendQuality, FixedQualitiesKeepTheirScale) {
    const struct {
        Quality q;
        float scale;
    } cases[] = {{Quality::High, 1.0f}, {Quality::Medium, 0.75f}, {Quality::Low, 0.5f}};
    for (const auto& c : cases) {
        ScaleGovernor g(c.q);
        EXPECT_FLOAT_EQ(after(g, 40, 5), c.scale);
        EXPECT_FLOAT_EQ(after(g, 1, 5), c.scale);
        EXPECT_FALSE(g.is_auto());
    }
}

}  // namespace
