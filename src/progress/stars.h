// What a level earns: stars by the share of the countdown left, the best time, and the
// short names and players the menus and the result screen show for each level.
#pragma once

#include <cstdint>
#include <string>

namespace fd::progress {

inline constexpr int32_t kLevels = 16;

// A pass earns the first row whose share of the countdown left it reaches.
struct StarShare {
    int32_t stars;
    float share_left;
};
inline constexpr StarShare kStarShares[] = {{3, 0.5f}, {2, 0.3f}, {1, 0.0f}};

int32_t stars_for(float time_left, float countdown);

// A pass of `level`: stores its stars and best time when they improve, and leaves for the
// result screen the time used, the countdown, the stars earned and whether it is a new best.
struct PassRecord {
    int32_t stars = 0;
    int32_t time_used_tenths = 0;
    bool new_best = false;
};
PassRecord record_pass(int32_t level, float time_left, float countdown);
// A failure of `level`: leaves the steps done of its steps for the result screen.
void record_fail(int32_t steps_done, int32_t steps_total);

// The kept progress of a level (0 stars / 0 tenths when it was never passed); a level
// outside 0 to 15 reads as never passed.
int32_t level_stars(int32_t level);
int32_t best_tenths(int32_t level);
int32_t total_stars();

// "Breakfast", "School run", … and "Mom", "Dad" or "Daughter".
const char* level_name(int32_t level);
const char* level_player(int32_t level);

// Tenths of a second as the screens show a time: "2:05" (minutes and seconds, rounded up
// so that a time never reads shorter than it was).
std::string clock_text(int32_t tenths);

}  // namespace fd::progress
