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

// Stars (1 to 3, 0 = not passed yet) and the best time used, in tenths of a second
// (0 = none), of each level.
inline constexpr std::string_view levelStars[16] = {
    "levelStars0",  "levelStars1",  "levelStars2",  "levelStars3",  "levelStars4",  "levelStars5",
    "levelStars6",  "levelStars7",  "levelStars8",  "levelStars9",  "levelStars10", "levelStars11",
    "levelStars12", "levelStars13", "levelStars14", "levelStars15"};
inline constexpr std::string_view levelBestTime[16] = {
    "levelBestTime0",  "levelBestTime1",  "levelBestTime2",  "levelBestTime3",  "levelBestTime4",
    "levelBestTime5",  "levelBestTime6",  "levelBestTime7",  "levelBestTime8",  "levelBestTime9",
    "levelBestTime10", "levelBestTime11", "levelBestTime12", "levelBestTime13", "levelBestTime14",
    "levelBestTime15"};

// What the result screen shows of the level just ended, left by the gameplay scene: the
// time used (tenths of a second) against the countdown (seconds), the stars earned and
// whether the time is a new best; after a failure, the steps done of the level's steps.
inline constexpr std::string_view resultTimeUsed = "resultTimeUsed";
inline constexpr std::string_view resultCountdown = "resultCountdown";
inline constexpr std::string_view resultStars = "resultStars";
inline constexpr std::string_view resultNewBest = "resultNewBest";
inline constexpr std::string_view resultStepsDone = "resultStepsDone";
inline constexpr std::string_view resultStepsTotal = "resultStepsTotal";

// Settings and flags.
inline constexpr std::string_view soundAllOn = "soundAllOn";
inline constexpr std::string_view PrivacyPolicy = "PrivacyPolicy";
inline constexpr std::string_view ShowingAD = "ShowingAD";
// The player's answer to the ad networks' consent form: 0 not asked yet, 1 agreed,
// 2 declined. An answer is kept; the form comes back only from Settings.
inline constexpr std::string_view adsConsentAnswer = "adsConsentAnswer";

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
