// Every key the game saves in the preference store, named once; the names are the ones on disk.
#pragma once

#include <string_view>

namespace fd::keys {

// Progress through the sixteen levels.
inline constexpr std::string_view currLevel = "currLevel";
inline constexpr std::string_view levelsEachPartUnlocked = "levelsEachPartUnlocked";
inline constexpr std::string_view multiplierLevelUnlocked = "multiplierLevelUnlocked";
inline constexpr std::string_view isGameCompleted = "isGameCompleted";
inline constexpr std::string_view isNewTime = "isNewTime";

// The outcome of the level just played and the skips bought with a rewarded ad.
inline constexpr std::string_view levelFailed = "levelFailed";
inline constexpr std::string_view gameManSkipLevel = "gameManSkipLevel";
inline constexpr std::string_view levelCompleteManSkipLevel = "levelCompleteManSkipLevel";

// The checkpoint a restarted level resumes from.
inline constexpr std::string_view isRestartScene = "isRestartScene";
inline constexpr std::string_view forcePosToSetRestartScene = "forcePosToSetRestartScene";
inline constexpr std::string_view triggerFromStart = "triggerFromStart";

// Settings and flags.
inline constexpr std::string_view soundAllOn = "soundAllOn";
inline constexpr std::string_view PrivacyPolicy = "PrivacyPolicy";
inline constexpr std::string_view ShowingAD = "ShowingAD";

}  // namespace fd::keys
