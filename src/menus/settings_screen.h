// The settings screen of the main menu and the pause panel: volumes, look, window mode,
// caption size, drawing quality and key bindings, each change stored at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class SettingsScreen : public fd::Component {
public:
    fd::GameObjectRef panel;
    fd::Ref<fd::Slider> music_slider;
    fd::Ref<fd::Slider> effects_slider;
    fd::Ref<fd::Slider> look_slider;
    fd::Ref<fd::Text> invert_label;
    fd::Ref<fd::Text> window_label;
    fd::Ref<fd::Text> captions_label;
    fd::Ref<fd::Text> quality_label;
    std::vector<fd::GameObjectRef> key_buttons;  // one per bound action, in their order; each has a Text
    fd::Ref<fd::Text> message;

    void start() override;
    void update() override;

    void open();
    void Close();
    void music_volume_changed();
    void effects_volume_changed();
    void look_sensitivity_changed();
    void toggle_invert_look();
    void toggle_window_mode();
    void toggle_caption_size();
    void next_quality();
    // The ad networks' consent form again, to change the answer kept from it.
    void privacy_choices();
    // The binding of action `index` (walk forward 0 … back 6) waits for the next key.
    void listen_for_key(int32_t index);
    // A key pressed while a binding listens (the window's key code).
    void key_pressed(int32_t key);

    static void bind(fd::Bind<SettingsScreen>& b);

private:
    void refresh();
    uint32_t shown_serial_ = ~0u;
};
