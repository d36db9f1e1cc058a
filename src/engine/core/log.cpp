// Engine log sinks.
#include "engine/core/log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/input_file.h"

namespace fd {
namespace {

// Sends log lines to a bounded in-memory capture, the terminal and an appended file. info() and
// error() check the game's switch first, while engine() goes straight to write(), which cuts,
// captures, prints and files the line. They share one LogState, held by the engine at the Core
// layer. rotate() swaps the file once its byte count reaches the cap.
struct LogState {
    bool enabled = true;
    bool terminal = true;
    FILE* file = nullptr;
    std::string path;     // of `file`
    uint64_t file_bytes = 0;  // in it so far
    std::deque<LogLine> capture;
    uint64_t captured_total = 0;
};

LogState& state() { return Engine::held<LogState>(Layer::Core); }

// The full log becomes the one old copy, and a fresh file goes on.
void rotate(LogState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    std::rename(s.path.c_str(), (s.path + ".1").c_str());
    std::string why;
    s.file = open_for_append(s.path, why);
    s.file_bytes = 0;
}

void write(LogLevel level, std::string_view text) {
    LogState& s = state();
    // A line quoting a huge input is cut: the log stays readable and bounded.
    std::string cut;
    if (text.size() > Log::kMaxLineBytes) {
        // Steps back over UTF-8 continuation bytes so that no character is split: a three-byte
        // character starting at byte 4095 has its second byte at 4096, so `end` drops to 4095 and
        // the character goes whole.
        size_t end = Log::kMaxLineBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        cut = std::string(text.substr(0, end)) + "... (line cut: " + std::to_string(text.size()) + " bytes)";
        // `cut` is declared outside this block because `text` points into it until the function
        // ends.
        text = cut;
    }
    if (s.capture.size() == Log::kCaptureLines) s.capture.pop_front();
    s.capture.push_back({level, std::string(text)});
    ++s.captured_total;
    const char* prefix = level == LogLevel::Error ? "error: " : "";
    if (s.terminal) {
        FILE* out = level == LogLevel::Error ? stderr : stdout;
        std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
        // Prefix, text and newline: a 10-byte error adds 7 + 10 + 1 = 18. The cap is checked after
        // writing, so a line stays whole in one file.
        s.file_bytes += std::strlen(prefix) + text.size() + 1;
        if (s.file_bytes >= Log::kMaxFileBytes) rotate(s);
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

void Log::emergency(const char* text) {
    LogState& s = state();
    if (s.terminal) std::fprintf(stderr, "error: %s\n", text);
    if (s.file) {
        std::fprintf(s.file, "error: %s\n", text);
        std::fflush(s.file);
    }
}

void Log::set_enabled(bool on) { state().enabled = on; }
bool Log::enabled() { return state().enabled; }
void Log::set_terminal(bool on) { state().terminal = on; }

bool Log::open_file(const std::string& path, std::string* why) {
    close_file();
    if (path.empty()) return true;
    std::string reason;
    LogState& s = state();
    s.file = open_for_append(path, reason);
    if (!s.file) {
        if (why) *why = reason;
        engine(LogLevel::Error, "cannot open log file " + path + ": " + reason);
        return false;
    }
    s.path = path;
    struct stat st {};
    // An existing file counts from its present size, so earlier runs count towards the cap.
    s.file_bytes = ::fstat(::fileno(s.file), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    if (s.file_bytes >= kMaxFileBytes) rotate(s);
    return true;
}

void Log::close_file() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
    state().path.clear();
}

const std::deque<LogLine>& Log::captured() { return state().capture; }
uint64_t Log::capture_count() { return state().captured_total; }

std::vector<std::string> Log::lines_since(uint64_t mark) {
    const LogState& s = state();
    // Number of the oldest line kept: with 2050 captured and 2048 kept it is 2, so a mark of 0
    // starts there.
    const uint64_t first = s.captured_total - s.capture.size();
    std::vector<std::string> out;
    for (uint64_t i = std::max(mark, first); i < s.captured_total; ++i) out.push_back(s.capture[i - first].text);
    return out;
}
void Log::clear_capture() { state().capture.clear(); }

// captured_total is left running, so marks taken earlier still work in lines_since().
void Log::reset() {
    state().capture.clear();
    state().enabled = true;
}

}  // namespace fd
