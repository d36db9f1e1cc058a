// Getting in and out of the car, its place and speed, the pedals, and the car kept
// across a checkpoint restart.
#include "level/car_switch.h"

#include "engine/actors/vehicle.h"
#include "engine/audio/audio.h"
#include "engine/ui/navhud.h"
#include "level/level_director.h"
#include "progress/game_state.h"
#include "tasks/task_step.h"

using namespace fd;

namespace {
CarAtCheckpoint& kept_car() { return game_held<CarAtCheckpoint>(); }
const bool registered = clear_on_reset<CarAtCheckpoint>("car at checkpoint");
}  // namespace

void CarSwitch::after_every_start() {
    if (passenger_after_start_ < 0) return;
    if (GameObject* passenger = passenger_in_car.get()) passenger->set_active(passenger_after_start_ == 1);
    passenger_after_start_ = -1;
}

// ---- getting in and out ---------------------------------------------------------------------

void CarSwitch::enable_car_controls(GameObjectRef player) {
    getting_in_ = true;
    start_routine(director_, car_enabler_waiter(player));
}

void CarSwitch::disable_car_controls(GameObjectRef player) {
    getting_out_ = true;
    start_routine(director_, car_disabler_waiter(player));
}

GameObject* CarSwitch::driver_in_car_of(const GameObject& player) const {
    const auto& players = director_.players_arr;
    for (size_t i = 0; i < players.size() && i < drivers_in_car.size(); ++i)
        if (players[i].get() == &player) return drivers_in_car[i].get();
    return nullptr;
}

void CarSwitch::get_in_car(GameObject& player) {
    player.set_active(false);
    NavHud::set_ride(car_player);
    if (GameObject* driver = driver_in_car_of(player)) driver->set_active(true);
    car_canvas->set_active(true);
    car_camera->set_active(true);
    director_.third_person_camera->set_active(false);
}

// The driver's door, on the car's own source.
void CarSwitch::car_door_sound() {
    if (GameObject* car = car_player.get())
        if (auto* door = car->get_component<AudioSource>()) door->play();
}

Routine CarSwitch::car_enabler_waiter(GameObjectRef player) {
    car_door_sound();
    co_await fd::wait(0.5);
    getting_in_ = false;
    get_in_car(*player);
    director_.screen.stop_end_level_fader();
}

Routine CarSwitch::car_disabler_waiter(GameObjectRef player) {
    car_door_sound();
    co_await fd::wait(0.5);
    getting_out_ = false;
    car_canvas->set_active(false);
    car_camera->set_active(false);
    // Out of the car: beside the driver's door, where the parked car is not in the way.
    if (!player->active_self())
        if (GameObject* car = car_player.get())
            if (auto* controller = car->get_component<VehicleController>()) controller->place_beside_driver_door(*player);
    if (GameObject* driver = driver_in_car_of(*player)) driver->set_active(false);
    player->set_active(true);
    NavHud::set_ride({});
    director_.third_person_camera->set_active(true);
    director_.screen.stop_end_level_fader();
}

// ---- place, speed and pedals ----------------------------------------------------------------

void CarSwitch::change_car_pos(GameObjectRef pos) {
    car_player->transform().set_position(pos->transform().position());
    car_player->transform().set_rotation(pos->transform().rotation());
}

void CarSwitch::stop_car_speed(GameObjectRef car) {
    if (auto* controller = car->get_component<VehicleController>()) controller->stop_car();
}

void CarSwitch::car_ui_presses(GameObjectRef obj) { obj->transform().rotate({30, 0, 0}); }

void CarSwitch::car_ui_released(GameObjectRef obj) { obj->transform().rotate({-30, 0, 0}); }

// ---- checkpoint -----------------------------------------------------------------------------

void CarSwitch::keep_for_checkpoint(int32_t level, int32_t trigger) {
    // The reload builds the car anew in its driveway: how it stood goes across with the keys.
    CarAtCheckpoint& car = kept_car();
    car = {};
    GameObject* body = car_player.get();
    if (!body) return;
    car.held = true;
    car.level = level;
    car.trigger = trigger;
    // Getting in counts as driving already, getting out as walking.
    car.driving = getting_in_ || (car_canvas->active_self() && !director_.level_character().active_self() && !getting_out_);
    GameObject* passenger = passenger_in_car.get();
    car.passenger = passenger && passenger->active_self();
    car.position = body->transform().position();
    car.rotation = body->transform().rotation();
}

CarAtCheckpoint CarSwitch::take_checkpoint() {
    const CarAtCheckpoint car = kept_car();
    kept_car() = {};
    return car;
}

// The car where it stood, clear of the other cars, and the member at the wheel when driving
// or when the step on is one only the car reaches.
void CarSwitch::resume_at_checkpoint(const CarAtCheckpoint& car) {
    car_player->transform().set_position(car.position);
    car_player->transform().set_rotation(car.rotation);
    if (auto* controller = car_player->get_component<VehicleController>()) controller->move_clear();
    const int32_t step = director_.curr_trigger;
    GameObject* resumed = step > 0 ? director_.triggers.at(director_.played_level())->child(step - 1) : nullptr;
    const TaskStep* task = resumed ? resumed->get_component<TaskStep>() : nullptr;
    const bool car_step = task && task->kind == StepKind::Drive;
    if (car.driving || car_step) get_in_car(director_.level_character());
    passenger_after_start_ = car.passenger ? 1 : 0;
}

void CarSwitch::bind(Bind<LevelDirector>::Part<CarSwitch> b) {
    using P = CarSwitch;
    b.field("carPlayer", &P::car_player)
        .field("rccCamera", &P::car_camera)
        .field("rccCanvas", &P::car_canvas)
        .field("driversInCar", &P::drivers_in_car)
        .field("passengerInCar", &P::passenger_in_car)
        .op("enableRccControls", &P::enable_car_controls)
        .op("disableRccControls", &P::disable_car_controls)
        .op("_changeCarPos", &P::change_car_pos)
        .op("__stopCarSpeed", &P::stop_car_speed)
        .op("__carUiPresses", &P::car_ui_presses)
        .op("__carUiReleased", &P::car_ui_released);
}
