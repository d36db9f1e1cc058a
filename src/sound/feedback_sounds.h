// The errands' answers by ear: a chime when a step is done, a soft buzz when the carried
// thing does not go where the player tried, a tick each second of the last fifteen.
// One per gameplay scene; nothing sounds without it.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

class FeedbackSounds : public fd::Component {
public:
    fd::AssetPtr<fd::AudioClip> step_done, wrong, tick;
    fd::Ref<fd::AudioSource> work;  // loops a step's work while it is held
    float volume = 0.8f;

    enum class Cue { StepDone, Wrong, Tick };
    static void play(Cue cue);
    // A step's own sound as it is done, and its work while held (none: nothing).
    static void play_clip(const fd::AssetPtr<fd::AudioClip>& clip);
    static void work_start(const fd::AssetPtr<fd::AudioClip>& clip);
    static void work_end();
    // The countdown calls it every frame with what is left: a tick as each of the last
    // fifteen seconds begins.
    static void countdown(float remaining);

    void awake() override;
    void on_destroy() override;
    static void bind(fd::Bind<FeedbackSounds>& b);

    // The one of the running gameplay scene.
    static fd::Ref<FeedbackSounds>& instance();

private:
    int last_second_ = -1;
};
