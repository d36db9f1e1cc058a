// Command-line parsing: long options, each value checked where it enters.
#include "app/options.h"

#include <set>

#include "engine/core/args.h"

namespace fd {
namespace {

// "1280x720": each side from 64 to 16384 pixels.
bool to_size(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    int32_t lw, lh;
    if (!read_int(s.substr(0, x), lw) || !read_int(s.substr(x + 1), lh)) return false;
    if (lw < 64 || lh < 64 || lw > 16384 || lh > 16384) return false;
    w = static_cast<int>(lw), h = static_cast<int>(lh);
    return true;
}

}  // namespace

std::string usage() {
    return "Usage: familyday [options]\n"
           "\n"
           "Plays Family Day. With no display (or --headless) the game runs without a window.\n"
           "\n"
           "Options:\n"
           "  --headless           run the frame loop with no window\n"
           "  --windowed           play in a window (the default)\n"
           "  --fullscreen         play on the whole screen\n"
           "  --size WxH           window size in pixels (default 1280x720)\n"
           "  --mute               play without sound\n"
           "  --screenshot FILE    write the frame shown after --frames N (or at the end of\n"
           "                       --script) to FILE as PNG, and exit\n"
           "  --bench-frames N     time N frames of the gameplay scene in play and print the\n"
           "                       shortest, median and longest frame\n"
           "  --bench-view NAME    with --bench-frames, time the named camera view instead\n"
           "                       (also prints draw calls, triangles and what the view\n"
           "                       shows); with --screenshot, write that view's picture\n"
           "  --views FILE         the named views (default: views.yaml in the assets)\n"
           "  --frames N           stop after N frames\n"
           "  --seconds S          stop after S seconds of frames\n"
           "  --dt SECONDS         fixed frame step of a headless run (default 0.0166667)\n"
           "  --script FILE        play a scenario script; exit status 1 if an expectation\n"
           "                       fails (in a window, play goes on from where it ends)\n"
           "  --autoplay LEVELS    the machine plays these levels (0-15, 3 or 0,4,8) with a\n"
           "                       player's inputs and reports each; exit status 1 if one fails\n"
           "  --cycle              with --autoplay: one level after the other from a first\n"
           "                       start, through the privacy gate, menus and result screens\n"
           "  --report FILE        with --autoplay: one JSON line per level in FILE\n"
           "  --pace MIN-MAX       with --autoplay: a level also fails unless it ends with\n"
           "                       MIN to MAX percent of its countdown left (40-75)\n"
           "  --data-dir DIR       keep saved progress, analytics and the log in DIR\n"
           "  --assets DIR         read scenes and assets from DIR (default: the installed\n"
           "                       data folder, else the source tree of this build)\n"
           "  --check [DIR]        read every scene, prefab, level, cut-scene and view of the\n"
           "                       asset folder DIR (default: the game's), print each\n"
           "                       mistake as FILE:LINE:COL, exit status 1 if there is one\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "\n"
           "Controls: W/A/S/D or the arrows walk (in the car: throttle, brake and steering),\n"
           "dragging the mouse looks around, Shift sprints, E acts, Escape goes back; the\n"
           "on-screen buttons and the walking stick work with the mouse. A gamepad: left\n"
           "stick walks or steers, right stick looks, south acts, east goes back, triggers\n"
           "are throttle and brake, start pauses; the d-pad and south work the menus.\n";
}

bool parse_options(const std::vector<std::string>& args, Options& out, std::string& error) {
    std::set<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The later of two would silently win.
        if (a.rfind("--", 0) == 0 && !seen.insert(a).second) {
            error = a + " is given twice";
            return false;
        }
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--version") out.version = true;
        else if (a == "--check") {
            out.check = true;
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) out.check_dir = args[++i];
        }
        else if (a == "--headless") out.headless = true;
        else if (a == "--windowed") out.windowed = true;
        else if (a == "--fullscreen") out.fullscreen = true;
        else if (a == "--mute") out.mute = true;
        else if (a == "--size") {
            if (!value(v)) return false;
            if (!to_size(v, out.width, out.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels, each from 64 to 16384, such as 1280x720, not \"" + v + "\"";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--bench-frames") {
            int32_t n;
            if (!value(v)) return false;
            if (!read_int(v, n) || n < 1) {
                error = "--bench-frames needs a whole number of frames, 1 or more, not \"" + v + "\"";
                return false;
            }
            out.bench_frames = n;
        }
        else if (a == "--bench-view") {
            if (!value(out.bench_view)) return false;
        } else if (a == "--views") {
            if (!value(out.views_file)) return false;
        } else if (a == "--frames") {
            int32_t n;
            if (!value(v)) return false;
            if (!read_int(v, n) || n < 0) {
                error = "--frames needs a whole number of frames, 0 or more, not \"" + v + "\"";
                return false;
            }
            out.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return false;
            if (!read_number(v, s) || s < 0 || s > kMaxRunSeconds) {
                error = "--seconds needs a number of seconds from 0 to 1000000, not \"" + v + "\"";
                return false;
            }
            out.seconds = s;
        } else if (a == "--dt") {
            double d;
            if (!value(v)) return false;
            if (!read_number(v, d) || d < kMinFrameStep || d > 1) {
                error = "--dt needs a frame step in seconds, from 0.0001 to 1, not \"" + v + "\"";
                return false;
            }
            out.dt = static_cast<float>(d);
        } else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--autoplay") {
            if (!value(out.autoplay)) return false;
        } else if (a == "--cycle") {
            out.cycle = true;
        } else if (a == "--report") {
            if (!value(out.report)) return false;
        } else if (a == "--pace") {
            if (!value(v)) return false;
            size_t dash = v.find('-');
            double lo = -1, hi = -1;
            bool ok = dash != std::string::npos && read_number(v.substr(0, dash), lo) &&
                      read_number(v.substr(dash + 1), hi) && lo >= 0 && hi <= 100 && lo <= hi &&
                      lo == static_cast<int>(lo) && hi == static_cast<int>(hi);
            if (!ok) {
                error = "--pace needs whole percents MIN-MAX from 0 to 100, such as 40-75, not \"" + v + "\"";
                return false;
            }
            out.pace = std::make_pair(static_cast<int>(lo), static_cast<int>(hi));
        } else if (a == "--data-dir") {
            if (!value(out.data_dir)) return false;
        } else if (a == "--assets") {
            if (!value(out.asset_dir)) return false;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if ((out.cycle || !out.report.empty() || out.pace) && out.autoplay.empty()) {
        error = "--cycle, --report and --pace go with --autoplay LEVELS";
        return false;
    }
    if (!out.autoplay.empty() && (!out.script.empty() || out.frames || out.seconds || out.bench_frames)) {
        error = "--autoplay decides how long the run lasts; drop --script, --frames, --seconds and --bench-frames";
        return false;
    }
    if (out.frames && out.seconds) {
        error = "--frames and --seconds cannot be used together";
        return false;
    }
    if (out.windowed && out.fullscreen) {
        error = "--windowed and --fullscreen cannot be used together";
        return false;
    }
    if (out.headless && (out.windowed || out.fullscreen || !out.screenshot.empty() || out.bench_frames)) {
        error = "--headless draws nothing: drop --windowed, --fullscreen, --screenshot and --bench-frames";
        return false;
    }
    if (!out.bench_view.empty()) {
        if (!out.bench_frames == out.screenshot.empty()) {
            error = "--bench-view needs either --bench-frames N (to time the view) or --screenshot FILE (to picture it)";
            return false;
        }
        if (!out.script.empty() || out.frames || out.seconds) {
            error = "--bench-view runs on its own: drop --script, --frames and --seconds";
            return false;
        }
        return true;
    }
    if (!out.views_file.empty()) {
        error = "--views names the views for --bench-view; give a view too";
        return false;
    }
    if (!out.screenshot.empty() && !out.frames && out.script.empty()) {
        error = "--screenshot needs --frames N (or --script FILE) to say which frame to write";
        return false;
    }
    if (out.bench_frames && (!out.screenshot.empty() || !out.script.empty() || out.frames || out.seconds)) {
        error = "--bench-frames runs on its own: drop --screenshot, --script, --frames and --seconds";
        return false;
    }
    if (!out.script.empty() && (out.frames || out.seconds)) {
        error = "--script decides how long the run lasts; drop --frames / --seconds";
        return false;
    }
    return true;
}

}  // namespace fd
