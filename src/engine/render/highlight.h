// A brief glow over an object and everything under it: the front-end lights its meshes up
// and down again over `seconds` (the thing a prompt names, as the prompt appears).
#pragma once

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace fd {

class Highlight : public Component {
public:
    float seconds = 0.7f;
    float strength = 0.6f;  // at its height, 0..1 of a lamp's glow

    // Starts (or starts again) the glow on `obj`, adding the component the first time.
    static void flash(GameObject& obj);
    // The same on what a prompt names. That may be a bare spot or the step's own trigger,
    // drawn by nothing: then the small thing drawn nearest to it glows (the fridge by its
    // trigger, the sink at its spot), within kReach and never one under `besides` (the
    // figure standing there).
    static void flash_named(GameObject& named, const GameObject* besides);
    static constexpr float kReach = 1.0f, kLargest = 2.6f;  // metres: the reach, a thing's widest box
    // How much it glows now: rising and falling once, 0 outside its time.
    float amount() const;
    // A surface's colour while it glows by `amount`: lifted towards a warm light yellow, so
    // the glow reads by day too, where a surface's own colour is about as bright as its lit
    // one, and on white things.
    static Color lit(Color base, float amount);

    static void bind(Bind<Highlight>& b);

private:
    double start_ = -1;
};

}  // namespace fd
