// Stars, best times and the level names of the menus.
#include "progress/stars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/services/prefs.h"
#include "progress/keys.h"

namespace fd::progress {

namespace {

struct LevelName {
    const char* name;
    const char* player;
};
// Indexed by level number, so the order of the rows must match the order of the levels.
constexpr LevelName kNames[kLevels] = {
    {"Breakfast", "Mom"},       {"Morning paper", "Dad"},  {"Teeth and towel", "Daughter"}, {"School run", "Dad"},
    {"Lunch box", "Mom"},       {"School pick-up", "Mom"}, {"Home from school", "Daughter"}, {"Shopping", "Mom"},
    {"Tidy up", "Mom"},         {"Home from work", "Dad"}, {"Planting", "Daughter"},         {"Ironing", "Mom"},
    {"School bag", "Daughter"}, {"Warm milk", "Dad"},      {"Lock up", "Mom"},               {"Can't sleep", "Daughter"},
};

bool valid(int32_t level) { return level >= 0 && level < kLevels; }

}  // namespace

int32_t stars_for(float time_left, float countdown) {
    // A countdown of zero or less gives a share of 0, avoiding the division. With 27 of 60 seconds
    // left the share is 0.45, which misses the 0.5 row and earns two stars.
    float share = countdown > 0 ? std::clamp(time_left / countdown, 0.0f, 1.0f) : 0.0f;
    for (const StarShare& row : kStarShares)
        if (share >= row.share_left) return row.stars;
    // The last row starts at 0 and so takes any ordinary share; this is only the fallback.
    return 1;
}

PassRecord record_pass(int32_t level, float time_left, float countdown) {
    PassRecord r;
    r.stars = stars_for(time_left, countdown);
    // Negative time left counts as zero, so the time used is then the whole countdown.
    float used = std::max(0.0f, countdown - std::max(0.0f, time_left));
    // Rounds up to a tenth: 12.25 seconds become 123. The small subtraction keeps float noise just
    // above a whole tenth from adding one more, and the minimum of 1 keeps a real pass apart from
    // 0, which means no time stored.
    r.time_used_tenths = std::max(1, static_cast<int32_t>(std::ceil(used * 10 - 1e-3f)));
    if (valid(level)) {
        int32_t best = PlayerPrefs::GetInt(keys::level_best_time[level]);
        // An equal time is not a new best.
        r.new_best = best <= 0 || r.time_used_tenths < best;
        if (r.new_best) PlayerPrefs::SetInt(keys::level_best_time[level], r.time_used_tenths);
        // Stars and time improve separately, so a pass can raise one and leave the other.
        if (r.stars > PlayerPrefs::GetInt(keys::level_stars[level])) PlayerPrefs::SetInt(keys::level_stars[level], r.stars);
    }
    // The result values are written even for a level outside the table, which has no record to
    // update and reports no new best.
    PlayerPrefs::SetInt(keys::result_time_used, r.time_used_tenths);
    PlayerPrefs::SetInt(keys::result_countdown, static_cast<int32_t>(std::lround(countdown)));
    PlayerPrefs::SetInt(keys::result_stars, r.stars);
    PlayerPrefs::SetInt(keys::result_new_best, r.new_best ? 1 : 0);
    return r;
}

void record_fail(int32_t steps_done, int32_t steps_total) {
    PlayerPrefs::SetInt(keys::result_steps_done, std::max(0, steps_done));
    PlayerPrefs::SetInt(keys::result_steps_total, std::max(0, steps_total));
}

int32_t level_stars(int32_t level) {
    // Clamping on reading keeps an out-of-range stored count from inflating total_stars(), which
    // can reach 48 at most.
    return valid(level) ? std::clamp(PlayerPrefs::GetInt(keys::level_stars[level]), 0, 3) : 0;
}

int32_t best_tenths(int32_t level) {
    return valid(level) ? std::max(0, PlayerPrefs::GetInt(keys::level_best_time[level])) : 0;
}

int32_t total_stars() {
    int32_t total = 0;
    for (int32_t i = 0; i < kLevels; ++i) total += level_stars(i);
    return total;
}

const char* level_name(int32_t level) { return valid(level) ? kNames[level].name : ""; }
const char* level_player(int32_t level) { return valid(level) ? kNames[level].player : ""; }

std::string clock_text(int32_t tenths) {
    // Adding 9 before dividing rounds up: 1241 tenths give 125 seconds, shown as "2:05". Negative
    // input shows as "0:00".
    int32_t seconds = (std::max(0, tenths) + 9) / 10;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace fd::progress
