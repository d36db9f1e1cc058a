// The main menu: four parts of four levels, first-run settings, the extra panel and links.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

// Declares the menu component with its scene references, its selection state and the operations
// offered on it. Both selection numbers start at 0 and both limits at 4. Level, multiplier and
// clip arrive as arguments, while the private selection and unlocking steps take none and so
// depend on state kept outside the call.
class MainMenu : public fd::Component {
public:
    // Returns a reference to the stored handle, so assigning through it replaces the instance for
    // every later caller.
    static fd::Ref<MainMenu>& instance();

    fd::GameObjectRef no_internet_connection;
    fd::GameObjectRef small_panel;
    fd::GameObjectRef on_button;
    fd::GameObjectRef off_button;
    fd::GameObjectRef canvas_main;
    int32_t multiplier_level_selected = 0;
    int32_t curr_sub_part_selected = 0;
    std::vector<fd::GameObjectRef> levels;
    int32_t max_multiplier_level_selected = 4;
    int32_t max_levels_each_part = 4;
    bool is_testing = false;
    fd::GameObjectRef levelone;

    void awake() override;
    void start() override;
    void update() override;

    void set_multiplier_level_selected(int32_t multiplier);
    void activate_level(int32_t level);
    void panel_on();
    void panel_off();
    void show_ads(std::string ads);
    void play_audio(fd::AssetPtr<fd::AudioClip> clip);
    void show_more_games();
    void rate_us();
    void open_privacy_policy();
    void load_hollowdesk();
    void quit_app();

    static void bind(fd::Bind<MainMenu>& b);

private:
    void set_curr_sub_part_selected();
    void unlock_interactables_of_parts_level();
    void unlock_interacables_of_multiplier_btns();
};
