// Command-line parsing: one table of long options, each value checked where it enters;
// the same table prints --help.
#include "app/options.h"

#include <set>
#include <variant>

#include "engine/core/args.h"

namespace fd {
namespace {

// The kind decides which case of take reads the value, and with it which pointer type the row's
// target has to hold: std::get throws std::bad_variant_access when the two disagree. A new kind
// therefore needs a case in take and, if its member has a new type, an alternative in Target.
enum class Kind {
    Flag,    // no value
    Path,    // a file or folder name, not empty
    Text,    // any text, not empty
    Count,   // a whole number from `lo`
    Number,  // a decimal number from `lo` to `hi`
    Size,    // WIDTHxHEIGHT, each side from `lo` to `hi`
    Pace,    // whole percents MIN-MAX from `lo` to `hi`
    Quality, // auto, high, medium or low
    MaybePath,  // a flag, or a file or folder name after it
};

using Target = std::variant<bool Options::*, std::string Options::*, std::optional<long> Options::*,
                            std::optional<double> Options::*, float Options::*,
                            std::optional<std::pair<int, int>> Options::*, std::optional<Quality> Options::*,
                            std::optional<std::string> Options::*, std::monostate>;

// One row of the table. The target is a pointer to a member, not to an object, so the same
// constant row can fill whichever Options the caller passes.
struct Option {
    const char* flag;
    Kind kind;
    Target target;  // monostate: the window size
    // Both ends are inclusive. Count, Number, Size and Pace read them; the other kinds ignore
    // them, so their rows hold 0, 0.
    double lo, hi;
    const char* value;  // the value's name in the help
    const char* help;   // continued lines after '\n'
    // Completes the sentence "FLAG needs ..., not "VALUE"" that parse_options builds. Flags leave
    // it empty because they have no value to refuse.
    const char* needs;  // what the value must be, for the refusal
};

// Stands for "no upper end" in Count rows alone. In a Number, Size or Pace row a `hi` of 0 is a
// real limit.
constexpr double kNoLimit = 0;

// The help lists the rows in this order. Kind and target type must match in each row; Number
// accepts either a float member, as --dt has, or an optional double, as --seconds has.
const Option kOptions[] = {
    {"--headless", Kind::Flag, &Options::headless, 0, 0, "", "run the frame loop with no window", ""},
    {"--windowed", Kind::Flag, &Options::windowed, 0, 0, "", "play in a window (the default)", ""},
    {"--fullscreen", Kind::Flag, &Options::fullscreen, 0, 0, "", "play on the whole screen", ""},
    {"--size", Kind::Size, std::monostate{}, 64, 16384, "WxH", "window size in pixels (default 1280x720)",
     "WIDTHxHEIGHT in pixels, each from 64 to 16384, such as 1280x720"},
    {"--mute", Kind::Flag, &Options::mute, 0, 0, "", "play without sound", ""},
    {"--screenshot", Kind::Path, &Options::screenshot, 0, 0, "FILE",
     "write the frame shown after --frames N (or at the end of\n--script) to FILE as PNG, and exit", "a file name"},
    {"--bench-frames", Kind::Count, &Options::bench_frames, 1, kNoLimit, "N",
     "time N frames of the gameplay scene in play and print the\nshortest, median and longest frame",
     "a whole number of frames, 1 or more"},
    {"--bench-view", Kind::Text, &Options::bench_view, 0, 0, "NAME",
     "with --bench-frames, time the named camera view instead\n(also prints draw calls, triangles and what the "
     "view\nshows); with --screenshot, write that view's picture",
     "a view name"},
    {"--views", Kind::Path, &Options::views_file, 0, 0, "FILE", "the named views (default: views.yaml in the assets)",
     "a file name"},
    {"--quality", Kind::Quality, &Options::quality, 0, 0, "Q",
     "the world drawn at auto (lowered while frames run long, to\nhalf at least), high (all the window's pixels), "
     "medium\n(75 %) or low (50 %) and stretched over the window; below\nhigh a software renderer also draws simpler "
     "shadows and\nfewer lamps a mesh (pictures and timings: high); for this\nrun, over the Settings screen's choice",
     "auto, high, medium or low"},
    {"--frame-stats", Kind::Path, &Options::frame_stats, 0, 0, "FILE",
     "in a window: one line per displayed frame (its time in ms,\nthe processor ms of the game's threads, the scene) "
     "and one\nper scene load (\"load\", the ms from its request to its\nfirst frame shown, the scene) in FILE",
     "a file name"},
    {"--frames", Kind::Count, &Options::frames, 0, kNoLimit, "N", "stop after N frames",
     "a whole number of frames, 0 or more"},
    {"--seconds", Kind::Number, &Options::seconds, 0, kMaxRunSeconds, "S", "stop after S seconds of frames",
     "a number of seconds from 0 to 1000000"},
    {"--dt", Kind::Number, &Options::dt, kMinFrameStep, 1, "SECONDS",
     "fixed frame step of a headless run (default 0.0166667)", "a frame step in seconds, from 0.0001 to 1"},
    {"--script", Kind::Path, &Options::script, 0, 0, "FILE",
     "play a scenario script; exit status 1 if an expectation\nfails (in a window, play goes on from where it ends)",
     "a file name"},
    {"--autoplay", Kind::Text, &Options::autoplay, 0, 0, "LEVELS",
     "the machine plays these levels (0-15, 3 or 0,4,8) with a\nplayer's inputs and reports each; exit status 1 if "
     "one fails",
     "levels such as 0-15, 3 or 0,4,8"},
    {"--cycle", Kind::Flag, &Options::cycle, 0, 0, "",
     "with --autoplay: one level after the other from a first\nstart, through the privacy gate, menus and result "
     "screens",
     ""},
    {"--as-player", Kind::Flag, &Options::as_player, 0, 0, "",
     "with --autoplay: play with only what the screen shows (the\npath guide, the marker, the prompts, the countdown), "
     "taking\n0.4 s to react and turning at most 180 degrees a second",
     ""},
    {"--report", Kind::Path, &Options::report, 0, 0, "FILE", "with --autoplay: one JSON line per level in FILE",
     "a file name"},
    {"--pace", Kind::Pace, &Options::pace, 0, 100, "MIN-MAX",
     "with --autoplay: a level also fails unless it ends with\nMIN to MAX percent of its countdown left (40-75)",
     "whole percents MIN-MAX from 0 to 100, such as 40-75"},
    {"--data-dir", Kind::Path, &Options::data_dir, 0, 0, "DIR", "keep saved progress, analytics, the log and the scene cache in DIR",
     "a folder name"},
    {"--assets", Kind::Path, &Options::asset_dir, 0, 0, "DIR",
     "read scenes and assets from DIR (default: the installed\ndata folder, else the source tree of this build)",
     "a folder name"},
    {"--check", Kind::MaybePath, &Options::check, 0, 0, "[DIR]",
     "read every scene, prefab, level, cut-scene and view of the\nasset folder DIR (default: the game's), print "
     "each\nmistake as FILE:LINE:COL, exit status 1 if there is one",
     "a folder name"},
    {"--watch", Kind::Flag, &Options::watch, 0, 0, "",
     "in the window: when a level, world or prefab file is saved,\nload it again and restart the level at its step", ""},
    {"--help", Kind::Flag, &Options::help, 0, 0, "", "show this help and exit", ""},
    {"--version", Kind::Flag, &Options::version, 0, 0, "", "show the version and exit", ""},
};

// Returns a pointer into the constant table, valid for the whole run, or null when no row has
// exactly this spelling.
const Option* find_option(const std::string& flag) {
    // The two branches differ in type, so the result is a temporary string; binding it to a const
    // reference keeps it alive until the function returns. -h has no row of its own and so does
    // not appear in the option list.
    const std::string& f = flag == "-h" ? "--help" : flag;
    for (const Option& o : kOptions)
        if (f == o.flag) return &o;
    return nullptr;
}

// The range is tested before the cast because converting a double that does not fit an int is
// undefined. With 0 to 100, 40 passes, while 40.5 fails as it differs from its truncated 40.
bool whole_in(double v, double lo, double hi) { return v >= lo && v <= hi && v == static_cast<int>(v); }

// Checks `v` against the option's kind and range and stores it.
bool take(const Option& o, const std::string& v, Options& out) {
    // Each case stores only after its checks have passed, so a refused value leaves `out` as it
    // was. False makes parse_options print the row's `needs` text.
    switch (o.kind) {
        // parse_options sets flags itself and does not send them here.
        case Kind::Flag: return false;
        case Kind::MaybePath:
            // An empty name typed by the user is refused, because parse_options stores an empty
            // string to mean that no folder was given.
            if (v.empty()) return false;
            out.*std::get<std::optional<std::string> Options::*>(o.target) = v;
            return true;
        case Kind::Path:
        case Kind::Text:
            // Only emptiness is checked here; whether the file exists or the text names something
            // is not looked at.
            if (v.empty()) return false;
            out.*std::get<std::string Options::*>(o.target) = v;
            return true;
        case Kind::Count: {
            int32_t n;
            // The row's lower end separates the two counts: 0 is accepted for --frames, whose `lo`
            // is 0, and refused for --bench-frames, whose `lo` is 1.
            if (!read_int(v, n) || n < o.lo || (o.hi != kNoLimit && n > o.hi)) return false;
            out.*std::get<std::optional<long> Options::*>(o.target) = n;
            return true;
        }
        case Kind::Number: {
            double d;
            // Written as "not inside" rather than "below or above" so that NaN is refused too: its
            // comparisons are all false.
            if (!read_number(v, d) || !(d >= o.lo && d <= o.hi)) return false;
            // get_if gives null unless the target is a float member, so it tells --dt from the
            // optional doubles. The range was checked on the double, before it is narrowed.
            if (auto* f = std::get_if<float Options::*>(&o.target)) out.**f = static_cast<float>(d);
            else out.*std::get<std::optional<double> Options::*>(o.target) = d;
            return true;
        }
        case Kind::Size: {
            size_t x = v.find('x');
            int32_t w, h;
            // The missing 'x' must be tested first, since npos + 1 wraps to 0 and the second
            // substr would take the whole text. "1280x720" splits at index 4 into 1280 and 720.
            if (x == std::string::npos || !read_int(v.substr(0, x), w) || !read_int(v.substr(x + 1), h)) return false;
            if (!whole_in(w, o.lo, o.hi) || !whole_in(h, o.lo, o.hi)) return false;
            // One value fills two members, which a single target cannot name; that is why the row
            // holds monostate. Both sides are checked before either is written.
            out.width = static_cast<int>(w), out.height = static_cast<int>(h);
            return true;
        }
        case Kind::Quality: {
            Quality q;
            // `q` has no value until parse_quality succeeds, so it is read only after this test.
            if (!parse_quality(v, q)) return false;
            out.*std::get<std::optional<Quality> Options::*>(o.target) = q;
            return true;
        }
        case Kind::Pace: {
            size_t dash = v.find('-');
            double lo = -1, hi = -1;
            // The split is at the first dash: "40-75" gives 40 and 75. "75-40" has both ends in
            // range but fails on lo > hi, while equal ends such as "50-50" pass.
            if (dash == std::string::npos || !read_number(v.substr(0, dash), lo) ||
                !read_number(v.substr(dash + 1), hi) || !whole_in(lo, o.lo, o.hi) || !whole_in(hi, o.lo, o.hi) ||
                lo > hi)
                return false;
            out.*std::get<std::optional<std::pair<int, int>> Options::*>(o.target) =
                std::make_pair(static_cast<int>(lo), static_cast<int>(hi));
            return true;
        }
    }
    // Every case above returns, so only a value outside the enumerators gets here, and it is
    // refused.
    return false;
}

// Options that only make sense together, or not at all together.
bool check_combinations(const Options& out, std::string& error) {
    // Sets the message and yields false in one expression, so each rule is a single return. The
    // first broken rule, in the order below, is the one reported.
    auto refuse = [&error](const char* why) {
        error = why;
        return false;
    };
    if ((out.cycle || out.as_player || !out.report.empty() || out.pace) && out.autoplay.empty())
        return refuse("--cycle, --as-player, --report and --pace go with --autoplay LEVELS");
    // The optionals are tested for being present, not for their value, so --frames 0 counts as
    // given here and in the rules below.
    if (!out.autoplay.empty() && (!out.script.empty() || out.frames || out.seconds || out.bench_frames))
        return refuse("--autoplay decides how long the run lasts; drop --script, --frames, --seconds and --bench-frames");
    if (out.frames && out.seconds) return refuse("--frames and --seconds cannot be used together");
    if (out.watch && (out.headless || !out.autoplay.empty() || out.draws_off_screen()))
        return refuse("--watch reloads the level a person plays in the window: drop --headless, --autoplay, "
                      "--screenshot and --bench-frames");
    if (out.windowed && out.fullscreen) return refuse("--windowed and --fullscreen cannot be used together");
    if (out.headless && (out.windowed || out.fullscreen || !out.screenshot.empty() || out.bench_frames ||
                         !out.frame_stats.empty()))
        return refuse(
            "--headless draws nothing: drop --windowed, --fullscreen, --screenshot, --bench-frames and --frame-stats");
    // A named view has its own rules and leaves the function inside this block, so it must stay
    // above the general --screenshot and --bench-frames rules.
    if (!out.bench_view.empty()) {
        // The two sides are equal when both options are given or both are missing, and either is
        // refused. Exactly one of them makes the sides differ and passes.
        if (!out.bench_frames == out.screenshot.empty())
            return refuse(
                "--bench-view needs either --bench-frames N (to time the view) or --screenshot FILE (to picture it)");
        if (!out.script.empty() || out.frames || out.seconds)
            return refuse("--bench-view runs on its own: drop --script, --frames and --seconds");
        // Going on would refuse a view's picture, because the --screenshot rule below asks for
        // --frames or --script, which a view forbids.
        return true;
    }
    // Reached only without a view, so a views file would have nothing to choose from it.
    if (!out.views_file.empty()) return refuse("--views names the views for --bench-view; give a view too");
    if (!out.screenshot.empty() && !out.frames && out.script.empty())
        return refuse("--screenshot needs --frames N (or --script FILE) to say which frame to write");
    if (out.bench_frames && (!out.screenshot.empty() || !out.script.empty() || out.frames || out.seconds))
        return refuse("--bench-frames runs on its own: drop --screenshot, --script, --frames and --seconds");
    if (!out.script.empty() && (out.frames || out.seconds))
        return refuse("--script decides how long the run lasts; drop --frames / --seconds");
    return true;
}

}  // namespace

// Matches the whole word in lower case, so "High" is refused. On failure `out` keeps its value.
bool parse_quality(const std::string& text, Quality& out) {
    static const struct {
        const char* name;
        Quality q;
    } kNames[] = {{"auto", Quality::Auto}, {"high", Quality::High}, {"medium", Quality::Medium}, {"low", Quality::Low}};
    for (const auto& n : kNames)
        if (text == n.name) {
            out = n.q;
            return true;
        }
    return false;
}

// Builds the option list from the same rows the parser uses, so a new row appears in the help
// without further work here.
std::string usage() {
    std::string text =
        "Usage: familyday [options]\n"
        "\n"
        "Plays Family Day. With no display (or --headless) the game runs without a window.\n"
        "\n"
        "Options:\n";
    // The help texts start at column 23, counted from 0, on first and continued lines alike.
    const std::string indent(23, ' ');
    for (const Option& o : kOptions) {
        std::string head = std::string("  ") + o.flag + (*o.value ? std::string(" ") + o.value : "");
        // "  --size WxH" is 12 characters long and gets 11 spaces. A head of 23 or more gets one
        // space; subtracting there would wrap the unsigned size to a huge count.
        text += head + std::string(head.size() < indent.size() ? indent.size() - head.size() : 1, ' ');
        // A line break inside a help text is followed by the indent, which keeps continued lines
        // under the first.
        for (const char* c = o.help; *c; ++c) text += *c == '\n' ? "\n" + indent : std::string(1, *c);
        text += '\n';
    }
    return text +
           "\n"
           "Controls: W/A/S/D or the arrows walk (in the car: throttle, brake and steering),\n"
           "dragging the mouse looks around, Shift sprints, E acts, Escape goes back; the\n"
           "on-screen buttons and the walking stick work with the mouse. A gamepad: left\n"
           "stick walks or steers, right stick looks, south acts, east goes back, triggers\n"
           "are throttle and brake, start pauses; the d-pad and south work the menus.\n";
}

// Reads the arguments from left to right and writes into `out` as it goes. After a false return
// `out` may hold the options read before the mistake, so the caller should use only `error`.
bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error) {
    // Holds the options met so far. Values are stepped over below, so they are not entered here.
    std::set<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The later of two would silently win.
        if (a.rfind("--", 0) == 0 && !seen.insert(a).second) {
            error = a + " is given twice";
            return false;
        }
        // A stray word in an option's place also ends here as unknown: after "--mute loud", the
        // word "loud" is looked up as an option.
        const Option* o = find_option(a);
        if (!o) {
            error = "unknown option \"" + a + "\"";
            return false;
        }
        if (o->kind == Kind::Flag) {
            out.*std::get<bool Options::*>(o->target) = true;
            continue;
        }
        // With "--check --mute" or --check as the last argument there is no folder to take. With
        // "--check DIR" the test fails and DIR goes through take like other values.
        if (o->kind == Kind::MaybePath && (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
            // An optional holding an empty string still counts as given, which is what play tests
            // to start the check.
            out.*std::get<std::optional<std::string> Options::*>(o->target) = std::string();
            continue;
        }
        // A word starting with two dashes is read as the next option, so a file with such a name
        // has to be written as "./--name". A single leading dash is let through to take.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            error = a + " needs a value";
            return false;
        }
        // Moves the loop past the value, so that it is not read as an option in the next round.
        const std::string& v = args[++i];
        if (!take(*o, v, out)) {
            error = a + " needs " + o->needs + ", not \"" + quoted_input(v) + "\"";
            return false;
        }
    }
    // Combinations wait until all arguments are read, because the options may come in either
    // order: --pace may stand before the --autoplay it needs.
    return check_combinations(out, error);
}

}  // namespace fd
