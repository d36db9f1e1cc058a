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

// The player's settings (GameSettings): volumes in percent, look sensitivity in tenths of
// the look slider's value, 0/1 switches, and key bindings as keyboard usage codes.
inline constexpr std::string_view musicVolume = "musicVolume";
inline constexpr std::string_view effectsVolume = "effectsVolume";
inline constexpr std::string_view lookSensitivity = "lookSensitivity";
inline constexpr std::string_view invertLook = "invertLook";
inline constexpr std::string_view fullscreen = "fullscreen";
inline constexpr std::string_view largeCaptions = "largeCaptions";
inline constexpr std::string_view keyForward = "keyForward";
inline constexpr std::string_view keyBackward = "keyBackward";
inline constexpr std::string_view keyLeft = "keyLeft";
inline constexpr std::string_view keyRight = "keyRight";
inline constexpr std::string_view keySprint = "keySprint";
inline constexpr std::string_view keyAction = "keyAction";
inline constexpr std::string_view keyBack = "keyBack";

}  // namespace fd::keys
