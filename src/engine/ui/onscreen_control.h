// On-screen controls: UI objects that hold a game key while the player presses them, and
// buttons that a game key clicks.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace fd {

// Put next to a Button (the sprint button, the action button) so that pressing it with
// a finger or the mouse holds `key` for as long as the press lasts, as the key itself
// would. A front-end reads it; headless runs use the keys directly.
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

}  // namespace fd
