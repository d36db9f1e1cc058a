// In-level audio: clips on request, the persisted sound setting, the global mute, the
// music switches and the three-part conversation.
#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "progress/keys.h"

using namespace fd;

// Plays clips on the director's own source or on a background one, and silences sound in two
// independent ways. The mute sets the listener's volume and remembers its state in a flag, while
// the sound setting pauses or unpauses the tagged music and the car camera's source and is stored
// in PlayerPrefs. Delayed clips and the conversation run as routines that wait between steps.
void LevelDirector::play_audio(AssetPtr<AudioClip> clip) {
    if (auto* source = get_component<AudioSource>()) {
        source->clip = std::move(clip);  // cuts off whatever this source still plays
        source->play();
    }
}

void LevelDirector::play_sound_after5_sec(AssetPtr<AudioClip> clip) { start_routine(*this, play_audio_after(std::move(clip), 5.0f)); }

// The clip is taken by value, so the routine keeps its own copy across the wait. It ends in
// play_audio, so it replaces whatever clip the director's source holds by then.
Routine LevelDirector::play_audio_after(AssetPtr<AudioClip> clip, float wait) {
    co_await fd::wait(wait);
    play_audio(clip);
}

void LevelDirector::play_audio_background(AssetPtr<AudioClip> clip) {
    audio_source_bg->clip = std::move(clip);
    audio_source_bg->play();
}

// ---- global mute --------------------------------------------------------------------------

void LevelDirector::toggle_sound() { invoke("soundToggler", 0.1f); }

// The volume is chosen from the flag before the flip: with the flag false the volume becomes 0 and
// the flag true, and the next call brings back 1.
void LevelDirector::sound_toggler() {
    AudioListener::volume = is_audio_listener_muted ? 1.0f : 0.0f;
    is_audio_listener_muted = !is_audio_listener_muted;
}

// ---- sound setting ------------------------------------------------------------------------

void LevelDirector::set_music_paused(bool paused) {
    // Covers each object with the tag, while play_game_music and pause_game_music act on the
    // single one find_with_tag returns.
    for (GameObject* obj : world().find_all_with_tag("gameMusic"))
        if (auto* source = obj->get_component<AudioSource>()) {
            if (paused) source->pause();
            else source->unpause();
        }
}

void LevelDirector::sound_all_on() {
    // start() pauses the music when this key reads 0, so the choice carries over to the next scene
    // start.
    PlayerPrefs::SetInt(keys::sound_all_on, 1);
    soundon->set_active(false);
    soundoff->set_active(true);
    set_music_paused(false);
    if (auto* source = car_camera->get_component<AudioSource>()) source->unpause();
}

void LevelDirector::sound_all_off() {
    PlayerPrefs::SetInt(keys::sound_all_on, 0);
    soundon->set_active(true);
    soundoff->set_active(false);
    set_music_paused(true);
    if (auto* source = car_camera->get_component<AudioSource>()) source->pause();
}

// ---- music switches -----------------------------------------------------------------------

void LevelDirector::play_game_music() {
    Log::info(std::string("isTesting= ") + (is_testing ? "True" : "False"));
    if (is_testing) return;
    if (GameObject* music = world().find_with_tag("gameMusic"))
        if (auto* source = music->get_component<AudioSource>()) source->play();
}

void LevelDirector::pause_game_music() {
    Log::info(std::string("isTesting= ") + (is_testing ? "True" : "False"));
    if (is_testing) return;
    if (GameObject* music = world().find_with_tag("gameMusic"))
        if (auto* source = music->get_component<AudioSource>()) source->pause();
}

// ---- conversation -------------------------------------------------------------------------

void LevelDirector::play_random_conversation(GameObjectRef source) {
    if (auto* audio = source->get_component<AudioSource>()) start_routine(*this, play_conversation(audio));
}

// Always one, two, three: nothing is drawn at random.
Routine LevelDirector::play_conversation(Ref<AudioSource> source) {
    source->play_one_shot(random_convo_one);
    // The waits count from the start of the clip before, not its end: the second starts at 8.5 s,
    // the third at 8.5 + 7.0 = 15.5 s.
    co_await fd::wait(8.5);
    source->play_one_shot(random_convo_two);
    co_await fd::wait(7.0);
    source->play_one_shot(random_convo_three);
}
