// Particle emitter state.
#include "engine/render/particles.h"

namespace fd {

// Keeps only a playing flag and the world time at which play() ran; elapsed() and is_playing()
// work from these on request, with no per-frame update.
void ParticleSystem::play() {
    playing_ = true;
    started_ = world().time().time;
}

void ParticleSystem::stop() { playing_ = false; }

// The flag stays set past the end: started at 10 with duration 2, this is true at 11.9 and false
// at 12.
bool ParticleSystem::is_playing() const { return playing_ && elapsed() < duration; }

float ParticleSystem::elapsed() const { return playing_ ? float(world().time().time - started_) : 0.0f; }

void ParticleSystem::on_enable() {
    if (play_on_awake) play();
}

void ParticleSystem::bind(Bind<ParticleSystem>& b) {
    b.field("duration", &ParticleSystem::duration)
        .field("rate", &ParticleSystem::rate)
        .field("color", &ParticleSystem::color)
        .field("playOnAwake", &ParticleSystem::play_on_awake)
        .op("Play", &ParticleSystem::play)
        .op("Stop", &ParticleSystem::stop);
}
FD_REGISTER(ParticleSystem);

}  // namespace fd
