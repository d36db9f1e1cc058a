// Scenario scripts: parsing each line to its step's handler, running them, resolving targets.
#include "app/scenario/scenario.h"

#include <filesystem>
#include <map>
#include <sstream>

#include "app/game.h"
#include "engine/core/args.h"
#include "engine/core/engine.h"
#include "engine/core/input_file.h"
#include "engine/core/object_path.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/services/services.h"

namespace fd {
namespace {

// Step names to their handlers; filled by each topic's file before main.
std::map<std::string, StepKind>& kinds() {
    // The map lives inside the function, so it is built on the first call. Step files register
    // from the initialisers of their own constants, whose order across files the language leaves
    // open; a plain global here might not exist yet when they call add_step.
    static std::map<std::string, StepKind> k;
    return k;
}

// Built on first use like the step map, so hooks can also be added before main. mark_log calls
// them in the order they were added.
std::vector<std::function<void(Scenario&)>>& mark_hooks() {
    static std::vector<std::function<void(Scenario&)>> h;
    return h;
}

// Quoted as the script wrote it, but no megabyte line is echoed whole.
std::string dq(const std::string& s) { return "\"" + quoted_input(s) + "\""; }

// The handler a step's first words name (two-word names first), and how many words
// the name takes; nullptr when none does.
const StepKind* step_named(const Words& words, size_t& name_words) {
    // Trying two words first lets "ads cap" and "ad" live side by side. "ads cap 30" matches its
    // first two words and leaves "30" as the argument; "ad finish" has no two-word entry, so it
    // falls back to "ad" and leaves "finish". The caller must pass at least one word.
    if (words.size() > 1)
        if (auto it = kinds().find(words[0] + " " + words[1]); it != kinds().end()) {
            name_words = 2;
            return &it->second;
        }
    name_words = 1;
    auto it = kinds().find(words[0]);
    return it == kinds().end() ? nullptr : &it->second;
}

}  // namespace

std::string number_text(double d) {
    char buf[32];
    // %g keeps six significant digits, so 1234567 prints as 1.23457e+06. That always fits the
    // buffer.
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// A name added twice keeps the later handler. Parsed steps hold pointers into this map, which stay
// good as names are added because map entries do not move.
void Scenario::add_step(const std::string& name, StepKind kind) { kinds()[name] = std::move(kind); }

void Scenario::add_mark_hook(std::function<void(Scenario&)> hook) { mark_hooks().push_back(std::move(hook)); }

// The mark is the number of records captured so far. It is set before the hooks run, so a hook
// that asks for log_mark() gets the new value.
void Scenario::mark_log() {
    log_mark_ = Log::capture_count();
    for (auto& hook : mark_hooks()) hook(*this);
}

// Quotes and # are special only where a word starts: a#b is one word, while a #b is the word a and
// a comment. A closing quote ends its word even with no space after it, so "a"b gives two words.
bool split_words(const std::string& line, Words& out) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash escapes only a quote or another backslash. Before any other
                // character it stays in the word, so \n remains two characters.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) w += line[i++];
                else if (c == '"') {
                    closed = true;
                    break;
                } else w += c;
            }
            if (!closed) return false;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        // A pair of quotes with nothing between them still adds a word, an empty one, so it counts
        // in the word checks of the steps.
        out.push_back(w);
    }
    return true;
}

// A bad line adds its message and is skipped, and parsing goes on, so one pass reports the faults
// of the whole script.
bool Scenario::parse(const std::string& text, const std::string& file, std::vector<std::string>& errors) {
    file_ = file;
    dir_ = std::filesystem::path(file).parent_path().string();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // The caller's list may already hold messages from elsewhere, so success means that this call
    // added none.
    const size_t before = errors.size();
    Words words;
    while (std::getline(in, line)) {
        ++n;
        const std::string at = file + ":" + std::to_string(n) + ": ";
        // Tested before the line is split, so no handler sees such text. The offset counts bytes
        // from 0 and the message counts from 1: a bad first byte is reported as column 1.
        if (size_t bad = bad_text_at(line); bad != std::string::npos) {
            errors.push_back(file + ":" + std::to_string(n) + ":" + std::to_string(bad + 1) + ": " +
                             (line[bad] == '\0' ? "a NUL character" : "text that is not UTF-8"));
            continue;
        }
        if (!split_words(line, words)) {
            errors.push_back(at + "unterminated quote");
            continue;
        }
        // Blank and comment-only lines end here, which also guarantees step_named a first word to
        // look at.
        if (words.empty()) continue;
        size_t name_words = 0;
        const StepKind* kind = step_named(words, name_words);
        if (!kind) {
            errors.push_back(at + "unknown step " + dq(words[0]) + " (see docs/scenarios.md)");
            continue;
        }
        ScenarioStep step{n, kind, Words(words.begin() + name_words, words.end())};
        // The step is kept only if its check passes. The run halves rely on this: they read the
        // same words again and mostly ignore whether the reading worked.
        if (std::string err = kind->check(step.args); !err.empty()) {
            errors.push_back(at + err);
            continue;
        }
        steps_.push_back(std::move(step));
    }
    return errors.size() == before;
}

