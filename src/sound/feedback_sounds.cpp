/*
 * Plays cue sounds, a looping work sound and countdown ticks through one registered component.
 * awake() makes a component the current one and on_destroy() withdraws it; the playing methods
 * look it up on each call and do nothing when there is none. One-shots go through the AudioSource
 * found on the component, the loop through the source bound as `work`.
 */
#include "sound/feedback_sounds.h"

#include <cmath>

#include "progress/game_state.h"

using namespace fd;

namespace {
const bool instance_cleared = clear_on_reset<Ref<FeedbackSounds>>("feedback sounds");
}  // namespace

Ref<FeedbackSounds>& FeedbackSounds::instance() { return game_held<Ref<FeedbackSounds>>(); }

void FeedbackSounds::awake() { instance() = Ref<FeedbackSounds>(this); }

void FeedbackSounds::on_destroy() {
    // If another component has registered itself since, its registration must survive this one's
    // destruction.
    if (instance().get() == this) instance() = {};
}

void FeedbackSounds::play(Cue cue) {
    FeedbackSounds* me = instance().get();
    if (!me || !me->is_active_and_enabled()) return;
    AudioSource* source = me->get_component<AudioSource>();
    if (!source) return;
    // Any cue other than StepDone and Wrong plays the tick.
    const AssetPtr<AudioClip>& clip = cue == Cue::StepDone ? me->step_done : cue == Cue::Wrong ? me->wrong : me->tick;
    source->play_one_shot(clip, me->volume);
}

void FeedbackSounds::play_clip(const AssetPtr<AudioClip>& clip) {
    FeedbackSounds* me = instance().get();
    if (!me || !clip || !me->is_active_and_enabled()) return;
    if (AudioSource* source = me->get_component<AudioSource>()) source->play_one_shot(clip, me->volume);
}

void FeedbackSounds::work_start(const AssetPtr<AudioClip>& clip) {
    FeedbackSounds* me = instance().get();
    AudioSource* source = me ? me->work.get() : nullptr;
    if (!source || !clip) return;
    source->clip = clip;
    // The clip repeats until work_end() stops the source.
    source->loop = true;
    source->play();
}

void FeedbackSounds::work_end() {
    FeedbackSounds* me = instance().get();
    if (AudioSource* source = me ? me->work.get() : nullptr) source->stop();
}

void FeedbackSounds::countdown(float remaining) {
    FeedbackSounds* me = instance().get();
    if (!me) return;
    // Rounds up, so 14.2 seconds left counts as second 15.
    const int second = remaining > 0 ? int(std::ceil(remaining)) : 0;
    if (second <= 15 && second > 0 && second != me->last_second_) play(Cue::Tick);
    // Remembering the second, even outside the last 15, makes repeated calls within it tick only
    // once.
    me->last_second_ = second;
}

void FeedbackSounds::bind(Bind<FeedbackSounds>& b) {
    b.field("stepDone", &FeedbackSounds::step_done)
        .field("wrong", &FeedbackSounds::wrong)
        .field("tick", &FeedbackSounds::tick)
        .field("work", &FeedbackSounds::work)
        .field("volume", &FeedbackSounds::volume);
}
FD_REGISTER(FeedbackSounds);
