// Point lights: house lamps and street lamps that a renderer adds to the sun and ambient.
#pragma once

#include "engine/core/engine.h"

namespace fd {

// A point light at its object's position, fading to nothing at `range` metres.
//     { type: Light, color: [1, 0.85, 0.6, 1], range: 6, intensity: 1.5, nightOnly: true }
// A lamp switched off is its Light disabled (or its object made inactive). A light with
// `nightOnly` shines as the sky darkens: a street lamp is lit at night, not at noon.
class Light : public Component {
public:
    Color color{1, 0.9f, 0.75f, 1};
    float range = 6;
    float intensity = 1;
    bool night_only = false;

    // A range or intensity below zero in a scene file is reported and taken as zero.
    void awake() override;
    static void bind(Bind<Light>& b);

private:
    void set_enabled_op(bool on) { set_enabled(on); }  // a lamp switched from a binding
};

}  // namespace fd