bool Scenario::parse_file(const std::string& file, std::vector<std::string>& errors) {
    std::string text, error;
    if (!read_input_file(file, kMaxTextFileBytes, text, error)) {
        errors.push_back("cannot read the script " + error);
        return false;
    }
    return parse(text, file, errors);
}

// A quit request ends the loop early, however many frames are left. Needs game_, which run() sets
// before the first step.
void Scenario::run_frames(long n) {
    for (long i = 0; i < n && !Application::quit_requested(); ++i) game_->frame();
}

// A failed step is counted and logged, and the next one still runs. After a quit request the
// remaining steps run too, but run_frames advances no more frames for them.
int Scenario::run(Game& game) {
    game_ = &game;
    // Scripts time their ads themselves; `ads cap S` brings the cap in.
    Settings::global().set_fullscreen_ad_interval(0);
    int failures = 0;
    for (const ScenarioStep& step : steps_) {
        const std::string failure = step.kind->run(*this, step.args);
        if (!failure.empty()) {
            ++failures;
            Log::engine(LogLevel::Error, file_ + ":" + std::to_string(step.line) + ": " + failure);
        }
    }
    Log::engine(failures ? LogLevel::Error : LogLevel::Info,
                "scenario " + file_ + ": " + std::to_string(steps_.size()) + " steps, " +
                    std::to_string(failures) + (failures == 1 ? " failure" : " failures"));
    return failures;
}

// Takes a path, @Type or @Type.field[i], each with optional child suffixes. For @Door.parts[1]:0:2
// the suffixes come off first, leaving children 0 and 2; then index 1 and Door.parts are split.
// The result is the second object in the field, then its child 0, then that one's child 2.
GameObject* Scenario::target(const std::string& text, std::string& error) const {
    // Trailing ":N" suffixes pick children by index.
    std::string base = text;
    std::vector<int> children;
    for (;;) {
        size_t colon = base.rfind(':');
        int32_t n;
        // Suffixes are taken from the right until one is not an integer, so a colon inside a name
        // survives when no number follows it.
        if (colon == std::string::npos || !read_int(base.substr(colon + 1), n)) break;
        // Read from right to left, so each goes in front to restore the written order.
        children.insert(children.begin(), n);
        base = base.substr(0, colon);
    }
    GameObject* obj = nullptr;
    if (!base.empty() && base[0] == '@') {
        std::string what = base.substr(1);
        // -1 means no brackets were given; a field then yields its first reference.
        int index = -1;
        if (size_t br = what.find('['); br != std::string::npos) {
            int32_t n;
            // The closing bracket must be tested first. For "A[" the length passed to substr would
            // be 2 - 1 - 2, which wraps round to a huge unsigned number.
            if (what.back() != ']' || !read_int(what.substr(br + 1, what.size() - br - 2), n)) {
                error = "bad index in " + dq(text);
                return nullptr;
            }
            index = n;
            what = what.substr(0, br);
        }
        size_t dot = what.find('.');
        // With no dot, substr runs to the end and the whole text is the type name.
        const TypeInfo* t = Registry::find(what.substr(0, dot));
        if (!t) {
            error = "unknown component type in " + dq(text);
            return nullptr;
        }
        Component* c = world().find_component(*t);
        if (!c) {
            error = "no live " + t->name + " for " + dq(text);
            return nullptr;
        }
        if (dot == std::string::npos) {
            obj = &c->game_object();
        } else {
            const FieldInfo* f = t->field(what.substr(dot + 1));
            if (!f) {
                error = t->name + " has no field " + dq(what.substr(dot + 1));
                return nullptr;
            }
            auto ids = f->targets(*c);
            size_t i = index < 0 ? 0 : static_cast<size_t>(index);
            // An empty field fails here even for index 0, and the message tells how many
            // references there are.
            if (i >= ids.size()) {
                error = dq(text) + ": the field holds " + std::to_string(ids.size()) + " references";
                return nullptr;
            }
            obj = world().object(ids[i]);
            if (!obj) {
                error = dq(text) + " points at no object";
                return nullptr;
            }
        }
    } else {
        // A path from the roots of the loaded scenes: the active one first.
        PathMiss miss;
        // On failure, miss tells the two cases apart: a non-zero match count means the name is
        // ambiguous, zero that nothing has it. An empty parent means the search stopped at the
        // roots.
        obj = find_object(base, {world().scenes().active_scene(), Scenes::kPersistent}, miss);
        if (!obj) {
            const char* what = miss.matches ? "more than one object named " : "no object named ";
            error = miss.parent.empty() ? std::string(miss.matches ? "more than one object named " : "no object ") +
                                              dq(miss.part) + " at the top of the loaded scenes"
                                        : what + dq(miss.part) + " under " + miss.parent;
            return nullptr;
        }
    }
    // Each index applies to the object reached so far, so the message names the exact parent that
    // lacks the child.
    for (int c : children) {
        GameObject* ch = obj->child(c);
        if (!ch) {
            error = obj->path() + " has no child " + std::to_string(c);
            return nullptr;
        }
        obj = ch;
    }
    return obj;
}

}  // namespace fd
