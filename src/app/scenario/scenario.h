// Scenario scripts: one step a line, run between frames of the headless game.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/args.h"

namespace fd {

class Game;
class GameObject;

struct ScenarioStep {
    int line = 0;
    std::vector<std::string> words;  // the step's words, quotes removed
};

class Scenario {
public:
    // A step handler checks its words at parse time (`check`, returning an error
    // message or "") and acts at run time (`run`, returning a failure or "").
    struct StepKind {
        std::function<std::string(const std::vector<std::string>&)> check;
        std::function<std::string(Scenario&, const std::vector<std::string>&)> run;
    };
    // Later subsystems add their own steps ("ads ...", "teleport ...").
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

private:
    std::string file_, dir_;
    std::vector<ScenarioStep> steps_;
    Game* game_ = nullptr;
    size_t log_mark_ = 0;
    bool loaded_ = false;
};

// Numbers in failure messages: 1.5, 200, 0.001.
std::string number_text(double d);

// Splits a line into words; text in double quotes is one word (\" and \\ escape).
// Returns false on an unterminated quote.
bool split_words(const std::string& line, std::vector<std::string>& out);

}  // namespace fd
