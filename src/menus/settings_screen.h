// The settings screen of the main menu and the pause panel: volumes, look, window mode,
// caption size and key bindings, each change stored at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class settingsMan : public fd::Component {
public:
    fd::GameObjectRef panel;
    fd::Ref<fd::Slider> musicSlider;
    fd::Ref<fd::Slider> effectsSlider;
    fd::Ref<fd::Slider> lookSlider;
    fd::Ref<fd::Text> invertLabel;
    fd::Ref<fd::Text> windowLabel;
    fd::Ref<fd::Text> captionsLabel;
    std::vector<fd::GameObjectRef> keyButtons;  // one per bound action, in their order; each has a Text
    fd::Ref<fd::Text> message;

    void start() override;
    void update() override;

    void Open();
    void Close();
    void MusicVolumeChanged();
    void EffectsVolumeChanged();
    void LookSensitivityChanged();
    void ToggleInvertLook();
    void ToggleWindowMode();
    void ToggleCaptionSize();
    // The binding of action `index` (walk forward 0 … back 6) waits for the next key.
    void ListenForKey(int32_t index);
    // A key pressed while a binding listens (the window's key code).
    void KeyPressed(int32_t key);

    static void bind(fd::Bind<settingsMan>& b);

private:
    void refresh();
    uint32_t shown_serial_ = ~0u;
};
