// Particle effects: an emitter a renderer can draw; the game only starts and stops it.
#pragma once

#include "engine/core/engine.h"

namespace fd {

class ParticleSystem : public Component {
public:
    float duration = 2;       // seconds of emission per play
    float rate = 30;          // particles per second while emitting
    Color color{1, 0.85f, 0.2f, 1};
    bool play_on_awake = false;

    void play();
    void stop();
    bool is_playing() const;
    float elapsed() const;  // scaled seconds since play()

    void on_enable() override;
    static void bind(Bind<ParticleSystem>& b);

private:
    bool playing_ = false;
    double started_ = 0;
};

}  // namespace fd
