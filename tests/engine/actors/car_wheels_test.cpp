// The car's wheels: rolling as far as the car goes, steering towards the driver's input.
#include "engine/actors/car_wheels.h"

#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// No drag and no pedals: the car keeps the speed a case gives it.
const char* kCar = R"(
objects:
  - name: Car
    components:
      - { type: VehicleController, drag: 0, fullGripSpeed: 1000 }
      - { type: CarWheels, wheels: [Car/Front/Spin, Car/Rear], steered: [Car/Front], radius: 0.325 }
    children:
      - name: Front
        transform: { position: [-0.8, 0.325, 1.35] }
        children:
          - name: Spin
      - name: Rear
        transform: { position: [-0.8, 0.325, -1.35], rotation: [0, 180, 0] }
)";

class CarWheelsTest : public WorldTest {
protected:
    // Key state lives in Input, not in the fixture, so a key left down could steer the car of a
    // later test.
    void TearDown() override {
        Input::set_key(Key::Left, false);
        Input::set_key(Key::Right, false);
        WorldTest::TearDown();
    }
    CarWheels& wheels() { return *find("Car")->get_component<CarWheels>(); }
};

TEST_F(CarWheelsTest, WheelsRollWithTheSpeedAndTheFrontPairSteers) {
    // Dividing by 3.6 turns km/h into m/s, and by the radius 0.325 into radians a second, about
    // 48.97 degrees a second per km/h. At 36 km/h a tenth of a second gives 176.3 degrees.
    constexpr float kRoll = 1 / 3.6f / 0.325f * kRadToDeg;  // degrees per second per km/h
    struct Case {
        const char* name;
        float kmh;
        bool left, right;
        double seconds;
        // The spin angle is expected within one turn, from 0 up to 360: 18 km/h backwards for 0.1
        // s is -88.1, so 271.9, and 20 km/h for a second is 979.4, so 259.4. Steering reaches 15
        // degrees in 0.1 s and stops at 30.
        float spin, steer;
    } cases[] = {
        {"standing still", 0, false, false, 1, 0, 0},
        {"rolling forwards", 36, false, false, 0.1, 36 * kRoll * 0.1f, 0},
        {"rolling backwards", -18, false, false, 0.1, 360 - 18 * kRoll * 0.1f, 0},
        {"steering right swings at its pace", 0, false, true, 0.1, 0, 15},
        {"full lock stops at the limit", 0, false, true, 1, 0, 30},
        {"steering left", 20, true, false, 1, std::fmod(20 * kRoll, 360.0f), -30},
        {"both keys: straight", 0, true, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(kCar);
        find("Car")->get_component<VehicleController>()->speed = c.kmh;
        Input::set_key(Key::Left, c.left);
        Input::set_key(Key::Right, c.right);
        seconds(c.seconds);
        EXPECT_NEAR(wheels().spin_angle(), c.spin, 0.5f);
        EXPECT_NEAR(wheels().steer_angle(), c.steer, 0.5f);
        Quat roll = Quat::axis_angle({1, 0, 0}, c.spin);
        // Steering turns the outer Front object and rolling turns its child Spin, so the axle
        // swings with the steering and the two rotations can be checked apart.
        EXPECT_LT(angle_between(find("Car/Front")->transform().local_rotation, Quat::axis_angle({0, 1, 0}, c.steer)), 0.5f);
        EXPECT_LT(angle_between(find("Car/Front/Spin")->transform().local_rotation, roll), 0.5f);
        // A part placed turned keeps its placing and rolls about its own axle.
        EXPECT_LT(angle_between(find("Car/Rear")->transform().local_rotation, Quat::euler({0, 180, 0}) * roll), 0.5f);
    }
}

TEST_F(CarWheelsTest, WithoutACarItSaysSoAndTurnsNothing) {
    load(R"(
objects:
  - name: Cart
    components: [{ type: CarWheels, wheels: [Cart/Wheel] }]
    children: [{ name: Wheel }]
)");
    // Cart has CarWheels but no VehicleController, so there is no speed to roll by; the wheel must
    // keep its placing through ten frames.
    frames(10);
    EXPECT_TRUE(logged("CarWheels on Cart needs a VehicleController beside it"));
    EXPECT_LT(angle_between(find("Cart/Wheel")->transform().local_rotation, Quat::identity()), 1e-3f);
}

}  // namespace
}  // namespace fd::test
