// The event logger: builds names and parameters, hands them to the SDK, logs the outcome.
#include "analytics/level_analytics.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/sdk/analytics_sdk.h"
#include "engine/core/log.h"
#include "progress/game_state.h"

namespace {
// Turns game moments into analytics events and mirrors many of them in the log. Level and design
// events put the caller's text into the event name, so it passes through sdk_name first; screen
// views use a fixed event and carry the text as parameters. The SDK calls run inside guarded,
// which keeps their exceptions from the game. The screen records live in this shared state and
// hold their names and numbers only after init() has run, so it must come before they are logged.
struct ScreensState {
    Screens splash;
    Screens main_menu;
    Screens shop;
    Screens mode_selection;
    Screens chapter_selection;
    Screens level_selection;
    Screens game_play;
    Screens win_screen;
    Screens fail_screen;
};
const bool screens_cleared = clear_on_reset<ScreensState>("analytics screens");
}  // namespace

Screens& LevelAnalytics::splash() { return game_held<ScreensState>().splash; }
Screens& LevelAnalytics::main_menu() { return game_held<ScreensState>().main_menu; }
Screens& LevelAnalytics::shop() { return game_held<ScreensState>().shop; }
Screens& LevelAnalytics::mode_selection() { return game_held<ScreensState>().mode_selection; }
Screens& LevelAnalytics::chapter_selection() { return game_held<ScreensState>().chapter_selection; }
Screens& LevelAnalytics::level_selection() { return game_held<ScreensState>().level_selection; }
Screens& LevelAnalytics::game_play() { return game_held<ScreensState>().game_play; }
Screens& LevelAnalytics::win_screen() { return game_held<ScreensState>().win_screen; }
Screens& LevelAnalytics::fail_screen() { return game_held<ScreensState>().fail_screen; }

namespace {

using fd::AnalyticsParameter;
using fd::AnalyticsSdk;

// The SDK drops names holding the caller's text (": ", spaces), so no level event would
// be recorded; the log lines keep the name as built, the SDK gets one it accepts.
std::string sdk_name(const std::string& name) {
    std::string out;
    // Stops at the SDK's length limit, so a longer name is cut and names that differ only past
    // that point become the same event.
    for (size_t i = 0; i < name.size() && out.size() < AnalyticsSdk::kMaxNameLength; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Skipping these bytes gives one underscore per character: "é" is the bytes C3 A9, where
        // C3 becomes '_' and A9 is dropped.
        if ((c & 0xC0) == 0x80) continue;  // the rest of a multi-byte character
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // For example "level_started_World: 1" becomes "level_started_World__1", one underscore
        // for the colon and one for the space.
        out += keep ? static_cast<char>(c) : '_';
    }
    return out;
}

std::string type_name(const std::type_info& t) {
    int status = 0;
    // The demangler returns a malloc'd buffer, so it is released with std::free; when demangling
    // fails the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && d ? d.get() : t.name();
}

// Decimal text of a 32-bit sum, wrapping as the game's integers do.
std::string sum_text(int32_t a, int32_t b) {
    // The addition is done unsigned because signed overflow is undefined: 2147483647 + 1 gives
    // "-2147483648".
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}

// Runs the body at once, before returning, so the callers' lambdas can safely capture their
// arguments by reference.
template <class F>
void guarded(F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        // std::exception is polymorphic, so typeid(e) names the type actually thrown, not the base
        // class.
        fd::Log::info(std::string("Analytics: Error in Analytics: ") + type_name(typeid(e)) + ": " + e.what());
    } catch (...) {
        fd::Log::info("Analytics: Error in Analytics: unknown exception");
    }
}

void screen_view(std::vector<AnalyticsParameter> params) {
    AnalyticsSdk::log_event(AnalyticsSdk::kScreenViewEvent, params);
}

}  // namespace

