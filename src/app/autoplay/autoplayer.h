// The machine player: it sees what a player is shown (buttons and their labels, the task
// marker, the action prompt, the countdown) and answers with a player's inputs only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/walkable_world.h"

class TaskPrompt;

namespace fd {

struct Options;
class Game;

// One level as the machine played it.
struct LevelRun {
    int level = 0;
    bool passed = false;
    double time_used = 0;   // game seconds of the countdown used
    double countdown = 0;
    int steps = 0;          // task markers reached
    double wall_seconds = 0;
    bool stuck = false;     // gave up: no way on from `stuck_at` at step `stuck_step`
    Vec3 stuck_at;
    std::string stuck_step;
    // The follow camera looked at every half second on foot: inside a collider, or so
    // near the head that the figure fills the view while it is shown.
    int camera_samples = 0;
    int camera_faults = 0;
    Vec3 camera_fault_at;
};

// Plays the gameplay scene's current level, one decision before each frame.
class LevelPlayer {
public:
    void begin(int level);
    // Plays with only what the screen shows: the path guide's trail, the marker, the
    // prompts; 0.4 s to react to a new prompt or goal, the view turned at most 180 degrees
    // a second; no navigation mesh or road map of its own.
    void set_as_player(bool on) { as_player_ = on; }
    // Sets the player's inputs for the coming frame.
    void think(float dt);
    // After the frame: reads the countdown and the marker.
    void observe();
    bool gave_up() const { return run_.stuck; }
    LevelRun& run() { return run_; }

private:
    struct Goal {
        bool some = false;
        Vec3 at;
        const void* marker = nullptr;
    };
    Goal current_goal() const;
    // False when the prompt refused the press (the wrong thing at a place): walk on.
    bool act_on_prompt(const TaskPrompt& prompt, const std::string& text);
    void walk(GameObject& walker, const Goal& goal, float dt);
    // The way towards `aim` this frame (or the way out of a jam), round anyone standing in
    // it; false when already there.
    bool heading(GameObject& walker, Vec3 pos, Vec3 aim, float dt, Vec3& dir);
    void drive(GameObject& car, const Goal& goal, float dt);
    void plan_walk(Vec3 from, Vec3 to);
    void watch_progress(Vec3 at, float remaining, float dt);
    void watch_camera();
    // True once what is seen (a prompt, a goal) has been in view for a person's reaction time.
    struct Noticed {
        const void* what = nullptr;
        std::string text;
        float left = 0;
    };
    static bool react(Noticed& n, const void* what, const std::string& text, float dt);
    void walk_by_sight(GameObject& walker, const Goal& goal, float dt);
    void drive_by_sight(GameObject& car, const Goal& goal, float dt);
    void steer_to(GameObject& car, Vec3 aim, float remaining, float dt);

    LevelRun run_;
    WalkableWorld walkable_;

    std::vector<Vec3> path_;
    size_t next_ = 0;
    Vec3 planned_goal_;
    bool has_plan_ = false;
    bool driving_plan_ = false;

    std::string last_prompt_;
    std::string refused_prompt_;  // a press here was answered with a message: walk on
    float prompt_held_ = 0;
    bool message_at_press_ = false;  // a message already shown when the press began
    bool released_ = false;

    double camera_clock_ = 0;
    bool as_player_ = false;
    Noticed prompt_seen_, goal_seen_;
    const void* last_marker_ = nullptr;
    float best_remaining_ = 1e30f;
    float since_progress_ = 0;
    int unstick_tries_ = 0;
    float unstick_left_ = 0;
    Vec3 unstick_dir_;
};

// True when `run` passed with between `min_left` and `max_left` percent of its countdown left.
bool within_pace(const LevelRun& run, int min_left, int max_left);

// Parses "0-15", "3", "0,4,8" (levels 0 to 15) into `out`.
bool parse_levels(const std::string& text, std::vector<int>& out, std::string& error);

// --autoplay LEVELS [--cycle] [--report FILE]: each level from its opening (alone, or one
// after the other through the menus from a first start); status 1 when any level fails.
struct AutoplaySummary {
    double simulated_seconds = 0;  // every frame the game ran: menus, cut-scenes, levels
    double level_seconds = 0;      // the countdown time the levels used
    double wall_seconds = 0;
    bool all_passed = false;
};
int run_autoplay(const Options& opt, AutoplaySummary* summary = nullptr);

// One frame of the game as the host runs it (headless: a step; in the window: a step,
// drawn and shown); false when the player closed the window.
using AutoplayFrame = std::function<bool()>;
int autoplay(Game& game, const Options& opt, const AutoplayFrame& frame, AutoplaySummary* summary = nullptr);

// The soak: `level` chosen from the main menu, played, and the result screen left for the
// menu, `cycles` times over, from a store where every level is open. `after` sees each
// cycle's run and returns false to stop (say why in `failed`); false when a cycle could not
// be played through, with the reason in `failed`.
bool play_menu_cycles(Game& game, int level, int cycles, const AutoplayFrame& frame,
                      const std::function<bool(int cycle, const LevelRun& run)>& after, std::string& failed);

}  // namespace fd
