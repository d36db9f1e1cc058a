// The sandbox analytics SDK: name checks, held and written events, the background check.
#include "engine/sdk/analytics_sdk.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/input_file.h"
#include "engine/core/log.h"
#include "engine/core/layer_hooks.h"
#include "engine/core/engine_state.h"

namespace fd {
namespace {

// Checks event names and parameters, numbers the accepted events, keeps the newest in memory and
// writes each as a JSON line once collection is on. A dependency check probes the output file on
// another thread, and its result waits in a list until the pump delivers it on the thread that
// calls it. All state sits in one engine-held object, which the background work never touches. Set
// the output path before switching collection on, since held lines are written out at that moment.
constexpr const char* kNameRule = " (names are 1-40 letters, digits and underscores, starting with a letter)";

// One running check. A future from std::async blocks in its destructor until the task ends, so
// discarding an entry also waits for it.
struct PendingCheck {
    std::future<DependencyStatus> result;
    std::function<void(DependencyStatus)> then;
    uint64_t frame;  // started in this frame: delivered in a later one
};

struct State {
    bool collection = false;
    bool failing = false;
    // When set, replaces the probe's result in checks started afterwards.
    std::optional<DependencyStatus> forced;
    std::deque<AnalyticsEvent> events;
    // Number of the last accepted event; it goes on counting when old events leave the deque.
    uint64_t seq = 0;
    std::deque<std::string> held;  // lines logged while collection was off
    size_t held_dropped = 0;
    std::string path;
    FILE* file = nullptr;
    bool open_failed = false;  // reported once per path
    std::vector<PendingCheck> checks;
    // True while continuations run, which blocks a nested pump and a new hook.
    bool pumping = false;
    std::weak_ptr<int> hook_alive;  // expires when a world reset drops the hook
};

State& state() { return Engine::held<State>(Layer::Sdk); }

// Plain ASCII ranges, so the result does not depend on the locale and bytes above 0x7f are never
// letters.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// Printable ASCII is quoted as it is; anything else is shown by value, so byte 0xC3 reads "byte
// 0xc3" and cannot garble the log.
std::string char_text(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02x", u);
    return buf;
}

// Why `n` is not a valid event or parameter name, or "".
std::string name_problem(std::string_view n) {
    if (n.empty()) return "the name is empty";
    if (!is_letter(n[0])) return "it starts with " + char_text(n[0]) + ", not a letter";
    // Positions are reported from 1: "my-event" fails with '-' at position 3.
    for (size_t i = 1; i < n.size(); ++i)
        if (!is_name_char(n[i]))
            return char_text(n[i]) + " at position " + std::to_string(i + 1) + " is not a letter, digit or underscore";
    // Tested last, when every byte is known to be ASCII, so the byte count is also the character
    // count.
    if (n.size() > AnalyticsSdk::kMaxNameLength)
        return "it is " + std::to_string(n.size()) + " characters long";
    return "";
}

// Characters, not bytes: every byte that does not continue a UTF-8 sequence.
size_t char_count(std::string_view s) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 for them and adds 0. A
    // two-byte "é" counts as 1.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t utf8_sequence(std::string_view s, size_t i) {
    // Reads past the end give 0, which is below every allowed continuation byte, so a sequence cut
    // off by the end of the text is rejected.
    auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    unsigned b = at(0);
    // Lead bytes 0xC0, 0xC1 and those above 0xF4 can never start valid UTF-8, so they get length 0
    // like a stray continuation byte.
    size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (!len) return 0;
    unsigned lo = 0x80, hi = 0xBF;  // limits of the second byte: no overlongs, surrogates or > U+10FFFF
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    if (at(1) < lo || at(1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if ((at(k) & 0xC0) != 0x80) return 0;
    return len;
}

// A JSON string; bytes that are not UTF-8 become U+FFFD so the line stays valid.
void append_json(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t len = utf8_sequence(s, i);
            if (len) out.append(s.substr(i, len));
            else out += "\\ufffd";
            // A bad byte advances by one only, so decoding resumes at the next byte. E2 82
            // followed by "A" gives two replacements and then the "A", which is not swallowed.
            i += len ? len : 1;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

std::string json_quoted(std::string_view s) {
    std::string out;
    append_json(out, s);
    return out;
}

// Opens the file on the first line that needs it. With no path or after a failed open the line is
// not written, and it is not queued for a later file either.
void write_line(const std::string& line) {
    State& s = state();
    if (s.path.empty()) return;
    if (!s.file && !s.open_failed) {
        std::error_code ec;
        auto parent = std::filesystem::path(s.path).parent_path();
        // The error code is ignored here because a missing folder makes the open below fail, and
        // that failure is reported with its reason.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        std::string why;
        s.file = open_for_append(s.path, why);
        if (!s.file) {
            // Stops further attempts, so a bad path costs one error line rather than one per
            // event. Setting the output file again clears it.
            s.open_failed = true;
            Log::engine(LogLevel::Error, "analytics: cannot write events to " + s.path + ": " + why +
                                             "; they are kept in memory only");
        }
    }
    if (!s.file) return;
    std::fputs(line.c_str(), s.file);
    std::fputc('\n', s.file);
    // Flushed per line, so written events have left the process's buffer if it ends abruptly.
    std::fflush(s.file);
}

// Runs on the background thread and works only on its arguments, which std::async copies, so a
// path changed meanwhile does not affect it. A forced result wins over the probe, and having no
// path counts as available.
DependencyStatus run_check(const std::string& path, std::optional<DependencyStatus> forced) {
    if (forced) return *forced;
    if (path.empty()) return DependencyStatus::Available;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string why;
    FILE* f = open_for_append(path, why);
    if (!f) return DependencyStatus::OutputUnwritable;
    std::fclose(f);
    return DependencyStatus::Available;
}

// The hook's lambda owns the only lasting reference to the token. When the world drops its hooks
// the token dies, the weak pointer expires, and the next check installs a new hook; until then
// repeated calls add nothing.
void ensure_pump_hook() {
    State& s = state();
    // Inside pump() the host is pumping already, and adding a hook while the world walks
    // its hooks would break that walk.
    if (s.pumping || !s.hook_alive.expired()) return;
    auto alive = std::make_shared<int>(0);
    s.hook_alive = alive;
    world().add_end_of_frame_hook([alive] { AnalyticsSdk::pump(); });
}

}  // namespace

const char* dependency_status_name(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::Disabled: return "Disabled";
        case DependencyStatus::OutputUnwritable: return "OutputUnwritable";
        case DependencyStatus::Other: return "Other";
    }
    // Reached by a number cast to the enum that matches no enumerator.
    return "Unknown";
}

void AnalyticsSdk::check_and_fix_dependencies(std::function<void(DependencyStatus)> then) {
    State& s = state();
    if (s.failing) throw AnalyticsError("the analytics SDK failed to start its dependency check (failing on request)");
    // The path and forced result are taken now, so later changes affect only later checks. The
    // frame number lets the pump hold the result back until another frame.
    s.checks.push_back(PendingCheck{std::async(std::launch::async, run_check, s.path, s.forced), std::move(then),
                                    world().time().frame});
    ensure_pump_hook();
}

void AnalyticsSdk::pump() {
    State& s = state();
    // A continuation that calls pump() itself returns here, so deliveries do not nest.
    if (s.checks.empty() || s.pumping) return;
    uint64_t now = world().time().frame;
    // Take the due checks out first: a continuation may start another check.
    std::vector<PendingCheck> due;
    // The index moves only past entries that stay, because an erase shifts the next one into the
    // same place. A check started in frame 10 is skipped by that frame's pump and delivered in
    // frame 11.
    for (size_t i = 0; i < s.checks.size();) {
        if (s.checks[i].frame != now) {
            due.push_back(std::move(s.checks[i]));
            s.checks.erase(s.checks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    s.pumping = true;
    for (PendingCheck& c : due) {
        // The check only touches the file system, so waiting for it here is brief, and
        // the result arrives in a known frame.
        DependencyStatus status = DependencyStatus::Other;
        // get() rethrows what the check threw. The status then stays Other and the continuation
        // still runs, so its caller is not left waiting.
        try {
            status = c.result.get();
        } catch (const std::exception& e) {
            Log::engine(LogLevel::Error, std::string("analytics: the dependency check failed: ") + e.what());
        }
        // Exceptions stop here so that the remaining checks are still delivered and the pumping
        // flag is cleared; left set, it would block every later pump.
        try {
            if (c.then) c.then(status);
        } catch (const std::exception& e) {
            Log::engine(LogLevel::Error,
                        std::string("analytics: the dependency check's continuation failed: ") + e.what());
        } catch (...) {
            Log::engine(LogLevel::Error, "analytics: the dependency check's continuation failed");
        }
    }
    s.pumping = false;
}

void AnalyticsSdk::set_collection_enabled(bool on) {
    State& s = state();
    s.collection = on;
    if (!on) return;
    if (s.held_dropped)
        Log::engine(LogLevel::Info, "analytics: " + std::to_string(s.held_dropped) +
                                        " events logged while collection was off were dropped (at most " +
                                        std::to_string(kMaxHeld) + " are kept)");
    s.held_dropped = 0;
    // Oldest first, so held lines reach the file in sequence order and ahead of any event logged
    // after the switch.
    while (!s.held.empty()) {
        write_line(s.held.front());
        s.held.pop_front();
    }
}

bool AnalyticsSdk::collection_enabled() { return state().collection; }

void AnalyticsSdk::log_event(std::string_view name) { log_event(name, {}); }

// The event name is checked before a number is assigned, so a rejected event leaves no gap in the
// sequence. Bad parameters are skipped one by one, and the event is accepted even if none remain.
void AnalyticsSdk::log_event(std::string_view name, const std::vector<AnalyticsParameter>& params) {
    State& s = state();
    if (s.failing) throw AnalyticsError("the analytics SDK failed to log an event (failing on request)");
    if (std::string why = name_problem(name); !why.empty()) {
        Log::engine(LogLevel::Error, "analytics: event " + json_quoted(name) + " dropped: " + why + kNameRule);
        return;
    }
    AnalyticsEvent e;
    e.name = std::string(name);
    for (const AnalyticsParameter& p : params) {
        std::string why = name_problem(p.name);
        if (!why.empty()) {
            why += kNameRule;
        } else if (auto* text = std::get_if<std::string>(&p.value); text && char_count(*text) > kMaxTextLength) {
            why = "its text is " + std::to_string(char_count(*text)) + " characters long (at most " +
                  std::to_string(kMaxTextLength) + ")";
        } else {
            // Compares with the kept parameters only: of level=1 and level=2 the first stays,
            // while one dropped for its text does not block a later one of the same name.
            for (const AnalyticsParameter& kept : e.params)
                if (kept.name == p.name) why = "the event already has a parameter of that name";
        }
        if (!why.empty()) {
            Log::engine(LogLevel::Error,
                        "analytics: parameter " + json_quoted(p.name) + " of event " + json_quoted(name) + " dropped: " + why);
            continue;
        }
        e.params.push_back(p);
    }
    e.seq = ++s.seq;
    e.frame = world().time().frame;
    // Built before the event is moved into the deque. Held events keep this finished line, so
    // their number and frame are those of the logging call, not of the later write.
    std::string line = json_line(e);
    if (s.collection) {
        write_line(line);
    } else {
        s.held.push_back(std::move(line));
        // Trimmed after adding, so the 257th held line pushes out the oldest and is counted for
        // the report made when collection is switched on.
        if (s.held.size() > kMaxHeld) {
            s.held.pop_front();
            ++s.held_dropped;
        }
    }
    // Happens whether collection is on or off. After 300 accepted events the deque holds numbers
    // 45 to 300.
    s.events.push_back(std::move(e));
    if (s.events.size() > kMaxKept) s.events.pop_front();
}

// Only closes and records; the new file is opened by the next line written. Passing the same path
// again allows a fresh attempt after a failed open.
void AnalyticsSdk::set_output_file(const std::string& path) {
    State& s = state();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.open_failed = false;
    s.path = path;
}

const std::string& AnalyticsSdk::output_file() { return state().path; }

void AnalyticsSdk::set_failing(bool on) { state().failing = on; }
bool AnalyticsSdk::failing() { return state().failing; }
void AnalyticsSdk::set_dependency_result(std::optional<DependencyStatus> st) { state().forced = st; }

// A reference to the live deque: later logging or a reset changes what the caller sees.
const std::deque<AnalyticsEvent>& AnalyticsSdk::events() { return state().events; }
uint64_t AnalyticsSdk::accepted_count() { return state().seq; }

// Gives, for example, {"seq":1,"frame":12,"event":"level_up","params":{"level":3}}. Parameters
// keep their logging order, text is quoted and integers are not.
std::string AnalyticsSdk::json_line(const AnalyticsEvent& e) {
    std::string out = "{\"seq\":" + std::to_string(e.seq) + ",\"frame\":" + std::to_string(e.frame) + ",\"event\":";
    append_json(out, e.name);
    out += ",\"params\":{";
    for (size_t i = 0; i < e.params.size(); ++i) {
        if (i) out += ',';
        append_json(out, e.params[i].name);
        out += ':';
        if (auto* text = std::get_if<std::string>(&e.params[i].value)) append_json(out, *text);
        else out += std::to_string(std::get<int64_t>(e.params[i].value));
    }
    out += "}}";
    return out;
}

void AnalyticsSdk::reset() {
    State& s = state();
    // Waits first, so no background probe can still open or create the old file once the reset
    // returns. The continuations of these checks are discarded without being called.
    for (PendingCheck& c : s.checks)
        if (c.result.valid()) c.result.wait();
    s.checks.clear();
    set_output_file("");
    s.collection = false;
    s.failing = false;
    s.forced.reset();
    s.events.clear();
    s.seq = 0;
    s.held.clear();
    s.held_dropped = 0;
}

namespace {
// Registers the reset during static initialization; the comma expression discards the call's
// result and gives the constant its value.
[[maybe_unused]] const bool hooked =
    (layer_hooks::add_engine_reset(Layer::Sdk, "analytics", [] { AnalyticsSdk::reset(); }), true);
}  // namespace

}  // namespace fd
