// Chooses the world's render scale from how long frames take to draw.
#include "app/frontend/render_quality.h"

#include <algorithm>
#include <cmath>

namespace fd::frontend {

float scale_of(Quality q) {
    switch (q) {
        case Quality::Medium: return 0.75f;
        case Quality::Low: return ScaleGovernor::kLowest;
        default: return 1.0f;
    }
}

ScaleGovernor::ScaleGovernor(Quality q) : auto_(q == Quality::Auto), scale_(scale_of(q)) {}

float ScaleGovernor::frame(double ms) {
    if (!auto_ || ms > kHitchMs) return scale_;
    times_[size_t(filled_++)] = ms;
    if (filled_ < kWindow) return scale_;
    filled_ = 0;
    std::array<double, kWindow> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // Of 15 sorted times these are indexes 7 and 13, so one slow frame alone, sorted to index 14,
    // cannot lower the scale.
    const double median = sorted[kWindow / 2], tail = sorted[kWindow * 9 / 10];
    if (median > kLongMedianMs || tail > kLongTailMs) {
        const float aimed = scale_ * float(std::sqrt(kAimMs / median));
        // From scale 1, a median of 8 ms aims at sqrt(4.5 / 8) = 0.75, below the 0.9 of one step,
        // so 0.75 wins. When only the tail ran long the aim can exceed the present scale, and the
        // step decides.
        scale_ = std::max(kLowest, std::min(scale_ - kStep, aimed));
    }
    else if (median < kShortMedianMs && tail < kShortTailMs) scale_ = std::min(1.0f, scale_ + kStep);
    return scale_;
}

}  // namespace fd::frontend
