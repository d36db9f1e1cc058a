// The quality setting: the share of the window's pixels the world is drawn at, fixed or
// chosen as frames go (auto).
#pragma once

#include <array>

#include "app/options.h"

namespace fd::frontend {

float scale_of(Quality q);  // the fixed scale of High, Medium and Low; Auto starts at High

// With Auto: every kWindow drawn frames, a window whose frames ran long lowers the scale
// a step (never below half), one whose frames all ran short raises it a step.
class ScaleGovernor {
public:
    static constexpr int kWindow = 30;
    static constexpr float kStep = 0.1f, kLowest = 0.5f;
    // Long: the median over kLongMedianMs or the slowest tenth over kLongTailMs.
    static constexpr double kLongMedianMs = 9, kLongTailMs = 16.7;
    // Short: the median under kShortMedianMs and the slowest tenth under kShortTailMs.
    static constexpr double kShortMedianMs = 5, kShortTailMs = 9;
    // A frame over this is a hitch (a load, a first draw), not what the scale costs.
    static constexpr double kHitchMs = 100;

    explicit ScaleGovernor(Quality q = Quality::Auto);
    // Drawing the last frame took `ms`; the scale for the next one.
    float frame(double ms);
    float scale() const { return scale_; }
    bool is_auto() const { return auto_; }

private:
    bool auto_;
    float scale_;
    std::array<double, kWindow> times_{};
    int filled_ = 0;
};

}  // namespace fd::frontend
