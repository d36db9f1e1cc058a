// The settings screen: controls write the settings; labels follow them.
#include "menus/settings_screen.h"

#include "ads/direct_ad_manager.h"

#include "engine/core/log.h"
#include "progress/game_settings.h"

using namespace fd;

// Carries values between the on-screen controls and the shared GameSettings. A control's operation
// only passes its new value to the settings; update() compares their serial with the one last
// drawn, and refresh() rewrites sliders, labels and key buttons together. Binding a key takes two
// calls: listen_for_key() chooses the action, then key_pressed() offers the key.
void SettingsScreen::start() { refresh(); }

void SettingsScreen::update() {
    // Labels change only when a setting did (a key may be bound from the window's input).
    if (GameSettings::current().serial != shown_serial_) refresh();
}

void SettingsScreen::open() {
    // Clearing the message does not raise the serial, so refresh() has to be called here for the
    // old text to disappear.
    GameSettings::current().message.clear();
    refresh();
    panel->set_active(true);
}

void SettingsScreen::Close() {
    // Drops a binding still waiting for its key, so its button stops reading "press a key".
    GameSettings::current().listening.reset();
    // The line above changes the settings without a setter, so the serial is raised by hand;
    // update() would not notice the change otherwise.
    ++GameSettings::current().serial;
    panel->set_active(false);
}

// Adding 0.5 before the cast rounds to the nearest percent: 0.678 becomes 68, where the cast alone
// would give 67.
void SettingsScreen::music_volume_changed() { GameSettings::current().set_music_volume(int32_t(music_slider->value() * 100.0f + 0.5f)); }

void SettingsScreen::effects_volume_changed() {
    GameSettings::current().set_effects_volume(int32_t(effects_slider->value() * 100.0f + 0.5f));
}

// Passes the raw slider value, unlike the volumes; refresh() reads it back through
// look_slider_value().
void SettingsScreen::look_sensitivity_changed() { GameSettings::current().set_look_sensitivity(look_slider->value()); }

void SettingsScreen::toggle_invert_look() { GameSettings::current().set_invert_look(!GameSettings::current().invert_look); }

void SettingsScreen::toggle_window_mode() { GameSettings::current().set_fullscreen(!GameSettings::current().fullscreen); }

void SettingsScreen::toggle_caption_size() {
    GameSettings::current().set_large_captions(!GameSettings::current().large_captions);
}

void SettingsScreen::next_quality() { GameSettings::current().next_quality(); }

void SettingsScreen::listen_for_key(int32_t index) {
    // Checked before the cast, so only a valid action number reaches listen_for(). A rejected
    // index leaves any binding already waiting as it was.
    if (index < 0 || index >= kBoundActions) {
        Log::error("settingsMan.ListenForKey: no control " + std::to_string(index) + " (0 to " +
                   std::to_string(kBoundActions - 1) + ")");
        return;
    }
    GameSettings::current().listen_for(static_cast<BoundAction>(index));
}

void SettingsScreen::key_pressed(int32_t key) { GameSettings::current().offer_key(key); }

void SettingsScreen::refresh() {
    const GameSettings& s = GameSettings::current();
    // Recorded before the controls are set, so a serial raised while they are being filled still
    // differs at the next update() and leads to another refresh.
    shown_serial_ = s.serial;
    // Sliders set from the settings do not write them back: each value is already there.
    if (music_slider) music_slider->set_value(float(s.music_volume) / 100.0f);
    // Reverses the percent conversion: 68 becomes 0.68, which effects_volume_changed() would turn
    // back into 68.
    if (effects_slider) effects_slider->set_value(float(s.effects_volume) / 100.0f);
    if (look_slider) look_slider->set_value(s.look_slider_value());
    if (invert_label) invert_label->text = std::string("Invert look: ") + (s.invert_look ? "on" : "off");
    if (window_label) window_label->text = std::string("Window: ") + (s.fullscreen ? "fullscreen" : "windowed");
    if (captions_label) captions_label->text = std::string("Captions: ") + (s.large_captions ? "large" : "normal");
    if (quality_label) quality_label->text = std::string("Quality: ") + GameSettings::quality_name(s.quality);
    // The position in key_buttons is also the action number and the index into keys, so the
    // scene's list must follow the order of BoundAction. Extra buttons are ignored, and a short
    // list leaves the remaining actions without a label.
    for (size_t i = 0; i < key_buttons.size() && i < size_t(kBoundActions); ++i) {
        GameObject* o = key_buttons[i].get();
        // An empty reference or an object without a Text is skipped, and the buttons after it are
        // still updated.
        Text* t = o ? o->get_component<Text>() : nullptr;
        if (!t) continue;
        const BoundAction a = static_cast<BoundAction>(i);
        t->text = std::string(GameSettings::action_label(a)) + ": " +
                  (s.listening == a ? std::string("press a key") : GameSettings::key_name(s.keys[i]));
    }
    if (message) message->text = s.message;
}

void SettingsScreen::privacy_choices() {
    // Without a live ad manager the request does nothing.
    if (DirectAdManager* ads = DirectAdManager::instance().get()) ads->show_privacy_options_form();
}

// Scene data refers to these strings, not to the C++ names, so a member can be renamed freely
// while its string must stay.
void SettingsScreen::bind(Bind<SettingsScreen>& b) {
    b.field("panel", &SettingsScreen::panel)
        .field("musicSlider", &SettingsScreen::music_slider)
        .field("effectsSlider", &SettingsScreen::effects_slider)
        .field("lookSlider", &SettingsScreen::look_slider)
        .field("invertLabel", &SettingsScreen::invert_label)
        .field("windowLabel", &SettingsScreen::window_label)
        .field("captionsLabel", &SettingsScreen::captions_label)
        .field("qualityLabel", &SettingsScreen::quality_label)
        .field("keyButtons", &SettingsScreen::key_buttons)
        .field("message", &SettingsScreen::message)
        .op("Open", &SettingsScreen::open)
        .op("Close", &SettingsScreen::Close)
        .op("MusicVolumeChanged", &SettingsScreen::music_volume_changed)
        .op("EffectsVolumeChanged", &SettingsScreen::effects_volume_changed)
        .op("LookSensitivityChanged", &SettingsScreen::look_sensitivity_changed)
        .op("ToggleInvertLook", &SettingsScreen::toggle_invert_look)
        .op("ToggleWindowMode", &SettingsScreen::toggle_window_mode)
        .op("ToggleCaptionSize", &SettingsScreen::toggle_caption_size)
        .op("NextQuality", &SettingsScreen::next_quality)
        .op("PrivacyChoices", &SettingsScreen::privacy_choices)
        .op("ListenForKey", &SettingsScreen::listen_for_key)
        .op("KeyPressed", &SettingsScreen::key_pressed);
}
FD_REGISTER_AS(SettingsScreen, "settingsMan");
