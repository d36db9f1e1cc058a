// In-level audio: clips on request, the persisted sound setting, the global mute, the
// music switches and the three-part conversation.
#include "level/level_audio.h"

#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "progress/keys.h"

using namespace fd;

// Delayed clips end up here too, through play_audio_after, so a clip requested seconds ago can
// replace one that has just started.
void LevelAudio::play_audio(AssetPtr<AudioClip> clip) {
    if (auto* source = director_.get_component<AudioSource>()) {
        source->clip = std::move(clip);  // cuts off whatever this source still plays
        source->play();
    }
}

void LevelAudio::play_sound_after5_sec(AssetPtr<AudioClip> clip) { start_routine(director_, play_audio_after(std::move(clip), 5.0f)); }

// The clip is a by-value parameter, so the coroutine holds its own reference to it until the wait
// is over.
Routine LevelAudio::play_audio_after(AssetPtr<AudioClip> clip, float wait) {
    co_await fd::wait(wait);
    play_audio(clip);
}

// Uses a separate source, so clips from play_audio don't replace the background one. That source
// must be assigned, as it is not tested.
void LevelAudio::play_audio_background(AssetPtr<AudioClip> clip) {
    audio_source_bg->clip = std::move(clip);
    audio_source_bg->play();
}

// After 0.2 s, on the director's own source (a cut-scene's line).
void LevelAudio::play_audio_timeline(AssetPtr<AudioClip> clip) { start_routine(director_, play_audio_after(std::move(clip), 0.2f)); }

// ---- global mute --------------------------------------------------------------------------

void LevelAudio::toggle_sound() { director_.invoke("soundToggler", 0.1f); }

// Works on the listener's volume and so affects all sound, while the sound setting pauses chosen
// sources. The two states are independent, and this one is not written to the preferences.
void LevelAudio::sound_toggler() {
    // The volume is chosen from the flag before it flips. Starting unmuted, the first call sets
    // volume 0 and the flag to true; the second sets volume 1 and the flag to false.
    AudioListener::volume = is_audio_listener_muted ? 1.0f : 0.0f;
    is_audio_listener_muted = !is_audio_listener_muted;
}

// ---- sound setting ------------------------------------------------------------------------

AudioSource* LevelAudio::car_audio() const {
    // The car's sound source sits on the car camera object, not on the car. The result is null
    // when either the camera or the source is missing, so callers test it.
    GameObject* camera = director_.car.car_camera.get();
    return camera ? camera->get_component<AudioSource>() : nullptr;
}

// Pauses the same sources as sound_all_off but leaves the stored setting and the two switch
// objects alone, so the player's choice is kept.
void LevelAudio::pause_music_and_car_audio() {
    set_music_paused(true);
    if (AudioSource* source = car_audio()) source->pause();
}

// Covers all objects found under the tag, whereas play_game_music and pause_game_music act on a
// single one.
void LevelAudio::set_music_paused(bool paused) {
    for (GameObject* obj : world().find_all_with_tag("gameMusic"))
        if (auto* source = obj->get_component<AudioSource>()) {
            if (paused) source->pause();
            else source->unpause();
        }
}

// The setting, the switch objects and the sources must change together. While sound is on, the
// soundoff object is the visible one, offering the opposite choice.
void LevelAudio::sound_all_on() {
    PlayerPrefs::SetInt(keys::sound_all_on, 1);
    soundon->set_active(false);
    soundoff->set_active(true);
    set_music_paused(false);
    if (AudioSource* source = car_audio()) source->unpause();
}

// Mirror of sound_all_on. Only the tagged music and the car source are paused; clips on other
// sources go on.
void LevelAudio::sound_all_off() {
    PlayerPrefs::SetInt(keys::sound_all_on, 0);
    soundon->set_active(true);
    soundoff->set_active(false);
    set_music_paused(true);
    if (AudioSource* source = car_audio()) source->pause();
}

// ---- music switches -----------------------------------------------------------------------

void LevelAudio::play_game_music() {
    // The std::string is needed because two C strings can't be joined with +.
    Log::info(std::string("isTesting= ") + (director_.is_testing ? "True" : "False"));
    if (director_.is_testing) return;
    if (GameObject* music = world().find_with_tag("gameMusic"))
        if (auto* source = music->get_component<AudioSource>()) source->play();
}

// While is_testing is set, this and play_game_music log and return without touching the music.
void LevelAudio::pause_game_music() {
    Log::info(std::string("isTesting= ") + (director_.is_testing ? "True" : "False"));
    if (director_.is_testing) return;
    if (GameObject* music = world().find_with_tag("gameMusic"))
        if (auto* source = music->get_component<AudioSource>()) source->pause();
}

// ---- conversation -------------------------------------------------------------------------

void LevelAudio::play_random_conversation(GameObjectRef source) {
    // Without an AudioSource on the given object no routine starts, so play_conversation can use
    // its source without a test.
    if (auto* audio = source->get_component<AudioSource>()) start_routine(director_, play_conversation(audio));
}

// Always one, two, three: nothing is drawn at random.
Routine LevelAudio::play_conversation(Ref<AudioSource> source) {
    // The parts start at 0, 8.5 and 15.5 seconds. The waits are fixed and not read from the clips,
    // so they must be adjusted by hand when a clip's length changes.
    source->play_one_shot(random_convo_one);
    co_await fd::wait(8.5);
    source->play_one_shot(random_convo_two);
    co_await fd::wait(7.0);
    source->play_one_shot(random_convo_three);
}

// The strings are the names used for lookup and needn't match the members. toggle_sound invokes
// "soundToggler" by that name, so renaming the operation here would break the delayed mute.
void LevelAudio::bind(Bind<LevelDirector>::Part<LevelAudio> b) {
    using P = LevelAudio;
    b.field("soundon", &P::soundon)
        .field("soundoff", &P::soundoff)
        .field("audioSourceBG", &P::audio_source_bg)
        .field("randomConvoOne", &P::random_convo_one)
        .field("randomConvoTwo", &P::random_convo_two)
        .field("randomConvoThree", &P::random_convo_three)
        .field("isAudioLisnerMuted", &P::is_audio_listener_muted)
        .op("__playAudio", &P::play_audio)
        .op("___playSoundAfter5Sec", &P::play_sound_after5_sec)
        .op("__playAudioTimeline", &P::play_audio_timeline)
        .op("__playAudioBackground", &P::play_audio_background)
        .op("___ToggleSound", &P::toggle_sound)
        .op("soundToggler", &P::sound_toggler)
        .op("____soundAllOn", &P::sound_all_on)
        .op("____soundAllOff", &P::sound_all_off)
        .op("__playGameMusic", &P::play_game_music)
        .op("__pauseGameMusic", &P::pause_game_music)
        .op("___playRandomConversation", &P::play_random_conversation);
}
