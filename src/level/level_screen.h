// What covers or colours a level's screen: the faders, the day and gym skies, and the
// offline notices of the walking and the driving controls.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"

class LevelDirector;

class LevelScreen {
public:
    explicit LevelScreen(LevelDirector& director) : director_(director) {}

    fd::GameObjectRef fader;
    fd::GameObjectRef fader2;
    fd::GameObjectRef fader_end_level;
    fd::GameObjectRef fader_without_timeline_start;
    fd::GameObjectRef no_internet_connection_walking;
    fd::GameObjectRef no_internet_connection_car;
    fd::AssetPtr<fd::Material> sky_day;
    fd::AssetPtr<fd::Material> sky_gym;
    bool is_sky_day = false;

    // ---- faders --------------------------------------------------------------------------
    void disable_all_faders_immediately();
    void play_initial_level_start_fading();
    void driver_disable_fader(float wait);
    void driver_disable_fader_two(float wait);
    // The end-of-level fader off and its animation stopped.
    void stop_end_level_fader();

    // ---- skies ---------------------------------------------------------------------------
    void set_day_sky();  // the day sky, without touching the faders
    void change_sky_box();
    void set_sky_box_to_day();

    // Every frame: the offline notices follow the network's reachability.
    void show_offline_notices();

    static void bind(fd::Bind<LevelDirector>::Part<LevelScreen> b);

private:
    LevelDirector& director_;
    fd::Routine disable_fader(float wait);
    fd::Routine disable_fader_two(float wait);
    fd::Routine disable_faded_end_level_after_time(float wait);
};
