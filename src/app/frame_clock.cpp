// Spending real time in whole fixed steps, with a cap on catching up.
#include "app/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace fd {

int FixedStepClock::advance(double real_seconds) {
    // A clock that runs backwards or reads nonsense adds nothing.
    if (std::isfinite(real_seconds) && real_seconds > 0) owed_ += real_seconds;
    // Display intervals that sum to whole steps must give whole steps, rounding or not.
    const double slack = step_ * 1e-6;
    int steps = static_cast<int>(std::floor((owed_ + slack) / step_));
    if (steps > max_steps_) {
        owed_ = 0;
        return max_steps_;
    }
    owed_ = std::max(0.0, owed_ - steps * step_);
    return steps;
}

}  // namespace fd
