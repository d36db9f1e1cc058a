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

// Settings and flags.
inline constexpr std::string_view sound_all_on = "soundAllOn";
inline constexpr std::string_view privacy_policy = "PrivacyPolicy";
inline constexpr std::string_view showing_ad = "ShowingAD";

// The player's settings (GameSettings): volumes in percent, look sensitivity in tenths of
// the look slider's value, 0/1 switches, and key bindings as keyboard usage codes.
inline constexpr std::string_view music_volume = "musicVolume";
inline constexpr std::string_view effects_volume = "effectsVolume";
inline constexpr std::string_view look_sensitivity = "lookSensitivity";
inline constexpr std::string_view invert_look = "invertLook";
inline constexpr std::string_view fullscreen = "fullscreen";
inline constexpr std::string_view large_captions = "largeCaptions";
inline constexpr std::string_view key_forward = "keyForward";
inline constexpr std::string_view key_backward = "keyBackward";
inline constexpr std::string_view key_left = "keyLeft";
inline constexpr std::string_view key_right = "keyRight";
inline constexpr std::string_view key_sprint = "keySprint";
inline constexpr std::string_view key_action = "keyAction";
inline constexpr std::string_view key_back = "keyBack";

}  // namespace fd::keys
