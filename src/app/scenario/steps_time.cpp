// Scenario steps for scenes and time: loading a scene, frames, seconds, the time scale.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/scenario/steps.h"
#include "engine/core/assets.h"
#include "engine/core/scenes.h"

namespace fd {
namespace {

using namespace steps;

// One count or length from 0 to `max`: "frames N", "seconds S", "timescale X". The
// limits keep the frames a step asks for countable.
bool read_amount(const Words& w, bool whole, double max, double& out) {
    if (w.size() != 1) return false;
    if (whole) {
        int32_t i = 0;
        if (!read_int(w[0], i)) return false;
        out = i;
    } else if (!read_number(w[0], out)) {
        return false;
    }
    return out >= 0 && out <= max;
}
std::string expected(const char* form, double max) {
    return std::string("expected \"") + form + "\", from 0 to " + std::to_string(static_cast<long long>(max));
}
double amount(const Words& w) {
    double d = 0;
    read_number(w[0], d);
    return d;
}

std::string check_load(const Words& w) { return need(w, 1, "load SCENE"); }
// Between frames the load happens at once, as at start-up.
std::string run_load(Scenario& s, const Words& w) {
    Scenes& scenes = world().scenes();
    const auto& table = scenes.build_table();
    std::string file;
    int index = -1;
    int32_t n;
    if (read_int(w[0], n)) index = n;
    else if (w[0].ends_with(".yaml")) file = (std::filesystem::path(s.dir()) / w[0]).string();
    else index = scenes.build_index_of(w[0]);
    if (file.empty()) {
        if (index < 0 || index >= static_cast<int>(table.size())) return "no scene " + dq(w[0]) + " in the build table";
        file = (std::filesystem::path(Assets::root()) / table[index].file).string();
    }
    std::vector<std::string> errors;
    if (scenes.load_now(file, index, errors)) return "";
    std::string msg = "scene " + dq(w[0]) + " not loaded:";
    for (auto& e : errors) msg += "\n  " + e;
    return msg;
}

std::string check_frames(const Words& w) {
    double d;
    return read_amount(w, true, INT32_MAX, d) ? "" : expected("frames N", INT32_MAX);
}
std::string run_frames(Scenario& s, const Words& w) {
    s.run_frames(static_cast<long>(amount(w)));
    return "";
}

std::string check_seconds(const Words& w) {
    double d;
    return read_amount(w, false, kMaxRunSeconds, d) ? "" : expected("seconds S", kMaxRunSeconds);
}
// Whatever the time scale: S seconds of frames.
std::string run_seconds(Scenario& s, const Words& w) {
    s.run_frames(frames_for_seconds(amount(w), s.game().dt()));
    return "";
}

std::string check_timescale(const Words& w) {
    double d;
    return read_amount(w, false, kMaxTimeScale, d) ? "" : expected("timescale X", kMaxTimeScale);
}
std::string run_timescale(Scenario&, const Words& w) {
    world().set_time_scale(static_cast<float>(amount(w)));
    return "";
}

const Entry kSteps[] = {
    {"load", {check_load, run_load}},
    {"frames", {check_frames, run_frames}},
    {"seconds", {check_seconds, run_seconds}},
    {"timescale", {check_timescale, run_timescale}},
};
const bool registered = add_steps(kSteps);

}  // namespace
}  // namespace fd
