// LevelAnalytics: the static operations through which game code logs level events and
// screen views; an SDK failure never reaches the caller.
#pragma once

#include <cstdint>
#include <string>

#include "analytics/screens.h"

class LevelAnalytics {
public:
    // Empty until init() names them.
    static Screens& splash();
    static Screens& main_menu();
    static Screens& shop();
    static Screens& mode_selection();
    static Screens& chapter_selection();
    static Screens& level_selection();
    static Screens& game_play();
    static Screens& win_screen();
    static Screens& fail_screen();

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
