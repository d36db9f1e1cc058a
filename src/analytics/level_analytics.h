// CustomAnalytics: the static operations through which game code logs level events and
// screen views; an SDK failure never reaches the caller.
#pragma once

#include <cstdint>
#include <string>

#include "analytics/screens.h"

class LevelAnalytics {
public:
    // Empty until init() names them.
    static inline Screens splash;
    static inline Screens main_menu;
    static inline Screens shop;
    static inline Screens mode_selection;
    static inline Screens chapter_selection;
    static inline Screens level_selection;
    static inline Screens game_play;
    static inline Screens win_screen;
    static inline Screens fail_screen;

    static void log_level_started(const std::string& level_no);
    static void log_level_failed(const std::string& level_no);
    static void log_level_completed(const std::string& level_no);
    static void log_design_event(const std::string& event_name);
    static void log_screen_view_event(const std::string& screen_name);
    static void log_screen_view_event(const Screens& screen_name);
    static void log_screen_view_event(const std::string& screen_name, const std::string& level_no);
    static void log_screen_view_event(const Screens& screen_name, int32_t level_no);
    static void init();
};
