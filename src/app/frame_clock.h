// The window's fixed-step clock: real time is spent in whole steps of the game's frame
// length, so play in a window advances exactly as a headless run does.
#pragma once

namespace fd {

class FixedStepClock {
public:
    // `step`: the game's frame length in seconds; `max_steps`: the most steps one
    // displayed frame may catch up.
    FixedStepClock(double step, int max_steps) : step_(step), max_steps_(max_steps) {}

    // Adds the real seconds since the last displayed frame; returns how many steps to
    // run before this one is drawn. What a stall owes beyond `max_steps` is dropped, so
    // the game slows down for a moment instead of running many frames unseen.
    int advance(double real_seconds);
    // Nothing owed (after a pause in which the game did not run).
    void restart() { owed_ = 0; }
    double owed() const { return owed_; }

private:
    double step_;
    int max_steps_;
    double owed_ = 0;  // real time not yet spent in steps, less than one step after a call
};

}  // namespace fd
