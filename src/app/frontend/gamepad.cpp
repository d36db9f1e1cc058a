// Controller state to game input, d-pad focus, and the controllers SDL reports.
#include "app/frontend/gamepad.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace fd::frontend {

namespace {

constexpr int idx(Key k) { return static_cast<int>(k); }

// Radial dead zone, rescaled so that just past it the stick starts from zero.
void dead_zone(float& x, float& y) {
    const float len = std::sqrt(x * x + y * y);
    if (len < kStickDeadZone) {
        x = y = 0;
        return;
    }
    // Dividing by the length makes this a factor for both axes, which keeps the direction. A
    // length of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, a factor of about 0.83. The cap holds a
    // corner push, longer than 1, to length 1.
    const float scale = std::fmin(1.0f, (len - kStickDeadZone) / (1.0f - kStickDeadZone)) / len;
    x *= scale;
    y *= scale;
}

float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    // SDL's range is -32768 to 32767, so the lowest value would fall just below -1 without the
    // clamp.
    return std::fmax(-1.0f, float(SDL_GameControllerGetAxis(c, a)) / 32767.0f);
}

}  // namespace

// Turns the stick positions into axes, look degrees and held keys. The look is scaled by `dt` so
// the turn rate does not follow the frame rate: a full right stick over 0.02 s gives 60 * 0.02 =
// 1.2 degrees. The d-pad fields are not used here.
PadInput map_pad(const PadState& s, float dt) {
    PadInput in;
    float lx = s.left_x, ly = s.left_y, rx = s.right_x, ry = s.right_y;
    dead_zone(lx, ly);
    dead_zone(rx, ry);
    in.move_x = lx;
    in.move_y = -ly;
    in.look_dx = rx * kPadLookPerSecond * dt;
    in.look_dy = -ry * kPadLookPerSecond * dt;
    in.held[idx(Key::Action)] = s.south;
    in.held[idx(Key::Escape)] = s.east;
    in.held[idx(Key::Pause)] = s.start;
    in.held[idx(Key::Sprint)] = s.left_stick;
    // The pedals: throttle and brake hold the keys the car reads.
    in.held[idx(Key::Up)] = s.trigger_right > kTriggerPressed || in.move_y > 0.5f;
    // The 0.5 is measured after the dead zone's rescaling, so a stick pushed straight down counts
    // as the key beyond a raw 0.6.
    in.held[idx(Key::Down)] = s.trigger_left > kTriggerPressed || in.move_y < -0.5f;
    in.held[idx(Key::Left)] = in.move_x < -0.5f;
    in.held[idx(Key::Right)] = in.move_x > 0.5f;
    // The dead zone leaves an exact zero at rest, so this test means the stick is not giving a
    // direction, and a deflected stick keeps its own value. With both triggers pulled the first
    // line sets 1 and the second then leaves it, though both the Up and Down keys are held.
    if (s.trigger_right > kTriggerPressed && in.move_y == 0) in.move_y = 1;
    if (s.trigger_left > kTriggerPressed && in.move_y == 0) in.move_y = -1;
    return in;
}

// A button qualifies when it is interactable, not faded out, and is what pointer_target finds at
// its own centre. The focus stays where it is when no such button lies in the asked direction.
int next_focus(const std::vector<UiItem>& items, int focused, FocusStep step) {
    auto usable = [&](int i) {
        const UiItem& it = items[size_t(i)];
        return it.button && it.button->interactable && it.alpha > 0.01f && pointer_target(items, it.rect.cx(), it.rect.cy()) == i;
    };
    const int n = int(items.size());
    // Focus that is missing or on a button no longer usable starts afresh, whatever the step. The
    // height decides and x counts a hundredth: a button at x 400, y 100 scores 104 and loses to
    // one at x 0, y 103.
    if (focused < 0 || focused >= n || !usable(focused)) {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (usable(i) && (best < 0 || items[size_t(i)].rect.y + items[size_t(i)].rect.x * 0.01f <
                                              items[size_t(best)].rect.y + items[size_t(best)].rect.x * 0.01f))
                best = i;
        return best;
    }
    const Rect& from = items[size_t(focused)].rect;
    int best = -1;
    float best_cost = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        if (i == focused || !usable(i)) continue;
        const float dx = items[size_t(i)].rect.cx() - from.cx(), dy = items[size_t(i)].rect.cy() - from.cy();
        float along = 0, across = 0;
        switch (step) {
            case FocusStep::Up: along = -dy, across = dx; break;
            case FocusStep::Down: along = dy, across = dx; break;
            case FocusStep::Left: along = -dx, across = dy; break;
            case FocusStep::Right: along = dx, across = dy; break;
        }
        // Leaves out buttons behind the focused one or level with it, such as those of the same
        // row when stepping up or down.
        if (along <= 1) continue;
        // Straight ahead wins over a nearer button far to the side.
        const float cost = along + 2.0f * std::fabs(across);
        // A button 100 ahead and 60 aside costs 220 and loses to one 200 straight ahead. On equal
        // cost the earlier item stays.
        if (cost < best_cost) best_cost = cost, best = i;
    }
    return best < 0 ? focused : best;
}

