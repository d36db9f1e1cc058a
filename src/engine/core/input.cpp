// Per-frame key edges from held state and queued taps.
#include "engine/core/input.h"
#include "engine/core/engine_state.h"

#include <array>

namespace fd {
namespace {

// Turns what a source reports into key edges that last one frame. set_key, tap and tap_screen only
// record requests; begin_frame compares them with the held state of the frame before, so it has to
// run before anyone reads, and end_frame drops the edges. The movement axes skip this step and are
// visible at once.
constexpr int kKeys = static_cast<int>(Key::Count);

struct InputState {
    std::array<bool, kKeys> wanted{};  // what the source says now
    std::array<bool, kKeys> held{}, down{}, up{};
    std::array<int, kKeys> taps{};
    std::array<bool, kKeys> swallow_up{};  // a consumed press whose release is still to come
    int screen_taps = 0;
    bool screen = false;
    float mx = 0, my = 0;
};

InputState& st() { return Engine::held<InputState>(Layer::Core); }

}  // namespace

void Input::set_key(Key k, bool d) { st().wanted[static_cast<int>(k)] = d; }
void Input::tap(Key k) { ++st().taps[static_cast<int>(k)]; }
bool Input::key(Key k) { return st().held[static_cast<int>(k)]; }
bool Input::key_down(Key k) { return st().down[static_cast<int>(k)]; }
bool Input::key_up(Key k) { return st().up[static_cast<int>(k)]; }
void Input::set_axis(float x, float y) { st().mx = x, st().my = y; }
void Input::consume(Key k) {
    InputState& s = st();
    const int i = static_cast<int>(k);
    // With no down edge there is nothing to use up, and setting swallow_up here would eat the
    // release of a later press.
    if (!s.down[i]) return;
    s.down[i] = false;
    // A tap has both edges in one frame, so its release is cleared now; otherwise begin_frame
    // drops it later.
    if (s.up[i]) s.up[i] = false;
    else s.swallow_up[i] = true;
}
void Input::tap_screen() { ++st().screen_taps; }
bool Input::screen_tapped() { return st().screen; }
void Input::consume_screen_tap() { st().screen = false; }
float Input::move_x() { return st().mx; }
float Input::move_y() { return st().my; }

void Input::begin_frame() {
    InputState& s = st();
    for (int i = 0; i < kKeys; ++i) {
        bool now = s.wanted[i];
        // Three queued taps still give one down and one up edge, and held is unchanged by them.
        s.down[i] = (now && !s.held[i]) || s.taps[i] > 0;
        s.up[i] = (!now && s.held[i]) || s.taps[i] > 0;
        s.held[i] = now;
        s.taps[i] = 0;
        if (s.up[i] && s.swallow_up[i]) {
            s.up[i] = s.swallow_up[i] = false;
        }
    }
    s.screen = s.screen_taps > 0;
    s.screen_taps = 0;
}

void Input::end_frame() {
    InputState& s = st();
    s.down.fill(false);
    s.up.fill(false);
    s.screen = false;
}

void Input::reset() { st() = InputState{}; }

}  // namespace fd
