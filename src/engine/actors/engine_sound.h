// The car's engine heard: a looping idle whose pitch climbs through each gear with the
// speed and drops at the change, louder as it works; the indicator ticks while the driver
// turns slowly (a corner, a junction).
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace fd {

class VehicleController;

class EngineSound : public Component {
public:
    Ref<VehicleController> car;       // empty: the nearest one up the parents
    Ref<AudioSource> engine;          // empty: this object's own source
    Ref<AudioSource> indicator;       // a looping tick; none: no indicator
    float idle_pitch = 0.7f, top_pitch = 1.9f;
    float idle_volume = 0.45f, top_volume = 0.8f;
    float indicator_below = 25;       // km/h

    // Pitch and loudness at `speed` km/h for a car of `max_speed` and `gears` gears.
    float pitch_at(float speed, float max_speed, int gears) const;
    float volume_at(float speed, float max_speed) const;

    void awake() override;
    void update() override;
    static void bind(Bind<EngineSound>& b);
};

}  // namespace fd
