// Every key the game saves in the preference store, named once; the names are the ones on disk.
#pragma once

#include <string_view>

namespace fd::keys {

// Progress through the sixteen levels.
inline constexpr std::string_view curr_level = "currLevel";
inline constexpr std::string_view levels_each_part_unlocked = "levelsEachPartUnlocked";
inline constexpr std::string_view multiplier_level_unlocked = "multiplierLevelUnlocked";
inline constexpr std::string_view is_game_completed = "isGameCompleted";
inline constexpr std::string_view is_new_time = "isNewTime";

// The outcome of the level just played and the skips bought with a rewarded ad.
inline constexpr std::string_view level_failed = "levelFailed";
inline constexpr std::string_view director_skip_level = "gameManSkipLevel";
inline constexpr std::string_view result_skip_level = "levelCompleteManSkipLevel";

// The checkpoint a restarted level resumes from.
inline constexpr std::string_view is_restart_scene = "isRestartScene";
inline constexpr std::string_view force_pos_to_set_restart_scene = "forcePosToSetRestartScene";
inline constexpr std::string_view trigger_from_start = "triggerFromStart";

// Stars (1 to 3, 0 = not passed yet) and the best time used, in tenths of a second
// (0 = none), of each level.
inline constexpr std::string_view level_stars[16] = {
    "levelStars0",  "levelStars1",  "levelStars2",  "levelStars3",  "levelStars4",  "levelStars5",
    "levelStars6",  "levelStars7",  "levelStars8",  "levelStars9",  "levelStars10", "levelStars11",
    "levelStars12", "levelStars13", "levelStars14", "levelStars15"};
inline constexpr std::string_view level_best_time[16] = {
    "levelBestTime0",  "levelBestTime1",  "levelBestTime2",  "levelBestTime3",  "levelBestTime4",
    "levelBestTime5",  "levelBestTime6",  "levelBestTime7",  "levelBestTime8",  "levelBestTime9",
    "levelBestTime10", "levelBestTime11", "levelBestTime12", "levelBestTime13", "levelBestTime14",
    "levelBestTime15"};

// What the result screen shows of the level just ended, left by the gameplay scene: the
// time used (tenths of a second) against the countdown (seconds), the stars earned and
// whether the time is a new best; after a failure, the steps done of the level's steps.
inline constexpr std::string_view result_time_used = "resultTimeUsed";
inline constexpr std::string_view result_countdown = "resultCountdown";
inline constexpr std::string_view result_stars = "resultStars";
inline constexpr std::string_view result_new_best = "resultNewBest";
inline constexpr std::string_view result_steps_done = "resultStepsDone";
inline constexpr std::string_view result_steps_total = "resultStepsTotal";

// Settings and flags.
inline constexpr std::string_view sound_all_on = "soundAllOn";
inline constexpr std::string_view privacy_policy = "PrivacyPolicy";
inline constexpr std::string_view showing_ad = "ShowingAD";
// The player's answer to the ad networks' consent form: 0 not asked yet, 1 agreed,
// 2 declined. An answer is kept; the form comes back only from Settings.
inline constexpr std::string_view ads_consent_answer = "adsConsentAnswer";

// The player's settings (GameSettings): volumes in percent, look sensitivity in tenths of
// the look slider's value, 0/1 switches, and key bindings as keyboard usage codes.
inline constexpr std::string_view music_volume = "musicVolume";
inline constexpr std::string_view effects_volume = "effectsVolume";
inline constexpr std::string_view look_sensitivity = "lookSensitivity";
inline constexpr std::string_view invert_look = "invertLook";
inline constexpr std::string_view fullscreen = "fullscreen";
inline constexpr std::string_view large_captions = "largeCaptions";
// How the world is drawn: 0 auto, 1 high, 2 medium, 3 low (the window's quality setting).
inline constexpr std::string_view render_quality = "renderQuality";
inline constexpr std::string_view key_forward = "keyForward";
inline constexpr std::string_view key_backward = "keyBackward";
inline constexpr std::string_view key_left = "keyLeft";
inline constexpr std::string_view key_right = "keyRight";
inline constexpr std::string_view key_sprint = "keySprint";
inline constexpr std::string_view key_action = "keyAction";
inline constexpr std::string_view key_back = "keyBack";

}  // namespace fd::keys
