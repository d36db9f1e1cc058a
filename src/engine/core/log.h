// Engine log: ordinary and error lines, the game's global switch, sinks and a test capture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace fd {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    // Lines the game writes; suppressed while the game's switch is off.
    static void info(std::string_view text);
    static void error(std::string_view text);
    // The engine's own diagnostics (scene errors, faults caught at the boundary).
    // They are always written: a silenced game must still say why it broke.
    static void engine(LogLevel level, std::string_view text);

    // An error line written to the terminal and the file without allocating (memory may
    // have run out); it is not captured.
    static void emergency(const char* text);

    static void set_enabled(bool on);
    static bool enabled();

    static void set_terminal(bool on);
    // Appends to the given file; an empty path closes the file sink. On failure `why`
    // (when given) gets the system's reason. The file is kept under kMaxFileBytes: once
    // there it becomes "<path>.1" (replacing the older one) and a fresh file goes on.
    static constexpr uint64_t kMaxFileBytes = 1 << 20;
    // A longer line (one quoting a huge input) is cut to this many bytes.
    static constexpr size_t kMaxLineBytes = 4096;
    static bool open_file(const std::string& path, std::string* why = nullptr);
    static void close_file();

    // The latest lines written (while enabled), for tests and scenario checks. Only the
    // last kCaptureLines are kept, so a long run does not grow without end.
    static constexpr size_t kCaptureLines = 2048;
    static const std::deque<LogLine>& captured();
    // Lines captured since start-up, dropped ones included: a mark for lines_since().
    static uint64_t capture_count();
    // The captured lines written after `mark` (those still kept).
    static std::vector<std::string> lines_since(uint64_t mark);
    static void clear_capture();

    // A fresh start (Engine::reset): no captured lines, the game's switch on; the sinks stay.
    static void reset();
};

}  // namespace fd
