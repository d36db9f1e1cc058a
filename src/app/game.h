// The game host: folders, services, the build table and the frame loop shared by the
// headless runner and the window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/scenes.h"

namespace fd {

struct Folders {
    std::string data;   // saved progress, analytics
    std::string state;  // log file
    std::string cache;  // the checked scenes kept between runs
};

// $XDG_DATA_HOME/familyday, $XDG_STATE_HOME/familyday and $XDG_CACHE_HOME/familyday, or
// all in --data-dir (the cache in its folder "cache").
Folders resolve_folders(const std::string& data_dir);

class Game {
public:
    // Sets up log file, store, settings and the build table. Returns false (after
    // printing why) when the game cannot start.
    bool init(const Options& opt);
    // Loads build index 0 at once; false with the scene's errors printed.
    bool load_start_scene();
    void frame();
    void shutdown();

    float dt() const { return dt_; }
    const Folders& folders() const { return folders_; }
    static std::vector<BuildEntry> build_table();

private:
    float dt_ = 1.0f / 60.0f;
    Folders folders_;
};

int run_headless(const Options& opt);

// Runs `body` (the whole game). When memory runs out it writes one clear line to the
// terminal and the log and returns kOutOfMemoryStatus, saving nothing more: every save is
// whole (written aside, then renamed over the old one), so the file on disk stays the last
// one saved, at the end of a whole frame. The caller ends the process at once.
constexpr int kOutOfMemoryStatus = 3;
int run_within_memory(const std::function<int()>& body);
// Frames of `dt` that make up `seconds` (both checked by the caller: kMaxRunSeconds, kMinFrameStep).
long frames_for_seconds(double seconds, float dt);

}  // namespace fd
