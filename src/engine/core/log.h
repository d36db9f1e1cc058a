// Engine log: ordinary and error lines, the game's global switch, sinks and a test capture.
#pragma once

#include <cstdio>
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

    static void set_enabled(bool on);
    static bool enabled();

    static void set_terminal(bool on);
    // Appends to the given file; an empty path closes the file sink.
    static bool open_file(const std::string& path);
    static void close_file();

    // Everything written (while enabled) is kept here for tests and scenario checks.
    static const std::vector<LogLine>& captured();
    static void clear_capture();

    // A fresh start (Engine::reset): no captured lines, the game's switch on; the sinks stay.
    static void reset();
};

}  // namespace fd
