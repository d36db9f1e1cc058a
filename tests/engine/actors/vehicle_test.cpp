// The car: pedals, drag, reverse, gears, steering by speed, walls and the stop operation.
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/actors/vehicle.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// The numbers are chosen for easy sums. Speeds are in km/h and rates in km/h per second, so at 60
// frames a second one frame of throttle adds 10/60. The gears the tests expect fit bands of
// maxSpeed / gearCount = 10 km/h: 15 gives gear 1, 45 gives gear 4, and 50 stays in 4.
const char* kCar = R"(
objects:
  - name: Car
    tag: playerCar
    components:
      - type: VehicleController
        acceleration: 10
        brakeDeceleration: 40
        drag: 5
        maxSpeed: 50
        maxReverseSpeed: 20
        gearCount: 5
        steerRate: 60
        fullGripSpeed: 10
)";

class VehicleTest : public WorldTest {
protected:
    VehicleController& car() { return *find("Car")->get_component<VehicleController>(); }
    // Sets all four keys on each call, so a key left out is released and no case inherits a pedal
    // from the one before.
    void hold(bool up, bool down, bool left = false, bool right = false) {
        Input::set_key(Key::Up, up);
        Input::set_key(Key::Down, down);
        Input::set_key(Key::Left, left);
        Input::set_key(Key::Right, right);
    }
};

// Each case is speed plus rate times time: braking from 30 for 24 frames (0.4 s) gives 30 - 40 *
// 0.4 = 14. From 30.3 the brake takes 40/60 a frame and reaches zero in the 46th; that frame ends
// at 0, which leaves 14 frames of reverse at 10/60 each.
TEST_F(VehicleTest, PedalsAndDragChangeSpeedAndGear) {
    struct Case {
        const char* name;
        float start;
        bool up, down;
        int frames;
        float speed;
        int gear;
    } cases[] = {
        {"throttle from rest", 0, true, false, 90, 15, 1},
        {"throttle stops at the top speed", 0, true, false, 600, 50, 4},
        {"brake slows", 30, false, true, 24, 14, 1},
        {"brake to a stop, then reverse", 30.3f, false, true, 60, -14 * 10 / 60.0f, -1},
        {"reverse stops at its top speed", 0, false, true, 300, -20, -1},
        {"throttle brakes a reversing car first", -10, true, false, 6, -6, -1},
        {"coasting loses speed to drag", 20, false, false, 90, 12.5f, 1},
        {"coasting ends at rest, not backwards", 20, false, false, 600, 0, 0},
        {"coasting backwards ends at rest too", -10, false, false, 600, 0, 0},
        {"both pedals coast", 20, true, true, 90, 12.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(kCar);
        frames(1);
        car().speed = c.start;
        hold(c.up, c.down);
        frames(c.frames);
        EXPECT_NEAR(car().speed, c.speed, 0.01f);
        EXPECT_EQ(car().current_gear, c.gear);
    }
}

TEST_F(VehicleTest, CarDrivesAlongItsOwnForwardAxis) {
    load(R"(
objects:
  - name: Car
    transform: { rotation: [0, 90, 0] }
    components: [{ type: VehicleController, acceleration: 10 }]
)");
    hold(true, false);
    frames(120);
    // Distance is the sum of the speeds of each frame: 10 km/h per second for 2 s.
    float expect = 0;
    // The speed rises before the car moves in each frame, so the sum starts at i = 1 and comes to
    // about 5.60 m. The smooth formula a * t * t / 2 gives 5.56 m, which the 0.01 tolerance would
    // reject.
    for (int i = 1; i <= 120; ++i) expect += (10.0f * i / 60) / 3.6f / 60;
    Vec3 p = find("Car")->transform().position();
    EXPECT_NEAR(p.x, expect, 0.01f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
}

// The pedals are up, so drag takes 5 km/h during the second. The starting speeds allow for it: 20
// falls to 15 and -15 to -10, which keeps full grip and the whole steerRate of 60 degrees.
TEST_F(VehicleTest, SteeringNeedsSpeedAndReversesWhenBacking) {
    struct Case {
        float speed;
        bool left, right;
        float yaw_change;  // after one second
    } cases[] = {
        {0, false, true, 0},      // a standing car does not turn
        {20, false, true, 60},    // full grip above 10 km/h
        {20, true, false, -60},
        {-15, false, true, -60},  // backing with the wheel right turns the nose left
        {20, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " left " << c.left << " right " << c.right);
        world().reset();
        load(kCar);
        frames(1);
        car().speed = c.speed;
        hold(false, false, c.left, c.right);
        frames(60);
        Vec3 f = find("Car")->transform().forward();
        EXPECT_NEAR(std::atan2(f.x, f.z) * kRadToDeg, c.yaw_change, 0.5f);
    }
}

TEST_F(VehicleTest, SolidCollidersStopTheCarDead) {
    load(std::string(kCar) + R"(
  - name: Wall
    transform: { position: [0, 1, 10] }
    components: [{ type: BoxCollider, size: [10, 2, 1] }]
)");
    hold(true, false);
    seconds(5);
    // The body's front is 2.1 m ahead of the car; the wall's face is at 9.5.
    float z = find("Car")->transform().position().z;
    EXPECT_LE(z, 7.4f);
    EXPECT_GT(z, 7.1f);
    // One frame of drag takes only 5/60 km/h, so an exact 0 here shows that the wall had already
    // taken the speed, not the coasting.
    hold(false, false);
    frames(1);
    EXPECT_EQ(car().speed, 0);
}

TEST_F(VehicleTest, StopZeroesSpeedAndGearAndTheCarStaysPut) {
    load(kCar);
    frames(1);
    car().speed = 45;
    frames(1);
    EXPECT_EQ(car().current_gear, 4);
    // No frame runs between this call and the two checks, so it must clear the gear itself and not
    // leave that to the next update.
    car().stop_car();
    EXPECT_EQ(car().speed, 0);
    EXPECT_EQ(car().current_gear, 0);
    Vec3 at = find("Car")->transform().position();
    frames(30);
    EXPECT_EQ(find("Car")->transform().position(), at);
}

// The parked car is inactive at first, so a second of throttle must leave its speed at 0. Once
// both cars are active, the one switched on last is the one reported; with both off the result is
// null.
TEST_F(VehicleTest, OnlyActiveCarsTakeThePedalsAndCount) {
    load(std::string(kCar) + R"(
  - name: Parked
    active: false
    components: [{ type: VehicleController }]
)");
    EXPECT_EQ(VehicleController::active(), &car());
    hold(true, false);
    frames(60);
    EXPECT_EQ(find("Parked")->get_component<VehicleController>()->speed, 0);
    find("Parked")->set_active(true);
    EXPECT_EQ(VehicleController::active(), find("Parked")->get_component<VehicleController>());
    find("Car")->set_active(false);
    find("Parked")->set_active(false);
    EXPECT_EQ(VehicleController::active(), nullptr);
}

}  // namespace
}  // namespace fd::test
