// The car switch of a level: getting in and out of the family car, who is seen in it,
// the car's place and speed, the pedals, and the car across a checkpoint restart.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

class LevelDirector;

// The car as a checkpoint restart found it, kept across the reload of the scene:
// written by the restart, taken by the next start of the gameplay scene.
struct CarAtCheckpoint {
    bool held = false;
    int32_t level = -1, trigger = -1;
    bool driving = false;    // the member was at the wheel
    bool passenger = false;  // and the passenger's figure was in
    fd::Vec3 position;
    fd::Quat rotation;
};

class CarSwitch {
public:
    explicit CarSwitch(LevelDirector& director) : director_(director) {}

    fd::GameObjectRef car_player;
    fd::GameObjectRef car_camera;
    fd::GameObjectRef car_canvas;
    // Who is seen in the car: the figure at the wheel for each family member (in the
    // order of the director's players; a member with none drives unseen) and the
    // passenger's figure.
    std::vector<fd::GameObjectRef> drivers_in_car;
    fd::GameObjectRef passenger_in_car;

    // After every start of the scene, so a level's props shown at their start do not undo it.
    void after_every_start();

    // ---- operations ----------------------------------------------------------------------
    void enable_car_controls(fd::GameObjectRef player);
    void disable_car_controls(fd::GameObjectRef player);
    void change_car_pos(fd::GameObjectRef pos);
    void stop_car_speed(fd::GameObjectRef car);
    void car_ui_presses(fd::GameObjectRef obj);
    void car_ui_released(fd::GameObjectRef obj);

    // The walker goes and the same member shows at the wheel, moving with the car.
    void get_in_car(fd::GameObject& player);

    // ---- checkpoint ------------------------------------------------------------------------
    // How the car stands now, for the restart that reloads the scene.
    void keep_for_checkpoint(int32_t level, int32_t trigger);
    // What the last restart kept, cleared as it is taken.
    static CarAtCheckpoint take_checkpoint();
    void resume_at_checkpoint(const CarAtCheckpoint& car);

    // Its fields and operations, bound under the director's type (`gameMan`).
    static void bind(fd::Bind<LevelDirector>::Part<CarSwitch> b);

private:
    LevelDirector& director_;
    int8_t passenger_after_start_ = -1;            // 0 or 1: set the passenger so once every start has run
    bool getting_in_ = false, getting_out_ = false;  // the half second before the switch

    fd::GameObject* driver_in_car_of(const fd::GameObject& player) const;
    void car_door_sound();
    fd::Routine car_enabler_waiter(fd::GameObjectRef player);
    fd::Routine car_disabler_waiter(fd::GameObjectRef player);
};
