// Scenario steps for moving the player: teleport, held and tapped keys, the move axes,
// and a position expectation.
#include <cmath>
#include <string>

#include "app/scenario/steps.h"
#include "engine/actors/character.h"
#include "engine/actors/vehicle.h"
#include "engine/core/input.h"

namespace fd {
namespace {

using namespace steps;

// Drives the player from a scenario by writing key states, taps and the move axes into Input, or
// by placing the player's object directly, and checks where an object ended up. This table is
// shared by the key, tap and clear steps, so a key added here can be held, tapped and released by
// all three. The run functions repeat the parsing of their words and ignore its result, relying on
// the check functions having accepted them.
const Word<Key> kKeys[] = {{"action", Key::Action}, {"sprint", Key::Sprint}, {"up", Key::Up},
                           {"down", Key::Down},     {"left", Key::Left},     {"right", Key::Right},
                           {"pause", Key::Pause},   {"back", Key::Escape}};
// Shown in messages only and written out by hand, so it has to be kept in line with kKeys.
constexpr const char* kKeyWords = "action|sprint|up|down|left|right|pause|back";

std::string check_teleport(const Words& w) { return need(w, 1, "teleport TARGET"); }
std::string run_teleport(Scenario& s, const Words& w) {
    std::string err;
    GameObject* to = s.target(w[0], err);
    if (!to) return err;
    // On foot the controlled character goes; while driving (no character live) the car.
    ThirdPersonInput* walker = ThirdPersonInput::controlled();
    // A controlled character takes precedence; the car is not even looked up while there is one.
    VehicleController* car = walker ? nullptr : VehicleController::active();
    GameObject* mover = walker ? &walker->game_object() : car ? &car->game_object() : nullptr;
    if (!mover)
        return "nothing to teleport: teleport moves the controlled character (the most recently enabled "
               "active ThirdPersonInput) or, when no character is under control, the active car "
               "(VehicleController); neither is there";
    // Position and rotation are both copied in world terms, so the mover also faces the way the
    // target does.
    mover->transform().set_position(to->transform().position());
    mover->transform().set_rotation(to->transform().rotation());
    // Snapped after the move, so that the camera works from the new pose and not the old one.
    if (walker && walker->camera) walker->camera->snap();
    return "";
}

std::string check_move(const Words& w) {
    double x, y;
    // Each axis is limited on its own, so "1 1" is accepted although its length is about 1.41.
    if (w.size() == 2 && read_number(w[0], x) && read_number(w[1], y) && std::fabs(x) <= 1 && std::fabs(y) <= 1)
        return "";
    return "expected \"input move X Y\" with X and Y from -1 to 1";
}
std::string run_move(Scenario&, const Words& w) {
    double x = 0, y = 0;
    read_number(w[0], x);
    read_number(w[1], y);
    Input::set_axis(static_cast<float>(x), static_cast<float>(y));
    return "";
}

std::string check_key(const Words& w) {
    Key k;
    // "up" and "down" are key names as well as states: "input key down up" releases the down key.
    if (w.size() == 2 && lookup(kKeys, w[0], k) && (w[1] == "down" || w[1] == "up")) return "";
    return std::string("expected \"input key ") + kKeyWords + " down|up\"";
}
std::string run_key(Scenario&, const Words& w) {
    // Only a starting value; the lookup replaces it for any name the check accepted.
    Key k = Key::Action;
    lookup(kKeys, w[0], k);
    Input::set_key(k, w[1] == "down");
    return "";
}

std::string check_tap(const Words& w) {
    Key k;
    // "screen" is not a key and has no row in kKeys, so it is tested separately here and in
    // run_tap.
    if (w.size() == 1 && (w[0] == "screen" || lookup(kKeys, w[0], k))) return "";
    return std::string("expected \"input tap ") + kKeyWords + "|screen\"";
}
std::string run_tap(Scenario&, const Words& w) {
    if (w[0] == "screen") {
        Input::tap_screen();
        return "";
    }
    Key k = Key::Action;
    lookup(kKeys, w[0], k);
    Input::tap(k);
    return "";
}

std::string check_clear(const Words& w) { return need(w, 0, "input clear"); }
std::string run_clear(Scenario&, const Words&) {
    // Walks the table instead of naming keys, so whatever `input key` can hold down is let go. The
    // axes are not keys and need their own reset.
    for (const auto& k : kKeys) Input::set_key(k.value, false);
    Input::set_axis(0, 0);
    return "";
}

std::string check_position(const Words& w) {
    return target_and_xyz(w) ? "" : "expected \"expect position TARGET X Y Z [TOLERANCE]\"";
}
std::string run_position(Scenario& s, const Words& w) {
    std::string err;
    Vec3 want;
    // The default tolerance, applied when the step gives none.
    double tol = 0.01;
    GameObject* o = target_xyz(s, w, want, tol, err);
    if (!o) return err;
    const Vec3 p = o->transform().position();
    // Each axis is compared alone, so the tolerance is a box and not a distance: 0.009 off on all
    // three axes passes with 0.01, though the point is about 0.0156 away.
    if (std::fabs(p.x - want.x) <= tol && std::fabs(p.y - want.y) <= tol && std::fabs(p.z - want.z) <= tol) return "";
    return "expected " + o->path() + " at [" + w[1] + ", " + w[2] + ", " + w[3] + "] within " + number_text(tol) +
           ", found [" + number_text(p.x) + ", " + number_text(p.y) + ", " + number_text(p.z) + "]";
}

const Entry kSteps[] = {
    {"teleport", {check_teleport, run_teleport}},
    {"input move", {check_move, run_move}},
    {"input key", {check_key, run_key}},
    {"input tap", {check_tap, run_tap}},
    {"input clear", {check_clear, run_clear}},
    {"expect position", {check_position, run_position}},
};
// Initialising this constant is what adds the steps; nothing else in the file reads it.
const bool registered = add_steps(kSteps);

}  // namespace
}  // namespace fd
