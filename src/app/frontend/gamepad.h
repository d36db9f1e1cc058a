// Game controllers through SDL's game-controller interface: sticks, triggers and buttons
// to the game's inputs, hot-plug, and d-pad focus over the UI's buttons.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/frontend/ui_layout.h"
#include "engine/core/input.h"

namespace fd::frontend {

// One moment of a controller: sticks -1..1 with y down (as SDL reports), triggers 0..1.
struct PadState {
    float left_x = 0, left_y = 0, right_x = 0, right_y = 0;
    float trigger_left = 0, trigger_right = 0;
    bool south = false, east = false, start = false, left_stick = false;
    bool up = false, down = false, left = false, right = false;  // the d-pad
};

// What a controller asks of the game this frame: the left stick walks or steers, the
// right stick looks, south acts, east goes back, the right trigger is the throttle and
// the left one the brake, start pauses, a press of the left stick sprints.
struct PadInput {
    float move_x = 0, move_y = 0;  // up positive, as the keyboard's axes
    float look_dx = 0, look_dy = 0;  // degrees before the camera's sensitivity, as the mouse's
    std::array<bool, static_cast<int>(Key::Count)> held{};
};
constexpr float kStickDeadZone = 0.2f;
constexpr float kTriggerPressed = 0.3f;
constexpr float kPadLookPerSecond = 60.0f;  // a full right stick, before sensitivity
PadInput map_pad(const PadState& s, float dt);

// The interactable button nearest to the focused one in a direction (d-pad focus over
// the UI), or the topmost-left one when nothing is focused; -1 when there is none.
enum class FocusStep { Up, Down, Left, Right };
int next_focus(const std::vector<UiItem>& items, int focused, FocusStep step);

class Gamepads {
public:
    // Starts SDL's game-controller subsystem and opens every controller present.
    bool open();
    void close();
    // Hot-plug: a controller added is opened, one removed is closed. True for these and for
    // every button and stick event, which mean the player is on the controller.
    bool on_event(const SDL_Event& e);
    size_t count() const { return pads_.size(); }
    // The first open controller's state (all zero without one). A button pressed since the
    // last read counts as held, so a tap shorter than a frame is not lost.
    PadState read();

private:
    void add(int device_index);
    std::vector<SDL_GameController*> pads_;
    uint32_t pressed_since_read_ = 0;  // a bit per SDL_GameControllerButton
    bool started_ = false;
};

}  // namespace fd::frontend
