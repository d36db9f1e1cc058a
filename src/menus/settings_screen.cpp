// The settings screen: controls write the settings; labels follow them.
#include "menus/settings_screen.h"

#include "engine/core/log.h"
#include "progress/game_settings.h"

using namespace fd;

void settingsMan::start() { refresh(); }

void settingsMan::update() {
    // Labels change only when a setting did (a key may be bound from the window's input).
    if (GameSettings::current().serial != shown_serial_) refresh();
}

void settingsMan::Open() {
    GameSettings::current().message.clear();
    refresh();
    panel->set_active(true);
}

void settingsMan::Close() {
    GameSettings::current().listening.reset();
    ++GameSettings::current().serial;
    panel->set_active(false);
}

void settingsMan::MusicVolumeChanged() { GameSettings::current().set_music_volume(int32_t(musicSlider->value() * 100.0f + 0.5f)); }

void settingsMan::EffectsVolumeChanged() {
    GameSettings::current().set_effects_volume(int32_t(effectsSlider->value() * 100.0f + 0.5f));
}

void settingsMan::LookSensitivityChanged() { GameSettings::current().set_look_sensitivity(lookSlider->value()); }

void settingsMan::ToggleInvertLook() { GameSettings::current().set_invert_look(!GameSettings::current().invert_look); }

void settingsMan::ToggleWindowMode() { GameSettings::current().set_fullscreen(!GameSettings::current().fullscreen); }

void settingsMan::ToggleCaptionSize() {
    GameSettings::current().set_large_captions(!GameSettings::current().large_captions);
}

void settingsMan::ListenForKey(int32_t index) {
    if (index < 0 || index >= kBoundActions) {
        Log::error("settingsMan.ListenForKey: no control " + std::to_string(index) + " (0 to " +
                   std::to_string(kBoundActions - 1) + ")");
        return;
    }
    GameSettings::current().listen_for(static_cast<BoundAction>(index));
}

void settingsMan::KeyPressed(int32_t key) { GameSettings::current().offer_key(key); }

void settingsMan::refresh() {
    const GameSettings& s = GameSettings::current();
    shown_serial_ = s.serial;
    // Sliders set from the settings do not write them back: each value is already there.
    if (musicSlider) musicSlider->set_value(float(s.music_volume) / 100.0f);
    if (effectsSlider) effectsSlider->set_value(float(s.effects_volume) / 100.0f);
    if (lookSlider) lookSlider->set_value(s.look_slider_value());
    if (invertLabel) invertLabel->text = std::string("Invert look: ") + (s.invert_look ? "on" : "off");
    if (windowLabel) windowLabel->text = std::string("Window: ") + (s.fullscreen ? "fullscreen" : "windowed");
    if (captionsLabel) captionsLabel->text = std::string("Captions: ") + (s.large_captions ? "large" : "normal");
    for (size_t i = 0; i < keyButtons.size() && i < size_t(kBoundActions); ++i) {
        GameObject* o = keyButtons[i].get();
        Text* t = o ? o->get_component<Text>() : nullptr;
        if (!t) continue;
        const BoundAction a = static_cast<BoundAction>(i);
        t->text = std::string(GameSettings::action_label(a)) + ": " +
                  (s.listening == a ? std::string("press a key") : GameSettings::key_name(s.keys[i]));
    }
    if (message) message->text = s.message;
}

void settingsMan::bind(Bind<settingsMan>& b) {
    b.field("panel", &settingsMan::panel)
        .field("musicSlider", &settingsMan::musicSlider)
        .field("effectsSlider", &settingsMan::effectsSlider)
        .field("lookSlider", &settingsMan::lookSlider)
        .field("invertLabel", &settingsMan::invertLabel)
        .field("windowLabel", &settingsMan::windowLabel)
        .field("captionsLabel", &settingsMan::captionsLabel)
        .field("keyButtons", &settingsMan::keyButtons)
        .field("message", &settingsMan::message)
        .op("Open", &settingsMan::Open)
        .op("Close", &settingsMan::Close)
        .op("MusicVolumeChanged", &settingsMan::MusicVolumeChanged)
        .op("EffectsVolumeChanged", &settingsMan::EffectsVolumeChanged)
        .op("LookSensitivityChanged", &settingsMan::LookSensitivityChanged)
        .op("ToggleInvertLook", &settingsMan::ToggleInvertLook)
        .op("ToggleWindowMode", &settingsMan::ToggleWindowMode)
        .op("ToggleCaptionSize", &settingsMan::ToggleCaptionSize)
        .op("ListenForKey", &settingsMan::ListenForKey)
        .op("KeyPressed", &settingsMan::KeyPressed);
}
FD_REGISTER(settingsMan);
