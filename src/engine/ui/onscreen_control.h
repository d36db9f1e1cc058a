// On-screen controls: UI objects that hold a game key while the player presses them,
// buttons that a game key clicks, and the stick that walks.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace fd {

// Put next to a Button (the sprint button, the action button) so that pressing it with
// a finger or the mouse holds `key` for as long as the press lasts, as the key itself
// would. A front-end reads it; headless runs use the keys directly. A click of the button
// (a press too short for a frame to see it held) is a tap of `key`.
//     { type: OnScreenControl, key: sprint }
class OnScreenControl : public Component {
public:
    Key key = Key::Action;
    static void bind(Bind<OnScreenControl>& b);
};

// Put next to a Button so that a game key clicks it, as a press would: the pause button
// answers the gamepad's start button.
//     { type: KeyShortcut, key: pause }
class KeyShortcut : public Component {
public:
    Key key = Key::Pause;
    void update() override;
    static void bind(Bind<KeyShortcut>& b);
};

// Put on a round UI object: pressing inside it (finger or mouse) and dragging walks the
// character towards the drag, faster the farther from the centre, full speed at the rim.
// A front-end reads it; it moves nothing with the keyboard alone.
//     { type: OnScreenStick }
class OnScreenStick : public Component {
public:
    float dead_zone = 0.15f;  // share of the radius around the centre that stands still
    static void bind(Bind<OnScreenStick>& b);
};

}  // namespace fd
