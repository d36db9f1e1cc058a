// The --frame-stats file: a line per displayed frame and per scene load, so the pacing a
// player feels is measured on the real game.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace fd::frontend {

class PacingLog {
public:
    PacingLog() = default;
    PacingLog(const PacingLog&) = delete;
    PacingLog& operator=(const PacingLog&) = delete;
    ~PacingLog() { close(); }

    // False with the reason when the file cannot be written.
    bool open(const std::string& file, std::string& error);
    bool is_open() const { return out_ != nullptr; }
    // A frame was just shown: "MS CPU_MS SCENE", the time since the one shown before it
    // and the processor time the game's threads used in it.
    void frame_shown(const std::string& scene);
    // "load MS SCENE": from the request (a click) to the first frame of the scene shown,
    // written with that frame; `ms` runs from the request to the scene built.
    void load(const std::string& scene, double ms);
    void close();

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_ = nullptr;
    std::vector<char> buffer_;  // whole lines collect here: no write to the disk a frame
    Clock::time_point last_;
    double last_cpu_ = 0;
    bool shown_ = false;
    // A scene built and not shown yet: its request's time and its name.
    bool load_pending_ = false;
    Clock::time_point load_requested_;
    std::string load_scene_;
};

}  // namespace fd::frontend
