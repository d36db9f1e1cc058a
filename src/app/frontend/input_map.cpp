// Keyboard to game keys, and mouse motion to look input.
#include "app/frontend/input_map.h"

#include "progress/game_settings.h"

namespace fd::frontend {

namespace {
constexpr int idx(Key k) { return static_cast<int>(k); }
// Degrees of look per pixel before the camera state's sensitivity: with the default
// sensitivity of 3, a 1280-pixel sweep turns the view about one full circle.
constexpr float kLookPerPixel = 0.1f;
}  // namespace

std::optional<Key> key_for_scancode(int scancode) {
    static constexpr Key kKeyOf[kBoundActions] = {Key::Up, Key::Down, Key::Left, Key::Right,
                                                  Key::Sprint, Key::Action, Key::Escape};
    std::optional<BoundAction> a = GameSettings::current().action_for_key(scancode);
    if (!a) return std::nullopt;
    return kKeyOf[static_cast<int>(*a)];
}

// A release goes to the game key the press went down as, even if the bindings changed
// in between, so no key stays held.
std::optional<Key> KeyboardMap::on_key(int scancode, bool down) {
    if (scancode < 0 || scancode >= kScancodes) return std::nullopt;
    if (!down) {
        const int i = held_as_[scancode];
        if (i < 0) return key_for_scancode(scancode);
        held_as_[scancode] = -1;
        if (--count_[i] == 0 && unseen_[i]) tap_[i] = true;  // the game never saw it held
        return static_cast<Key>(i);
    }
    std::optional<Key> k = key_for_scancode(scancode);
    if (!k || held_as_[scancode] >= 0) return k;
    const int i = idx(*k);
    held_as_[scancode] = int8_t(i);
    if (count_[i]++ == 0) unseen_[i] = true;
    return k;
}

void KeyboardMap::release_all() {
    held_as_.fill(-1);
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
