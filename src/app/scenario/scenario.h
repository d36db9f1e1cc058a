// Scenario scripts: one step a line, run between frames of the headless game.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/args.h"

namespace fd {

class Game;
class GameObject;

using Words = std::vector<std::string>;

class Scenario;

// A step handler checks its words at parse time (`check`, returning an error message or
// "") and acts at run time (`run`, returning a failure or "").
struct StepKind {
    std::function<std::string(const Words&)> check;
    std::function<std::string(Scenario&, const Words&)> run;
};

struct ScenarioStep {
    int line = 0;
    const StepKind* kind = nullptr;  // found once, when the script is parsed
    Words args;                      // the words after the step's name, quotes removed
};

class Scenario {
public:
    // Each topic's file adds its steps ("prefs set ...", "ads ...", "teleport ...").
    static void add_step(const std::string& name, StepKind kind);
    // Runs at every `log mark` step, so a subsystem can mark its own records there too.
    static void add_mark_hook(std::function<void(Scenario&)> hook);

    bool parse(const std::string& text, const std::string& file, std::vector<std::string>& errors);
    bool parse_file(const std::string& file, std::vector<std::string>& errors);
    // Runs every step; returns the number of failed steps and expectations.
    int run(Game& game);

    // For step handlers.
    Game& game() { return *game_; }
    void run_frames(long n);
    // Resolves a TARGET; on failure returns nullptr and sets `error`.
    GameObject* target(const std::string& text, std::string& error) const;
    const std::string& dir() const { return dir_; }
    size_t log_mark() const { return log_mark_; }
    // Starts a new stretch for the log and event expectations (`log mark`).
    void mark_log();

private:
    std::string file_, dir_;
    std::vector<ScenarioStep> steps_;
    Game* game_ = nullptr;
    size_t log_mark_ = 0;
};

// Numbers in failure messages: 1.5, 200, 0.001.
std::string number_text(double d);

// Splits a line into words; text in double quotes is one word (\" and \\ escape).
// Returns false on an unterminated quote.
bool split_words(const std::string& line, Words& out);

}  // namespace fd
