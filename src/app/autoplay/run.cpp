// The autoplay harness: the start-up, the menus and the result screen clicked through as
// a player clicks them, each level handed to the level player, and the report.
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/autoplay/autoplayer.h"
#include "app/game.h"
#include "app/options.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/sdk/ads_consent.h"
#include "engine/sdk/ads_sandbox.h"
#include "engine/services/prefs.h"
#include "engine/ui/ui.h"
#include "progress/keys.h"

namespace fd {

// Each comma-separated part becomes an inclusive run of levels, appended in the order written, so
// "0,4-6" gives 0, 4, 5, 6. Duplicates are kept and their levels are played again. On an error
// `out` may still hold the parts read before the bad one, so callers go by the return value.
bool parse_levels(const std::string& text, std::vector<int>& out, std::string& error) {
    out.clear();
    std::stringstream in(text);
    std::string part;
    auto level = [&](const std::string& s, int& v) {
        // The checks for length and digits come before std::stoi, which throws on text it cannot
        // read or that is too large. A sign or a space is refused, while "07" is accepted as 7.
        if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(s);
        return v <= 15;
    };
    while (std::getline(in, part, ',')) {
        size_t dash = part.find('-');
        int a = 0, b = 0;
        // A single number is read into both a and b, so one loop serves "3" and "4-6" alike. In
        // "1-2-3" the split is at the first dash and "2-3" is then refused as a number; "6-4"
        // fails on a <= b.
        bool ok = dash == std::string::npos ? level(part, a) && level(part, b)
                                            : level(part.substr(0, dash), a) && level(part.substr(dash + 1), b) && a <= b;
        if (!ok) {
            error = "--autoplay needs levels from 0 to 15 such as 0-15, 3 or 0,4,8, not \"" + text + "\"";
            return false;
        }
        for (int l = a; l <= b; ++l) out.push_back(l);
    }
    // Empty text yields no part at all, so the loop never reports it and this check has to.
    if (out.empty()) error = "--autoplay needs at least one level, such as 0-15";
    return !out.empty();
}

// The share left is worked out in percent and both bounds count as inside: 90 s used of 120 s
// leaves 25, which fits 25-40. A run without a countdown is out of pace, which also keeps the
// division away from zero.
bool within_pace(const LevelRun& run, int min_left, int max_left) {
    if (!run.passed || run.countdown <= 0) return false;
    const double left = 100 * (1 - run.time_used / run.countdown);
    return left >= min_left && left <= max_left;
}

namespace {

// A steady clock never jumps when the system time is set, but its start is arbitrary: only the
// difference of two readings means anything.
double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A button's label as a player reads it: its text, or the name of its icon ("next", "home").
bool label_is(const GameObject& obj, const std::string& label) {
    if (const Text* t = obj.get_component<Text>(); t && t->text == label) return true;
    if (const Icon* i = obj.get_component<Icon>(); i && i->glyph != theme::Glyph::None)
        for (const EnumName& n : theme::glyph_names())
            if (n.value == static_cast<int>(i->glyph) && label == n.name) return true;
    // The label usually belongs to a child of the button's object, so the search goes down the
    // tree. Hidden children are skipped, since a player could not read them.
    for (ObjectId id : obj.children())
        if (const GameObject* c = world().object(id); c && c->active_in_hierarchy() && label_is(*c, label)) return true;
    return false;
}

// Depth first, the object itself before its children. An inactive object rules out everything
// below it, whereas a button that is disabled or has another label does not stop the search
// further down.
Button* find_button(GameObject& obj, const std::string& label) {
    if (!obj.active_in_hierarchy()) return nullptr;
    if (Button* b = obj.get_component<Button>(); b && b->interactable && b->enabled() && label_is(obj, label)) return b;
    for (ObjectId id : obj.children())
        if (GameObject* c = world().object(id))
            if (Button* b = find_button(*c, label)) return b;
    return nullptr;
}

// Looks for an active object by its name in the scene, not by a label; inactive branches are not
// entered.
bool shown(GameObject& obj, const std::string& name) {
    if (!obj.active_in_hierarchy()) return false;
    if (obj.name() == name) return true;
    for (ObjectId id : obj.children())
        if (GameObject* c = world().object(id); c && shown(*c, name)) return true;
    return false;
}

// What the player does around the levels: clicks labelled buttons, closes ads.
class Harness {
public:
    // The frame callback is held by reference, so it must outlive the harness. That is why
    // autoplay() declares its counting wrapper before it.
    Harness(Game& g, const AutoplayFrame& frame) : game_(g), frame_(frame) {}

