// On-screen control and stick registration.
#include "engine/ui/onscreen_control.h"

#include "engine/ui/ui.h"

namespace fd {

namespace {
// Registers the on-screen components, with one table of key names shared by the two that hold a
// key, and lets a key press click the Button on the same object.
template <class C>
void bind_key(Bind<C>& b, Key C::*member) {
    b.field("key", member,
            {{"action", int(Key::Action)}, {"sprint", int(Key::Sprint)}, {"up", int(Key::Up)},
             {"down", int(Key::Down)},     {"left", int(Key::Left)},     {"right", int(Key::Right)},
             {"back", int(Key::Escape)},   {"pause", int(Key::Pause)}});
}
}  // namespace

void OnScreenControl::bind(Bind<OnScreenControl>& b) { bind_key(b, &OnScreenControl::key); }
FD_REGISTER(OnScreenControl);

void KeyShortcut::update() {
    if (!Input::key_down(key)) return;
    // click() refuses a button that is not interactable or not active, so the key does no more
    // than a press would.
    if (Button* button = get_component<Button>()) button->click();
}

void KeyShortcut::bind(Bind<KeyShortcut>& b) { bind_key(b, &KeyShortcut::key); }
FD_REGISTER(KeyShortcut);

void OnScreenStick::bind(Bind<OnScreenStick>& b) { b.field("deadZone", &OnScreenStick::dead_zone); }
FD_REGISTER(OnScreenStick);

}  // namespace fd
