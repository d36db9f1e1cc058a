/*
 * Sets the pitch and volume of a car's engine source from its speed on each update, and starts or
 * stops the indicator tick from its steering. The references left empty are filled once in awake,
 * and update works only through them. The gear heard is worked out from speed alone, not read from
 * the car's current_gear, so reversing climbs through gears too.
 */
#include "engine/actors/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/actors/vehicle.h"

namespace fd {

float EngineSound::pitch_at(float speed, float max_speed, int gears) const {
    const float s = std::clamp(std::fabs(speed) / std::max(1.0f, max_speed), 0.0f, 1.0f);
    const int n = std::max(1, gears);
    // Within a gear the revs climb; each higher gear starts a little higher than the last.
    const float in_gear = s * float(n) - std::floor(std::min(s * float(n), float(n) - 1e-3f));
    // The small cut below n keeps top speed in the last gear at full revs. With 5 gears at half
    // speed, s * n is 2.5, so gear is 0.4, in_gear 0.5 and revs about 0.39.
    const float gear = std::floor(std::min(s * float(n), float(n) - 1e-3f)) / float(n);
    const float revs = 0.45f * gear + 0.55f * in_gear * (0.6f + 0.4f * gear);
    return idle_pitch + (top_pitch - idle_pitch) * std::clamp(revs, 0.0f, 1.0f);
}

float EngineSound::volume_at(float speed, float max_speed) const {
    const float s = std::clamp(std::fabs(speed) / std::max(1.0f, max_speed), 0.0f, 1.0f);
    // The root lifts volume early: a quarter of top speed already gives half the rise.
    return idle_volume + (top_volume - idle_volume) * std::sqrt(s);
}

void EngineSound::awake() {
    if (!engine) engine = Ref<AudioSource>(get_component<AudioSource>());
    if (!car)
        for (GameObject* o = &game_object(); o; o = o->parent())
            if (auto* c = o->get_component<VehicleController>()) {
                car = Ref<VehicleController>(c);
                break;
            }
}

void EngineSound::update() {
    VehicleController* c = car.get();
    if (!c) return;
    if (AudioSource* e = engine.get()) {
        e->pitch = pitch_at(c->speed, c->max_speed, c->gear_count);
        e->volume = volume_at(c->speed, c->max_speed);
    }
    if (AudioSource* tick = indicator.get()) {
        const bool on = std::fabs(c->steering) > 0.4f && std::fabs(c->speed) > 1 && std::fabs(c->speed) < indicator_below;
        // Acts only when the wanted state differs from the playing one, so a held turn does not
        // call play every frame.
        if (on && !tick->is_playing()) tick->play();
        else if (!on && tick->is_playing()) tick->stop();
    }
}

void EngineSound::bind(Bind<EngineSound>& b) {
    b.field("car", &EngineSound::car)
        .field("engine", &EngineSound::engine)
        .field("indicator", &EngineSound::indicator)
        .field("idlePitch", &EngineSound::idle_pitch)
        .field("topPitch", &EngineSound::top_pitch)
        .field("idleVolume", &EngineSound::idle_volume)
        .field("topVolume", &EngineSound::top_volume)
        .field("indicatorBelow", &EngineSound::indicator_below);
}
FD_REGISTER(EngineSound);

}  // namespace fd