    // A click on the first shown, usable button with one of these labels.
    bool press(std::initializer_list<const char*> labels) {
        // Label order outranks scene order: the first label is tried in the active scene and in
        // the persistent one before the second label is tried at all. Callers therefore put the
        // preferred button first.
        for (const char* l : labels)
            for (int scene : {world().scenes().active_scene(), Scenes::kPersistent})
                for (GameObject* root : world().roots(scene))
                    if (Button* b = find_button(*root, l)) return b->click();
        return false;
    }
    bool showing(const char* name) {
        for (GameObject* root : world().roots(world().scenes().active_scene()))
            if (shown(*root, name)) return true;
        return false;
    }
    // Every frame of the harness goes through here, so an ad or a consent form is answered before
    // the frame runs, whatever the harness is waiting for. Once the callback returns false,
    // stopped_ stays set for good.
    void frame() {
        // A full-screen test ad is closed and the consent form agreed to, as a player does.
        if (AdScreen::full_screen()) AdScreen::choose(AdChoice::Close);
        if (AdScreen::consent_form_showing()) ConsentController::answer_form(ConsentStatus::Obtained);
        if (!frame_()) stopped_ = true;
    }
    bool stopped() const { return stopped_; }
    void as_player(bool on) { player_.set_as_player(on); }
    // Frames until the scene is on, clicking `labels` whenever they show; false after `limit` s.
    bool reach_scene(const char* name, double limit, std::initializer_list<const char*> labels = {}) {
        // The limit counts game time, one dt for each frame, so a slow machine does not time out
        // sooner. The scene is tested before any click or frame, and being there already costs
        // nothing.
        for (double t = 0; t < limit && !stopped_; t += game_.dt()) {
            // The name alone is not enough: with a load still pending, the active scene may be
            // about to be replaced.
            if (world().scenes().active_scene_name() == name && !world().scenes().has_pending_load()) return true;
            if (labels.size()) press(labels);
            frame();
        }
        return false;
    }
    // From the main menu into a level: its part, then its number.
    bool choose_level(int level) {
        if (!reach_scene("mainMenu", 60, {"Accept"})) return false;
        for (int i = 0; i < 60; ++i) frame();  // the menu settles
        // Levels count from 0 but the menu from 1, with four levels to a part: level 5 is under
        // "Part 2" as "6", and level 15 under "Part 4" as "16".
        std::string part = "Part " + std::to_string(level / 4 + 1), number = std::to_string(level + 1);
        if (!press({part.c_str()})) return false;
        // The number is looked for only after a frame has run, so that the click on the part can
        // take effect first.
        frame();
        if (!press({number.c_str()})) return false;
        return reach_scene("gameplay", 30);
    }

    // Needs the gameplay scene to be active already; otherwise the loop is skipped and the run
    // comes back as not passed. The loop ends when the level changes scene, the player gives up,
    // the window closes or the time cap is reached.
    LevelRun play(int level) {
        // One player for every level: its navigation mesh outlives a level of the same world.
        LevelPlayer& player = player_;
        player.begin(level);
        double start = now_seconds(), game_time = 0;
        while (world().scenes().active_scene_name() == "gameplay" && !player.gave_up() && !stopped_) {
            // The order matters: think() sets the inputs, the frame consumes them, and observe()
            // reads the countdown as that frame left it.
            player.think(game_.dt());
            frame();
            player.observe();
            game_time += game_.dt();
            if (game_time > 2400) break;  // longer than any countdown: the level never ended
        }
        // The last think() may have left keys down, which would otherwise carry over into the
        // result screen and the menus.
        release();
        // A copy, because the shared player's own record is wiped by begin() at the next level.
        LevelRun run = player.run();
        // The result screen says how it went.
        for (int i = 0; i < 5 && world().scenes().active_scene_name() == "result"; ++i) frame();
        // Leaving the gameplay scene is no proof of success, since a failed level may leave it
        // too. The result scene has to be on, with an active object named "Pass" in it.
        run.passed = world().scenes().active_scene_name() == "result" && showing("Pass") && !player.gave_up();
        if (run.passed) ++run.steps;  // the last marker ends the level rather than giving way
        run.wall_seconds = now_seconds() - start;
        return run;
    }

