// Keyboard to game keys: which physical key means what, held keys, move axes, taps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/input.h"

namespace fd::frontend {

// The game key a physical key (an SDL scancode) stands for, by the player's bindings
// (by default W/A/S/D move and work the car's pedals and steering, left Shift sprints,
// E is the action control, Escape the back key); the arrows always move and Right Shift
// always sprints. None for every other key.
std::optional<Key> key_for_scancode(int scancode);

// What the keyboard holds. Two physical keys may mean one game key (W and Up): the
// game key is held while either is. A key pressed and released between two frames
// still reaches the game, as a tap.
class KeyboardMap {
public:
    static constexpr int kScancodes = 512;

    // A key event; repeats of a held key change nothing. Returns the game key when the
    // event concerns one.
    std::optional<Key> on_key(int scancode, bool down);
    // Focus lost: the window hears no more key releases, so nothing stays held.
    void release_all();

    bool held(Key k) const;
    // Right minus left, up minus down: each -1, 0 or 1.
    float move_x() const;
    float move_y() const;

    // Hands the state to fd::Input for the next frame; `also_held` adds keys held by
    // other sources (the on-screen controls).
    void apply(const std::array<bool, static_cast<int>(Key::Count)>& also_held);

private:
    std::array<int8_t, kScancodes> held_as_ = filled(-1);  // the game key each held key went down as
    static std::array<int8_t, kScancodes> filled(int8_t v) {
        std::array<int8_t, kScancodes> a;
        a.fill(v);
        return a;
    }
    std::array<int, static_cast<int>(Key::Count)> count_{};       // physical keys holding each game key
    std::array<bool, static_cast<int>(Key::Count)> unseen_{};     // pressed since the last apply()
    std::array<bool, static_cast<int>(Key::Count)> tap_{};        // pressed and released since then
};

// Mouse motion in pixels to look input for the follow camera (whose current state's
// sensitivity then scales it). Screen y grows downwards, look y upwards.
struct LookDelta {
    float dx = 0, dy = 0;
};
LookDelta look_from_mouse(float pixels_x, float pixels_y);

}  // namespace fd::frontend
