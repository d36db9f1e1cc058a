// The level result screen: pass or fail, rating prompt, unlock steps and the ways on.
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

// Shows the outcome kept in PlayerPrefs and moves the stored level index on. On start the failure
// flag is tested before the completed-game flag, and a pass of level 14 sets the latter.
class ResultScreen : public fd::Component {
public:
    static fd::Ref<ResultScreen>& instance();

    fd::GameObjectRef no_internet_connection;
    fd::GameObjectRef rate_us_panel;
    fd::GameObjectRef hollowdesk_panel;
    fd::Ref<fd::Button> next_level;
    fd::Ref<fd::Button> replay_level;
    fd::Ref<fd::Button> random_level;
    fd::GameObjectRef level_pass;
    fd::GameObjectRef level_fail;
    fd::GameObjectRef passing_particle;
    fd::AssetPtr<fd::AudioClip> win_clip;
    fd::AssetPtr<fd::AudioClip> lose_clip;

    void awake() override;
    void start() override;
    void update() override;

    void goto_next_level();
    void random_level_selected();
    void show_rewarded_ads();
    void set_preference_skip_level_rewarded();
    // Does nothing unless the rewarded mark is 1, and clears it first, so one reward skips one
    // level.
    void skip_curr_level();
    void setmultiplier_level_unlocked_prefernce();
    // Advances the frontier only when it equals the current level, so it must run before
    // goto_next_level() changes that index.
    void setlevels_each_part_unlocked_preference();
    void show_ads();
    void play_audio(fd::AssetPtr<fd::AudioClip> clip);
    void rate_us();
    void load_hollowdesk();
    void quit_app();
    void goto_current_level() {}
    void goto_main_menu() {}
    void close_admop_banner() {}

    static void bind(fd::Bind<ResultScreen>& b);

private:
    void show_rate_us_or_hollowdesk_banner();
};