    // Unlike the level player's own release, this also lets go of the action key, which think()
    // handles apart from the movement keys.
    static void release() {
        Input::set_axis(0, 0);
        for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Sprint, Key::Action}) Input::set_key(k, false);
    }

private:
    Game& game_;
    const AutoplayFrame& frame_;
    LevelPlayer player_;
    bool stopped_ = false;
};

std::string json_text(const std::string& s) {
    std::string out = "\"";
    // The unsigned type matters: where char is signed, the bytes of a UTF-8 letter would be
    // negative and land in the control character branch.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

// One JSON object without a line end. The closing brace must stay the last character, because
// autoplay() inserts the pace field just before it. left_share is a fraction, not a percentage: 90
// s used of 120 s gives 0.250.
std::string json_line(const LevelRun& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"level\":%d,\"passed\":%s,\"time_used\":%.2f,\"countdown\":%.0f,\"left_share\":%.3f,"
                  "\"steps\":%d,\"wall_seconds\":%.3f,\"stuck\":%s",
                  r.level, r.passed ? "true" : "false", r.time_used, r.countdown,
                  r.countdown > 0 ? 1 - r.time_used / r.countdown : 0.0, r.steps, r.wall_seconds,
                  r.stuck ? "true" : "false");
    std::string line = buf;
    std::snprintf(buf, sizeof buf, ",\"camera_samples\":%d,\"camera_faults\":%d", r.camera_samples, r.camera_faults);
    line += buf;
    if (r.stuck) {
        std::snprintf(buf, sizeof buf, ",\"stuck_at\":[%.2f,%.2f,%.2f],\"stuck_step\":", r.stuck_at.x, r.stuck_at.y,
                      r.stuck_at.z);
        // The step is text of unknown length, so it is appended as a string and does not pass
        // through the fixed buffer.
        line += buf + json_text(r.stuck_step);
    }
    return line + "}";
}

void say(const LevelRun& r) {
    std::printf("level %2d: %s, %.1f s of %.0f s used (%.0f %% left), %d steps, %.2f s wall", r.level,
                r.passed ? "passed" : "FAILED", r.time_used, r.countdown,
                r.countdown > 0 ? 100 * (1 - r.time_used / r.countdown) : 0.0, r.steps, r.wall_seconds);
    if (r.camera_faults)
        std::printf("; the camera was in a wall or the face %d times of %d, first at (%.1f, %.1f, %.1f)",
                    r.camera_faults, r.camera_samples, r.camera_fault_at.x, r.camera_fault_at.y, r.camera_fault_at.z);
    if (r.stuck)
        std::printf("; stuck at (%.1f, %.1f, %.1f) on \"%s\"", r.stuck_at.x, r.stuck_at.y, r.stuck_at.z,
                    r.stuck_step.c_str());
    std::printf("\n");
}

// In a window the levels load on the worker while frames go on, as after a player's
// click; the world's reset would make them load in one frame.
void fresh_world(bool reads_on_worker) {
    // The reset comes first because it undoes the setting on the next line.
    world().reset();
    world().scenes().set_frames_run_during_reads(reads_on_worker);
}

