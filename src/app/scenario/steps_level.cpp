// Scenario steps for level play: an object's world orientation, an audio source's state and
// a task marker as the navigation HUD shows it.
#include <cmath>
#include <string>
#include <vector>

#include "app/scenario/steps.h"
#include "engine/audio/audio.h"
#include "engine/ui/navhud.h"

namespace fd {
namespace {

using namespace steps;

// The fifth word, when given, is a tolerance in degrees and must be 0 or more.
std::string check_rotation(const Words& w) {
    return target_and_xyz(w) ? "" : "expected \"expect rotation TARGET X Y Z [DEGREES]\"";
}
// Orientations compare as rotations, so [0, -90, 0] and [0, 270, 0] are the same.
std::string run_rotation(Scenario& s, const Words& w) {
    std::string err;
    Vec3 turn;
    // Half a degree unless the step gives its own; target_xyz writes to it only when there is a
    // fifth word.
    double tol = 0.5;
    GameObject* o = target_xyz(s, w, turn, tol, err);
    if (!o) return err;
    const Quat want = Quat::euler(turn);
    // One angle for the whole turn between the two rotations, not a comparison axis by axis.
    const float off = angle_between(o->transform().rotation(), want);
    if (off <= tol) return "";
    // Used only for the message. The same rotation can be written with other angles, so these may
    // look far from the ones asked for; the degrees in brackets are what decided.
    const Vec3 e = o->transform().euler_angles();
    return "expected " + o->path() + " turned to [" + w[1] + ", " + w[2] + ", " + w[3] + "] within " +
           number_text(tol) + " degrees, found [" + number_text(e.x) + ", " + number_text(e.y) + ", " +
           number_text(e.z) + "] (" + number_text(off) + " degrees off)";
}

// Paused is tested first, so it wins whatever is_playing() says.
const char* audio_state(const AudioSource& s) {
    if (s.is_paused()) return "paused";
    return s.is_playing() ? "playing" : "silent";
}

std::string check_audio(const Words& w) {
    if (w.size() == 2 && (w[1] == "playing" || w[1] == "paused" || w[1] == "silent")) return "";
    return "expected \"expect audio TARGET playing|paused|silent\"";
}
std::string run_audio(Scenario& s, const Words& w) {
    std::string err;
    // Fails both when the target names nothing and when its object has no such component; err says
    // which.
    auto* source = component_at<AudioSource>(s, w[0], "AudioSource", err);
    if (!source) return err;
    const std::string state = audio_state(*source);
    if (state == w[1]) return "";
    return "expected the audio of " + source->game_object().path() + " " + w[1] + ", found it " + state;
}

// "hidden" takes nothing after it, "shown" up to two numbers. The size tests come before each word
// is read, so a short line never reaches past its end.
std::string check_marker(const Words& w) {
    double d;
    const bool ok = (w.size() == 2 && w[1] == "hidden") ||
                    (w.size() >= 2 && w.size() <= 4 && w[1] == "shown" &&
                     (w.size() < 3 || read_number(w[2], d)) && (w.size() < 4 || read_number(w[3], d)));
    return ok ? "" : "expected \"expect marker TARGET shown [METRES [TOLERANCE]]|hidden\"";
}
// What the player reads: whether the HUD shows the marker, and the distance written on it.
std::string run_marker(Scenario& s, const Words& w) {
    std::string err;
    auto* marker = component_at<NavMarker>(s, w[0], "NavMarker", err);
    if (!marker) return err;
    std::vector<NavPointer> pointers;
    NavHud::pointers(0, pointers);
    // Stays null when the HUD's list has no entry for this marker, which is what counts as hidden.
    const NavPointer* shown = nullptr;
    for (const NavPointer& p : pointers)
        if (p.marker == marker) shown = &p;
    const std::string path = marker->game_object().path();
    // Must come before the null test below, since for "hidden" a missing entry is the success.
    if (w[1] == "hidden") return shown ? "expected the marker on " + path + " hidden, found it shown" : "";
    if (!shown) return "expected the marker on " + path + " shown, found it hidden";
    if (w.size() < 3) return "";
    // The default tolerance is one metre, limits included: "shown 40" accepts 39 to 41, while 41.5
    // is 1.5 off and fails.
    double metres = 0, tol = 1;
    read_number(w[2], metres);
    if (w.size() == 4) read_number(w[3], tol);
    if (std::fabs(shown->distance - metres) <= tol) return "";
    return "expected the marker on " + path + " at " + w[2] + " m within " + number_text(tol) + ", found " +
           number_text(shown->distance) + " m";
}

const Entry kSteps[] = {
    {"expect rotation", {check_rotation, run_rotation}},
    {"expect audio", {check_audio, run_audio}},
    {"expect marker", {check_marker, run_marker}},
};
// Runs add_steps before main, so these names are known by the time a script is parsed.
const bool registered = add_steps(kSteps);

}  // namespace
}  // namespace fd
