// The pause panel's sound switch over "soundAllOn".
#include "level/pause_sound_switch.h"

#include "engine/core/log.h"
#include "engine/services/prefs.h"
#include "level/level_director.h"
#include "progress/keys.h"

using namespace fd;

// Keeps no state of its own: the saved flag decides both the caption and which way a press goes,
// and the level's audio part makes the change.
void PauseSoundSwitch::on_enable() { show(); }

void PauseSoundSwitch::toggle() {
    LevelDirector* level = LevelDirector::instance().get();
    if (!level) {
        Log::error("PauseSoundSwitch on " + game_object().path() + ": no gameMan in the scene; the sound stays as it is");
        return;
    }
    // Any value but 1 counts as off, so a press then turns the sound on.
    if (PlayerPrefs::GetInt(keys::sound_all_on) == 1) level->audio.sound_all_off();
    else level->audio.sound_all_on();
    // Comes last, so the caption is read from the flag as the audio call left it.
    show();
}

void PauseSoundSwitch::show() {
    if (label) label->text = PlayerPrefs::GetInt(keys::sound_all_on) == 1 ? "Sound: on" : "Sound: off";
}

void PauseSoundSwitch::bind(Bind<PauseSoundSwitch>& b) {
    b.field("label", &PauseSoundSwitch::label).op("Toggle", &PauseSoundSwitch::toggle);
}
FD_REGISTER(PauseSoundSwitch);
