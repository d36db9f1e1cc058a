// In-level audio: clips on request, the persisted sound setting, the global mute, the
// music switches and the three-part conversation.
#include "level/level_director.h"
#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "progress/keys.h"

using namespace fd;

void gameMan::__playAudio(AssetPtr<AudioClip> clip) {
    if (auto* source = get_component<AudioSource>()) {
        source->clip = std::move(clip);  // cuts off whatever this source still plays
        source->play();
    }
}

void gameMan::___playSoundAfter5Sec(AssetPtr<AudioClip> clip) { start_routine(*this, playAudioAfter(std::move(clip), 5.0f)); }

Routine gameMan::playAudioAfter(AssetPtr<AudioClip> clip, float wait) {
    co_await fd::wait(wait);
    __playAudio(clip);
}

void gameMan::__playAudioBackground(AssetPtr<AudioClip> clip) {
    audioSourceBG->clip = std::move(clip);
    audioSourceBG->play();
}

// ---- global mute --------------------------------------------------------------------------

void gameMan::___ToggleSound() { invoke("soundToggler", 0.1f); }

void gameMan::soundToggler() {
    AudioListener::volume = isAudioLisnerMuted ? 1.0f : 0.0f;
    isAudioLisnerMuted = !isAudioLisnerMuted;
}

// ---- sound setting ------------------------------------------------------------------------

void gameMan::setMusicPaused(bool paused) {
    for (GameObject* obj : world().find_all_with_tag("gameMusic"))
        if (auto* source = obj->get_component<AudioSource>()) {
            if (paused) source->pause();
            else source->unpause();
        }
}

void gameMan::____soundAllOn() {
    PlayerPrefs::SetInt(keys::soundAllOn, 1);
    soundon->set_active(false);
    soundoff->set_active(true);
    setMusicPaused(false);
    if (auto* source = rccCamera->get_component<AudioSource>()) source->unpause();
}

void gameMan::____soundAllOff() {
    PlayerPrefs::SetInt(keys::soundAllOn, 0);
    soundon->set_active(true);
    soundoff->set_active(false);
    setMusicPaused(true);
    if (auto* source = rccCamera->get_component<AudioSource>()) source->pause();
}

// ---- music switches -----------------------------------------------------------------------

void gameMan::__playGameMusic() {
    Log::info(std::string("isTesting= ") + (isTesting ? "True" : "False"));
    if (isTesting) return;
    if (GameObject* music = world().find_with_tag("gameMusic"))
        if (auto* source = music->get_component<AudioSource>()) source->play();
}

void gameMan::__pauseGameMusic() {
    Log::info(std::string("isTesting= ") + (isTesting ? "True" : "False"));
    if (isTesting) return;
    if (GameObject* music = world().find_with_tag("gameMusic"))
        if (auto* source = music->get_component<AudioSource>()) source->pause();
}

// ---- conversation -------------------------------------------------------------------------

void gameMan::___playRandomConversation(GameObjectRef source) {
    if (auto* audio = source->get_component<AudioSource>()) start_routine(*this, playConversation(audio));
}

// Always one, two, three: nothing is drawn at random.
Routine gameMan::playConversation(Ref<AudioSource> source) {
    source->play_one_shot(randomConvoOne);
    co_await fd::wait(8.5);
    source->play_one_shot(randomConvoTwo);
    co_await fd::wait(7.0);
    source->play_one_shot(randomConvoThree);
}