bool Gamepads::open() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::engine(LogLevel::Info, std::string("gamepad: no game-controller support: ") + SDL_GetError());
        return false;
    }
    // Remembered so that close() quits the subsystem just when this call started it.
    started_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) add(i);
    return true;
}

void Gamepads::close() {
    // The controllers are closed while their subsystem still runs; quitting it first would leave
    // these handles dangling.
    for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

void Gamepads::add(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    // SDL reports the controllers present at start-up once more as added.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // The instance id is compared because it stays with a controller while it is connected,
    // whereas device indices shift as others come and go.
    for (SDL_GameController* p : pads_)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id) return;
    SDL_GameController* c = SDL_GameControllerOpen(device_index);
    if (!c) {
        Log::engine(LogLevel::Error, std::string("gamepad: cannot open controller ") + std::to_string(device_index) +
                                         ": " + SDL_GetError());
        return;
    }
    pads_.push_back(c);
    const char* name = SDL_GameControllerName(c);
    Log::engine(LogLevel::Info, std::string("gamepad: connected ") + (name ? name : "a controller"));
}

bool Gamepads::on_event(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        // The mask has 32 bits, and a shift by 32 or more would be undefined.
        if (e.cbutton.button < 32) pressed_since_read_ |= 1u << e.cbutton.button;
        return true;
    }
    if (e.type == SDL_CONTROLLERBUTTONUP) return true;
    // A resting stick's drift is not the player taking the controller.
    if (e.type == SDL_CONTROLLERAXISMOTION) return std::abs(e.caxis.value) > int(kStickDeadZone * 32767);
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // For an added device `which` is a device index, but for a removed one below it is an
        // instance id, so the two are looked up differently.
        add(e.cdevice.which);
        return true;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (size_t i = 0; i < pads_.size(); ++i)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == e.cdevice.which) {
                SDL_GameControllerClose(pads_[i]);
                pads_.erase(pads_.begin() + long(i));
                Log::engine(LogLevel::Info, "gamepad: disconnected");
                break;
            }
        return true;
    }
    return false;
}

PadState Gamepads::read() {
    PadState s;
    const uint32_t pressed = pressed_since_read_;
    // Cleared even when no controller is open, so that an old press does not surface at a later
    // connection.
    pressed_since_read_ = 0;
    if (pads_.empty()) return s;
    SDL_GameController* c = pads_.front();
    auto button = [&](SDL_GameControllerButton b) {
        // A button pressed and released between two reads is up by now, but its bit is still in
        // the copied mask, so it counts as held for this one read.
        return SDL_GameControllerGetButton(c, b) != 0 || (pressed & (1u << b)) != 0;
    };
    s.left_x = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.left_y = axis(c, SDL_CONTROLLER_AXIS_LEFTY);
    s.right_x = axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    s.right_y = axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    s.trigger_left = std::fmax(0.0f, axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.trigger_right = std::fmax(0.0f, axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    s.south = button(SDL_CONTROLLER_BUTTON_A);
    s.east = button(SDL_CONTROLLER_BUTTON_B);
    s.start = button(SDL_CONTROLLER_BUTTON_START);
    s.left_stick = button(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    s.up = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.down = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    s.left = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s.right = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    return s;
}

}  // namespace fd::frontend
