// Command line of familyday.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fd {

// Longest run a command line or a script may ask for (11 days of frames), and the
// shortest frame step: their ratio must stay a countable number of frames.
constexpr double kMaxRunSeconds = 1e6;
constexpr double kMinFrameStep = 1e-4;
constexpr double kMaxTimeScale = 100;

// The share of the window's pixels the world is drawn at: chosen as frames go, or 100,
// 75 or 50 %.
enum class Quality { Auto, High, Medium, Low };
// "auto", "high", "medium", "low"; false for anything else.
bool parse_quality(const std::string& text, Quality& out);

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    float dt = 1.0f / 60.0f;
    std::string script;
    std::string data_dir;  // empty: the XDG folders
    std::string asset_dir;  // empty: the installed data folder, else the source tree
    std::string autoplay;  // levels the machine plays: "0-15", "3", "0,4,8"
    bool cycle = false;    // ... one after the other through the menus, from a first start
    bool as_player = false;  // ... with only what the screen shows, at a person's speed
    std::string report;    // one JSON line per level played
    // A passed level must end with this share of its countdown left, in percent (min, max).
    std::optional<std::pair<int, int>> pace;
    bool help = false;
    bool version = false;
    // Check every content file and exit: in this asset folder (empty: the game's).
    std::optional<std::string> check;
    // The window reloads the level, world and prefab files when they are saved.
    bool watch = false;

    // The window.
    bool windowed = false;
    bool fullscreen = false;
    int width = 1280, height = 720;
    bool mute = false;
    std::string screenshot;        // write the last frame to this PNG and exit
    std::optional<long> bench_frames;  // measure this many frames of the gameplay scene
    std::string bench_view;            // a named view to time or to picture instead
    std::string views_file;            // empty: the assets' views.yaml
    std::string frame_stats;           // a line per displayed frame and per scene load
    // Unset: auto in play, high for pictures and timings (the same picture every run).
    std::optional<Quality> quality;

    // Screenshots and frame timing need no one to look: they may draw off screen.
    bool draws_off_screen() const { return !screenshot.empty() || bench_frames.has_value(); }
    bool views_a_view() const { return !bench_view.empty(); }
};

// Returns false with a message for the user (and the usage hint) on bad input.
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage();

}  // namespace fd
