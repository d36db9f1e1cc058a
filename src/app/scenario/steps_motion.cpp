// Scenario steps for moving the player: teleport, held and tapped keys, the move axes,
// and a position expectation.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/scenario/scenario.h"
#include "engine/actors/character.h"
#include "engine/core/input.h"
#include "engine/actors/vehicle.h"

namespace fd {
namespace {

using Words = std::vector<std::string>;


const struct {
    const char* word;
    Key key;
} kKeys[] = {{"action", Key::Action}, {"sprint", Key::Sprint}, {"up", Key::Up},
             {"down", Key::Down},     {"left", Key::Left},     {"right", Key::Right},
             {"pause", Key::Pause}};
constexpr const char* kKeyWords = "action|sprint|up|down|left|right|pause";

bool key_of(const std::string& w, Key& out) {
    for (const auto& k : kKeys)
        if (w == k.word) {
            out = k.key;
            return true;
        }
    return false;
}


const bool registered = [] {
    Scenario::add_step(
        "teleport",
        {[](const Words& w) { return w.size() == 1 ? std::string() : std::string("expected \"teleport TARGET\""); },
         [](Scenario& s, const Words& w) {
             std::string err;
             GameObject* to = s.target(w[0], err);
             if (!to) return err;
             // On foot the controlled character goes; while driving (no character live) the car.
             ThirdPersonInput* walker = ThirdPersonInput::controlled();
             VehicleController* car = walker ? nullptr : VehicleController::active();
             GameObject* mover = walker ? &walker->game_object() : car ? &car->game_object() : nullptr;
             if (!mover)
                 return std::string(
                     "nothing to teleport: teleport moves the controlled character (the most recently enabled "
                     "active ThirdPersonInput) or, when no character is under control, the active car "
                     "(VehicleController); neither is there");
             mover->transform().set_position(to->transform().position());
             mover->transform().set_rotation(to->transform().rotation());
             if (walker && walker->camera) walker->camera->snap();
             return std::string();
         }});
    Scenario::add_step("input move",
                       {[](const Words& w) {
                            double x, y;
                            if (w.size() != 2 || !word_to_number(w[0], x) || !word_to_number(w[1], y) || std::fabs(x) > 1 ||
                                std::fabs(y) > 1)
                                return std::string("expected \"input move X Y\" with X and Y from -1 to 1");
                            return std::string();
                        },
                        [](Scenario&, const Words& w) {
                            double x, y;
                            word_to_number(w[0], x);
                            word_to_number(w[1], y);
                            Input::set_axis(static_cast<float>(x), static_cast<float>(y));
                            return std::string();
                        }});
    Scenario::add_step("input key",
                       {[](const Words& w) {
                            Key k = Key::Action;
                            if (w.size() != 2 || !key_of(w[0], k) || (w[1] != "down" && w[1] != "up"))
                                return std::string("expected \"input key ") + kKeyWords + " down|up\"";
                            return std::string();
                        },
                        [](Scenario&, const Words& w) {
                            Key k = Key::Action;
                            key_of(w[0], k);
                            Input::set_key(k, w[1] == "down");
                            return std::string();
                        }});
    Scenario::add_step("input tap",
                       {[](const Words& w) {
                            Key k = Key::Action;
                            if (w.size() != 1 || !key_of(w[0], k))
                                return std::string("expected \"input tap ") + kKeyWords + "\"";
                            return std::string();
                        },
                        [](Scenario&, const Words& w) {
                            Key k = Key::Action;
                            key_of(w[0], k);
                            Input::tap(k);
                            return std::string();
                        }});
    Scenario::add_step("input clear",
                       {[](const Words& w) {
                            return w.empty() ? std::string() : std::string("expected \"input clear\"");
                        },
                        [](Scenario&, const Words&) {
                            for (const auto& k : kKeys) Input::set_key(k.key, false);
                            Input::set_axis(0, 0);
                            return std::string();
                        }});
    Scenario::add_step(
        "expect position",
        {[](const Words& w) {
             double d;
             bool ok = w.size() == 4 || w.size() == 5;
             for (size_t i = 1; ok && i < w.size(); ++i) ok = word_to_number(w[i], d);
             if (ok && w.size() == 5) ok = d >= 0;
             return ok ? std::string() : std::string("expected \"expect position TARGET X Y Z [TOLERANCE]\"");
         },
         [](Scenario& s, const Words& w) {
             std::string err;
             GameObject* o = s.target(w[0], err);
             if (!o) return err;
             double x, y, z, tol = 0.01;
             word_to_number(w[1], x);
             word_to_number(w[2], y);
             word_to_number(w[3], z);
             if (w.size() == 5) word_to_number(w[4], tol);
             Vec3 p = o->transform().position();
             if (std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol && std::fabs(p.z - z) <= tol)
                 return std::string();
             return "expected " + o->path() + " at [" + w[1] + ", " + w[2] + ", " + w[3] + "] within " + number_text(tol) +
                    ", found [" + number_text(p.x) + ", " + number_text(p.y) + ", " + number_text(p.z) + "]";
         }});
    return true;
}();

}  // namespace
}  // namespace fd
