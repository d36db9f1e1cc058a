// Keyboard to game keys, and mouse motion to look input.
#include "app/frontend/input_map.h"

#include <SDL_scancode.h>

namespace fd::frontend {

namespace {
constexpr int idx(Key k) { return static_cast<int>(k); }
// Degrees of look per pixel before the camera state's sensitivity: with the default
// sensitivity of 3, a 1280-pixel sweep turns the view about one full circle.
constexpr float kLookPerPixel = 0.1f;
}  // namespace

std::optional<Key> key_for_scancode(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return Key::Sprint;
        case SDL_SCANCODE_E: return Key::Action;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        default: return std::nullopt;
    }
}

std::optional<Key> KeyboardMap::on_key(int scancode, bool down) {
    std::optional<Key> k = key_for_scancode(scancode);
    if (!k || scancode < 0 || scancode >= kScancodes || down_[scancode] == down) return k;
    down_[scancode] = down;
    int i = idx(*k);
    if (down) {
        if (count_[i]++ == 0) unseen_[i] = true;
    } else if (--count_[i] == 0 && unseen_[i]) {
        tap_[i] = true;  // the game never saw it held
    }
    return k;
}

void KeyboardMap::release_all() {
    down_.fill(false);
    count_.fill(0);
    unseen_.fill(false);
}

bool KeyboardMap::held(Key k) const { return count_[idx(k)] > 0; }

float KeyboardMap::move_x() const { return (held(Key::Right) ? 1.0f : 0.0f) - (held(Key::Left) ? 1.0f : 0.0f); }
float KeyboardMap::move_y() const { return (held(Key::Up) ? 1.0f : 0.0f) - (held(Key::Down) ? 1.0f : 0.0f); }

void KeyboardMap::apply(const std::array<bool, static_cast<int>(Key::Count)>& also_held) {
    for (int i = 0; i < idx(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        Input::set_key(k, count_[i] > 0 || also_held[i]);
        if (tap_[i]) Input::tap(k);
        tap_[i] = unseen_[i] = false;
    }
    float x = move_x(), y = move_y();
    // The on-screen controls may hold direction keys too.
    if (x == 0) x = (also_held[idx(Key::Right)] ? 1.0f : 0.0f) - (also_held[idx(Key::Left)] ? 1.0f : 0.0f);
    if (y == 0) y = (also_held[idx(Key::Up)] ? 1.0f : 0.0f) - (also_held[idx(Key::Down)] ? 1.0f : 0.0f);
    Input::set_axis(x, y);
}

LookDelta look_from_mouse(float pixels_x, float pixels_y) {
    return {pixels_x * kLookPerPixel, -pixels_y * kLookPerPixel};
}

}  // namespace fd::frontend
