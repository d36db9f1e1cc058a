// Scenario steps for level play: an object's world orientation and an audio source's state.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scenario/scenario.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace fd {
namespace {

using Words = std::vector<std::string>;



const char* audio_state(const AudioSource& s) {
    if (s.is_paused()) return "paused";
    return s.is_playing() ? "playing" : "silent";
}

const bool registered = [] {
    // Orientations compare as rotations, so [0, -90, 0] and [0, 270, 0] are the same.
    Scenario::add_step(
        "expect rotation",
        {[](const Words& w) {
             double d = 0;
             bool ok = w.size() == 4 || w.size() == 5;
             for (size_t i = 1; ok && i < w.size(); ++i) ok = read_number(w[i], d);
             if (ok && w.size() == 5) ok = d >= 0;
             return ok ? std::string() : std::string("expected \"expect rotation TARGET X Y Z [DEGREES]\"");
         },
         [](Scenario& s, const Words& w) {
             std::string err;
             GameObject* o = s.target(w[0], err);
             if (!o) return err;
             double x = 0, y = 0, z = 0, tol = 0.5;
             read_number(w[1], x);
             read_number(w[2], y);
             read_number(w[3], z);
             if (w.size() == 5) read_number(w[4], tol);
             Quat want = Quat::euler({float(x), float(y), float(z)});
             float off = angle_between(o->transform().rotation(), want);
             if (off <= tol) return std::string();
             Vec3 e = o->transform().euler_angles();
             return "expected " + o->path() + " turned to [" + w[1] + ", " + w[2] + ", " + w[3] + "] within " +
                    number_text(tol) + " degrees, found [" + number_text(e.x) + ", " + number_text(e.y) + ", " + number_text(e.z) + "] (" +
                    number_text(off) + " degrees off)";
         }});
    Scenario::add_step(
        "expect audio",
        {[](const Words& w) {
             bool ok = w.size() == 2 && (w[1] == "playing" || w[1] == "paused" || w[1] == "silent");
             return ok ? std::string() : std::string("expected \"expect audio TARGET playing|paused|silent\"");
         },
         [](Scenario& s, const Words& w) {
             std::string err;
             GameObject* o = s.target(w[0], err);
             if (!o) return err;
             auto* source = o->get_component<AudioSource>();
             if (!source) return o->path() + " has no AudioSource";
             std::string state = audio_state(*source);
             if (state == w[1]) return std::string();
             return "expected the audio of " + o->path() + " " + w[1] + ", found it " + state;
         }});
    return true;
}();

}  // namespace
}  // namespace fd
