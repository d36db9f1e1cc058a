// The quality setting: the share of the window's pixels the world is drawn at, fixed or
// chosen as frames go (auto).
#pragma once

#include <array>

#include "app/options.h"

namespace fd::frontend {

float scale_of(Quality q);  // the fixed scale of High, Medium and Low; Auto starts at High

// With Auto: every kWindow drawn frames, a window whose frames ran long lowers the scale
// at least a step, at once to where its median would be kAimMs (the cost of a frame goes
// with its pixels, the square of the scale), never below half; a window whose frames all
// ran short raises it a step.
class ScaleGovernor {
public:
    static constexpr int kWindow = 15;
    static constexpr float kStep = 0.1f, kLowest = 0.5f;
    // Long: the median over kLongMedianMs or the slowest tenth over kLongTailMs. Drawing
    // is most of a frame but not all of it: the aims leave room for the game's step and
    // the picture's way to the screen within 8 ms.
    static constexpr double kLongMedianMs = 6, kLongTailMs = 12, kAimMs = 4.5;
    // Short: the median under kShortMedianMs and the slowest tenth under kShortTailMs.
    static constexpr double kShortMedianMs = 3, kShortTailMs = 6;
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
