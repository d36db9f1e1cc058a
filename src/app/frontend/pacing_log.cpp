// Writes the frame and load lines of --frame-stats.
#include "app/frontend/pacing_log.h"

#include <cerrno>
#include <cstring>

namespace fd::frontend {

bool PacingLog::open(const std::string& file, std::string& error) {
    close();
    out_ = std::fopen(file.c_str(), "w");
    if (!out_) {
        error = "cannot write the frame statistics " + file + ": " + std::strerror(errno);
        return false;
    }
    buffer_.resize(1 << 20);
    std::setvbuf(out_, buffer_.data(), _IOFBF, buffer_.size());
    shown_ = false;
    return true;
}

void PacingLog::frame_shown(const std::string& scene) {
    const Clock::time_point now = Clock::now();
    if (out_ && shown_)
        std::fprintf(out_, "%.3f %s\n", std::chrono::duration<double, std::milli>(now - last_).count(), scene.c_str());
    last_ = now;
    shown_ = true;
}

void PacingLog::load(const std::string& scene, double ms) {
    if (out_) std::fprintf(out_, "load %.3f %s\n", ms, scene.c_str());
}

void PacingLog::close() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

}  // namespace fd::frontend