// Each level alone starts from a store where the privacy policy is accepted and every
// level is open, as for a player who has finished the game once.
void open_every_level() {
    // Clearing first keeps what the previous level saved from reaching the next one.
    PrefsStore::global().clear();
    PrefsStore::global().set_int(keys::privacy_policy, 1);
    PrefsStore::global().set_int(keys::levels_each_part_unlocked, 16);
    PrefsStore::global().set_int(keys::multiplier_level_unlocked, 4);
    PrefsStore::global().set_int(keys::curr_level, 15);  // the menu opens the parts up to it
}

}  // namespace

// Runs the harness without a window on a game of its own. Its frame callback always returns true,
// so here a run cannot be stopped from outside. Status 2 means that the game did not start, or
// that autoplay() could not use its arguments or its report.
int run_autoplay(const Options& opt, AutoplaySummary* summary) {
    Options o = opt;
    o.headless = true;
    Game game;
    if (!game.init(o)) return 2;
    int status = autoplay(
        game, opt,
        [&] {
            game.frame();
            return true;
        },
        summary);
    game.shutdown();
    return status;
}

// The store is prepared once, before the first cycle, so whatever a cycle saves is still there in
// the next. One harness serves all cycles, and with it one level player.
bool play_menu_cycles(Game& game, int level, int cycles, const AutoplayFrame& frame,
                      const std::function<bool(int cycle, const LevelRun& run)>& after, std::string& failed) {
    Harness h(game, frame);
    // As for a player who has finished the game once: the privacy policy accepted, every
    // level open.
    world().reset();
    PrefsStore::global().clear();
    PrefsStore::global().set_int(keys::privacy_policy, 1);
    PrefsStore::global().set_int(keys::levels_each_part_unlocked, 16);
    PrefsStore::global().set_int(keys::multiplier_level_unlocked, 4);
    PrefsStore::global().set_int(keys::curr_level, 15);
    if (!game.load_start_scene()) {
        failed = "the start-up scene did not load";
        return false;
    }
    for (int i = 0; i < cycles; ++i) {
        const std::string cycle = "cycle " + std::to_string(i) + ": ";
        if (!h.choose_level(level)) {
            failed = cycle + "level " + std::to_string(level) + " could not be chosen from the main menu";
            return false;
        }
        const LevelRun run = h.play(level);
        // The caller sees the run before the result screen is checked, so it can judge a level
        // that got stuck and give its own reason in `failed`.
        if (!after(i, run)) return false;
        if (!h.reach_scene("result", 5)) {
            failed = cycle + "no result screen after the level";
            return false;
        }
        for (int f = 0; f < 90; ++f) h.frame();  // the result screen settles
        // No frame runs after this click; the next cycle's choose_level() does the waiting for the
        // main menu.
        if (!h.press({"Menu", "Home"})) {
            failed = cycle + "no way home from the result screen";
            return false;
        }
    }
    return true;
}

