// On-screen control and stick registration.
#include "engine/ui/onscreen_control.h"

namespace fd {

void OnScreenControl::bind(Bind<OnScreenControl>& b) {
    b.field("key", &OnScreenControl::key,
            {{"action", int(Key::Action)},
             {"sprint", int(Key::Sprint)},
             {"up", int(Key::Up)},
             {"down", int(Key::Down)},
             {"left", int(Key::Left)},
             {"right", int(Key::Right)},
             {"back", int(Key::Escape)}});
}
FD_REGISTER(OnScreenControl);

void OnScreenStick::bind(Bind<OnScreenStick>& b) { b.field("deadZone", &OnScreenStick::dead_zone); }
FD_REGISTER(OnScreenStick);

}  // namespace fd
