// The level's audio: clips on request, the persisted sound setting and its switches, the
// global mute, the music switches and the three-part conversation.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

class LevelDirector;

class LevelAudio {
public:
    explicit LevelAudio(LevelDirector& director) : director_(director) {}

    fd::GameObjectRef soundon;
    fd::GameObjectRef soundoff;
    fd::Ref<fd::AudioSource> audio_source_bg;
    fd::AssetPtr<fd::AudioClip> random_convo_one;
    fd::AssetPtr<fd::AudioClip> random_convo_two;
    fd::AssetPtr<fd::AudioClip> random_convo_three;
    bool is_audio_listener_muted = false;

    // On the director's own audio source, cutting off whatever it still plays.
    void play_audio(fd::AssetPtr<fd::AudioClip> clip);
    void play_sound_after5_sec(fd::AssetPtr<fd::AudioClip> clip);
    void play_audio_timeline(fd::AssetPtr<fd::AudioClip> clip);
    void play_audio_background(fd::AssetPtr<fd::AudioClip> clip);
    // Flips the global mute a tenth of a second later (through "soundToggler").
    void toggle_sound();
    void sound_toggler();
    void sound_all_on();
    void sound_all_off();
    void play_game_music();
    void pause_game_music();
    void play_random_conversation(fd::GameObjectRef source);
    void pause_music_and_car_audio();

    // Its fields and operations, bound under the director's type (`gameMan`).
    static void bind(fd::Bind<LevelDirector>::Part<LevelAudio> b);

private:
    LevelDirector& director_;
    void set_music_paused(bool paused);
    fd::AudioSource* car_audio() const;
    fd::Routine play_audio_after(fd::AssetPtr<fd::AudioClip> clip, float wait);
    fd::Routine play_conversation(fd::Ref<fd::AudioSource> source);
};
