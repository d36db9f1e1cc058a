// Engine log sinks.
#include "engine/core/log.h"
#include "engine/core/engine_state.h"

#include <cerrno>
#include <cstring>

namespace fd {
namespace {

struct LogState {
    bool enabled = true;
    bool terminal = true;
    FILE* file = nullptr;
    std::vector<LogLine> capture;
};

LogState& state() { return Engine::held<LogState>(Layer::Core); }

void write(LogLevel level, std::string_view text) {
    LogState& s = state();
    s.capture.push_back({level, std::string(text)});
    const char* prefix = level == LogLevel::Error ? "error: " : "";
    if (s.terminal) {
        FILE* out = level == LogLevel::Error ? stderr : stdout;
        std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
}

}  // namespace

void Log::info(std::string_view text) {
    if (state().enabled) write(LogLevel::Info, text);
}
void Log::error(std::string_view text) {
    if (state().enabled) write(LogLevel::Error, text);
}
void Log::engine(LogLevel level, std::string_view text) { write(level, text); }

void Log::set_enabled(bool on) { state().enabled = on; }
bool Log::enabled() { return state().enabled; }
void Log::set_terminal(bool on) { state().terminal = on; }

bool Log::open_file(const std::string& path) {
    close_file();
    if (path.empty()) return true;
    state().file = std::fopen(path.c_str(), "a");
    if (!state().file) {
        engine(LogLevel::Error,
               "cannot open log file " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void Log::close_file() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

const std::vector<LogLine>& Log::captured() { return state().capture; }
void Log::clear_capture() { state().capture.clear(); }

void Log::reset() {
    state().capture.clear();
    state().enabled = true;
}

}  // namespace fd
