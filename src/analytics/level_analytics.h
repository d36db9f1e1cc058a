// CustomAnalytics: the static operations through which game code logs level events and
// screen views; an SDK failure never reaches the caller.
#pragma once

#include <cstdint>
#include <string>

#include "analytics/screens.h"

class CustomAnalytics {
public:
    // Empty until init() names them.
    static inline Screens splash;
    static inline Screens mainMenu;
    static inline Screens shop;
    static inline Screens modeSelection;
    static inline Screens chapterSelection;
    static inline Screens levelSelection;
    static inline Screens gamePlay;
    static inline Screens winScreen;
    static inline Screens failScreen;

    static void logLevelStarted(const std::string& levelNo);
    static void logLevelFailed(const std::string& levelNo);
    static void logLevelCompleted(const std::string& levelNo);
    static void logDesignEvent(const std::string& eventName);
    static void logScreenViewEvent(const std::string& screenName);
    static void logScreenViewEvent(const Screens& screenName);
    static void logScreenViewEvent(const std::string& screenName, const std::string& levelNo);
    static void logScreenViewEvent(const Screens& screenName, int32_t levelNo);
    static void init();
};
