// The sandbox analytics SDK: dependency check, collection switch, name checks, and one
// JSON line per event in a file of the data folder.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fd {

// Result of the dependency check; 0 means everything is available. The numbers are
// stable because components keep them in scene-visible fields.
enum class DependencyStatus : int32_t {
    Available = 0,
    Disabled = 1,          // the sandbox was told to report itself switched off
    OutputUnwritable = 2,  // the events file cannot be created or appended to
    Other = 7,             // unavailable for another reason; also the state before any check
};
const char* dependency_status_name(DependencyStatus s);

// What a failing SDK throws from its calls.
struct AnalyticsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct AnalyticsParameter {
    AnalyticsParameter(std::string n, std::string text) : name(std::move(n)), value(std::move(text)) {}
    AnalyticsParameter(std::string n, const char* text) : name(std::move(n)), value(std::string(text)) {}
    AnalyticsParameter(std::string n, int64_t number) : name(std::move(n)), value(number) {}
    AnalyticsParameter(std::string n, int32_t number) : name(std::move(n)), value(int64_t{number}) {}

    std::string name;
    std::variant<std::string, int64_t> value;
    bool operator==(const AnalyticsParameter&) const = default;
};

struct AnalyticsEvent {
    uint64_t seq = 0;    // 1 for the first event accepted since start (or reset)
    uint64_t frame = 0;  // the engine frame it was logged in
    std::string name;
    std::vector<AnalyticsParameter> params;
};

class AnalyticsSdk {
public:
    // The standard names the SDK defines for screen views.
    static constexpr const char* kScreenViewEvent = "screen_view";
    static constexpr const char* kScreenNameParameter = "screen_name";
    static constexpr const char* kLevelParameter = "level";

    // Name rules: 1-40 letters, digits and underscores, starting with a letter; text
    // values up to 100 characters.
    static constexpr size_t kMaxNameLength = 40;
    static constexpr size_t kMaxTextLength = 100;

    // Starts the check on a background thread; `then` runs later on the main thread,
    // from `pump()`, never in the frame that started the check. Throws AnalyticsError
    // while failing.
    static void check_and_fix_dependencies(std::function<void(DependencyStatus)> then);
    // Delivers finished checks. Installed as an end-of-frame hook by the first check
    // (again after a world reset); a host may also call it itself.
    static void pump();

    // While collection is off, events are accepted and kept; they reach the file when
    // collection is switched on (the oldest are dropped past kMaxHeld).
    static void set_collection_enabled(bool on);
    static bool collection_enabled();
    static constexpr size_t kMaxHeld = 256;

    // A name or value that breaks the rules is reported with an engine error line: a bad
    // event name drops the event, a bad parameter only that parameter. Throws
    // AnalyticsError while failing.
    static void log_event(std::string_view name);
    static void log_event(std::string_view name, const std::vector<AnalyticsParameter>& params);

    // "" closes the file: events are then kept in memory only.
    static void set_output_file(const std::string& path);
    static const std::string& output_file();

    // ---- sandbox controls (tests, scenario steps) ----------------------------------------
    static void set_failing(bool on);
    static bool failing();
    // Forces the result of later checks; nullopt checks the events file for real.
    static void set_dependency_result(std::optional<DependencyStatus> s);

    // Accepted events, oldest first; the newest kMaxKept are kept.
    static const std::deque<AnalyticsEvent>& events();
    static constexpr size_t kMaxKept = 256;
    static uint64_t accepted_count();

    // The text form of one event in the events file (no newline).
    static std::string json_line(const AnalyticsEvent& e);

    // Waits for running checks and forgets everything: events, switches, file (tests).
    static void reset();
};

}  // namespace fd