void LevelAnalytics::log_level_started(const std::string& level_no) {
    fd::Log::info("level  " + level_no);
    guarded([&] {
        std::string name = "level_started_" + level_no;
        // The SDK call comes before the log lines, so if it throws, those lines are skipped and
        // only the error is logged.
        AnalyticsSdk::log_event(sdk_name(name));
        fd::Log::info("Analytics: " + name);
        fd::Log::info("Analytics: logLevelStarted::" + level_no);
    });
}

void LevelAnalytics::log_level_failed(const std::string& level_no) {
    guarded([&] {
        AnalyticsSdk::log_event(sdk_name("level_failed_" + level_no));
        // The log text has two underscores where the event has one: level "5" is sent as
        // level_failed_5 and logged as level_failed__5.
        fd::Log::info("Analytics: level_failed__" + level_no);
    });
}

void LevelAnalytics::log_level_completed(const std::string& level_no) {
    guarded([&] {
        AnalyticsSdk::log_event(sdk_name("level_completed_" + level_no));
        fd::Log::info("Analytics: level_completed__" + level_no);
    });
}

void LevelAnalytics::log_design_event(const std::string& event_name) {
    std::string name = event_name;
    // Spaces are replaced before logging, so the log shows them as underscores too; other
    // characters are replaced only for the SDK. "Shop: open" is logged as "Shop:_open" and sent as
    // "Shop__open".
    for (char& c : name)
        if (c == ' ') c = '_';
    guarded([&] {
        AnalyticsSdk::log_event(sdk_name(name));
        fd::Log::info("Analytics: " + name);
    });
}

void LevelAnalytics::log_screen_view_event(const std::string& screen_name) {
    // The name travels as a parameter value, not as an event name, so it is sent unchanged.
    guarded([&] { screen_view({{AnalyticsSdk::kScreenNameParameter, screen_name}}); });
}

void LevelAnalytics::log_screen_view_event(const Screens& screen_name) {
    guarded([&] {
        // The zero is a fixed prefix, not padding: number 2 with "MainMenu" gives "02_MainMenu",
        // while a number of 10 would give "010_".
        screen_view({{AnalyticsSdk::kScreenNameParameter,
                      std::string("0") + std::to_string(screen_name.number) + "_" + screen_name.value}});
    });
}

void LevelAnalytics::log_screen_view_event(const std::string& screen_name, const std::string& level_no) {
    guarded([&] {
        screen_view({{AnalyticsSdk::kScreenNameParameter, screen_name}, {AnalyticsSdk::kLevelParameter, level_no}});
    });
}

void LevelAnalytics::log_screen_view_event(const Screens& screen_name, int32_t level_no) {
    guarded([&] {
        // The level is added to the screen number and also appended: game_play() with level 5
        // gives 7 + 5 = 12, so "012.01_GamePlay_5".
        std::string name = std::string("0") + sum_text(screen_name.number, level_no) + ".0" + screen_name.value + "_" +
                           std::to_string(level_no);
        // The level is sent as an integer here, whereas the overload taking two strings sends it
        // as text.
        screen_view({{AnalyticsSdk::kScreenNameParameter, name}, {AnalyticsSdk::kLevelParameter, level_no}});
        fd::Log::info(name);
    });
}

void LevelAnalytics::init() {
    splash() = {"Splash", 1};
    main_menu() = {"MainMenu", 2};
    shop() = {"Shop", 3};
    mode_selection() = {"ModeSelection", 4};
    chapter_selection() = {"ChapterSelection", 5};
    level_selection() = {"LevelSelection", 6};
    // The three in-game screens share 7; the digit in front of the name orders them.
    game_play() = {"1_GamePlay", 7};
    // Without a level this is sent as "07_2_WinScreen", which sorts between "07_1_GamePlay" and
    // "07_3_FailScreen".
    win_screen() = {"2_WinScreen", 7};
    fail_screen() = {"3_FailScreen", 7};
}
