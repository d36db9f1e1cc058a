// Writes the frame and load lines of --frame-stats.
#include "app/frontend/pacing_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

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
    load_pending_ = false;
    return true;
}

namespace {

// The processor time of every thread of the game (the software rasteriser's too): on a
// busy machine it says what a frame cost where the wall clock says how long it waited.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

}  // namespace

void PacingLog::frame_shown(const std::string& scene) {
    if (!out_) return;  // asked for only when measuring: no clock is read otherwise
    const Clock::time_point now = Clock::now();
    const double cpu = process_cpu_ms();
    if (shown_)
        std::fprintf(out_, "%.3f %.3f %s\n", std::chrono::duration<double, std::milli>(now - last_).count(),
                     cpu - last_cpu_, scene.c_str());
    if (load_pending_)
        std::fprintf(out_, "load %.3f %s\n", std::chrono::duration<double, std::milli>(now - load_requested_).count(),
                     load_scene_.c_str());
    load_pending_ = false;
    last_ = now;
    last_cpu_ = cpu;
    shown_ = true;
}

void PacingLog::load(const std::string& scene, double ms) {
    if (!out_) return;
    load_pending_ = true;
    load_requested_ = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
    load_scene_ = scene;
}

void PacingLog::close() {
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

}  // namespace fd::frontend
