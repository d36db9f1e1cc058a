// Input state of the current frame: keys, the on-screen controls' axes and buttons.
#pragma once

namespace fd {

// Pause: a gamepad's start button (a key of its own, so a scene decides what it pauses).
enum class Key { Escape, Action, Sprint, Up, Down, Left, Right, Pause, Count };

class Input {
public:
    // Held state, as the front-end or a script sets it.
    static void set_key(Key k, bool down);
    // A press and release delivered in the next frame (the back key of a phone).
    static void tap(Key k);

    static bool key(Key k);       // held this frame
    static bool key_down(Key k);  // went down this frame
    static bool key_up(Key k);    // released this frame
    // The press of `k` this frame has done its work: whoever reads later in the frame
    // sees no down or up edge, and its release, when it comes, raises no up edge either.
    static void consume(Key k);

    // A press on the screen that no control took (a click or a finger), delivered in the
    // next frame; read and used up like a key.
    static void tap_screen();
    static bool screen_tapped();
    static void consume_screen_tap();

    // Movement and look axes in [-1, 1] (keyboard, mouse or touch stick).
    static void set_axis(float move_x, float move_y);
    static float move_x();
    static float move_y();

    static void begin_frame();
    static void end_frame();
    static void reset();
};

}  // namespace fd
