// The quality setting: the fixed scales, and auto's choice from the frames' times.
#include <gtest/gtest.h>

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
    EXPECT_NEAR(after(g, 20, 1), 0.9f, 1e-4f);
    EXPECT_NEAR(after(g, 20, 2), 0.7f, 1e-4f);
    // Never below half, however long the frames.
    EXPECT_NEAR(after(g, 40, 10), ScaleGovernor::kLowest, 1e-4f);
    // Between short and long it holds.
    EXPECT_NEAR(after(g, 7, 5), ScaleGovernor::kLowest, 1e-4f);
    EXPECT_NEAR(after(g, 3, 2), 0.7f, 1e-4f);
    EXPECT_NEAR(after(g, 3, 10), 1.0f, 1e-4f);
}

TEST(FrontendQuality, AHitchOrASlowTenthDecidesAsItShould) {
    // Loads and first draws are hitches: they do not lower the scale.
    ScaleGovernor hitches(Quality::Auto);
    for (int i = 0; i < 10 * ScaleGovernor::kWindow; ++i) hitches.frame(i % 3 ? 3 : 500);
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