// Arguments and the report file are checked before anything is played. Then the levels run either
// in one continuous game or each from a fresh world, and both ways hand their runs to `record`.
// Returns 0 when all is well, 1 when a level failed or the run was stopped, 2 for bad levels or a
// report that could not be written.
int autoplay(Game& game, const Options& opt, const AutoplayFrame& frame, AutoplaySummary* summary) {
    std::vector<int> levels;
    std::string error;
    if (!parse_levels(opt.autoplay, levels, error)) {
        std::cerr << "familyday: " << error << "\n";
        return 2;
    }
    std::ofstream report;
    if (!opt.report.empty()) {
        report.open(opt.report, std::ios::trunc);
        if (!report) {
            std::cerr << "familyday: cannot write the report " << opt.report << "\n";
            return 2;
        }
    }
    long frames = 0;
    // Counts the frames of menus and cut-scenes as well as those of levels, which is what
    // simulated time is made of.
    AutoplayFrame counted = [&] {
        ++frames;
        return frame();
    };
    Harness h(game, counted);
    h.as_player(opt.as_player);
    bool all = true, report_failed = false;
    double game_seconds = 0;
    const double start = now_seconds();
    auto record = [&](const LevelRun& r) {
        say(r);
        std::string line = json_line(r);
        // Stays true when no pace was asked for, so it cannot fail a level below.
        bool paced = true;
        if (opt.pace) {
            paced = within_pace(r, opt.pace->first, opt.pace->second);
            if (r.passed && !paced)
                std::printf("level %2d: outside the pace: %d-%d %% of the countdown should be left\n", r.level,
                            opt.pace->first, opt.pace->second);
            // Goes in before the closing brace, so that {...} becomes {...,"in_pace":true}.
            line.insert(line.size() - 1, std::string(",\"in_pace\":") + (paced ? "true" : "false"));
        }
        if (report.is_open() && !report_failed) {
            // Flushed line by line: finished levels are on record even if the run breaks off, and
            // a write error shows up now and not at the end.
            report << line << "\n" << std::flush;
            if (!report) {
                // Said once; the levels play on, and the run ends non-zero.
                const int err = errno;
                // errno was copied first, since the output that follows may change it.
                report_failed = true;
                std::cerr << "familyday: cannot write the report " << opt.report << ": "
                          << (err ? std::strerror(err) : "write failed") << "\n";
            }
        }
        // Passing is not enough: a level outside the pace, or with a single camera fault, fails
        // the whole run.
        all = all && r.passed && paced && r.camera_faults == 0;
        game_seconds += r.time_used;
    };

    // Has to be read before the first fresh_world(), whose reset would lose the host's setting.
    const bool reads_on_worker = world().scenes().frames_run_during_reads();
    if (opt.cycle) {
        // From a first start: the privacy gate, the menu, then each level after the last.
        PrefsStore::global().clear();
        fresh_world(reads_on_worker);
        // front() is valid because parse_levels() refuses an empty list.
        bool ok = game.load_start_scene() && h.choose_level(levels.front());
        for (size_t i = 0; ok && i < levels.size(); ++i) {
            LevelRun r = h.play(levels[i]);
            record(r);
            // Nothing follows the last level, so its result screen is left as it is and ok stays
            // true.
            if (i + 1 == levels.size()) break;
            h.reach_scene("result", 5);
            for (int f = 0; f < 90; ++f) h.frame();  // the result screen settles
            int next = levels[i + 1];
            // The next-level button only serves a pass followed by the very next number, up to 13
            // to 14. A list such as 0,4, a failed level, or 14 to 15 goes through the menu.
            if (r.passed && next == levels[i] + 1 && levels[i] < 14) {
                ok = h.press({"Next level", "next"}) && h.reach_scene("gameplay", 30);
            } else {
                ok = h.press({"Menu", "Home", "home"}) && h.choose_level(next);
            }
            if (!ok) std::printf("autoplay: could not go on from level %d to level %d\n", levels[i], next);
        }
        // A broken chain fails the run even if every level recorded so far was passed, since the
        // rest were not played.
        all = all && ok;
    } else {
        for (int level : levels) {
            if (h.stopped()) break;
            fresh_world(reads_on_worker);
            // The store is filled after the reset and before the start-up scene loads, so the
            // scene finds its values in place.
            open_every_level();
            if (!game.load_start_scene() || !h.choose_level(level)) {
                // A level that could not be started still gets a record, so the report keeps a
                // line for it and the run fails, while the remaining levels are tried.
                LevelRun r;
                r.level = level;
                r.stuck = true;
                r.stuck_step = "could not start the level from the main menu";
                record(r);
                continue;
            }
            record(h.play(level));
        }
    }
    // dt is taken as the same for every frame: 3600 frames of 1/60 s make 60 simulated seconds.
    const double wall = now_seconds() - start, simulated = frames * game.dt();
    std::printf("autoplay: %s; the levels used %.0f s of their countdowns; %.0f game seconds in %.2f wall seconds "
                "(%.0fx real time)\n",
                all ? "every level passed" : "some levels FAILED", game_seconds, simulated, wall,
                wall > 0 ? simulated / wall : 0.0);
    if (summary) *summary = {simulated, game_seconds, wall, all && !h.stopped()};
    // An incomplete report outranks the levels' outcome, so status 2 is returned even when all of
    // them passed.
    if (report_failed) return 2;
    return all && !h.stopped() ? 0 : 1;
}

}  // namespace fd
