// Town traffic and birds: round a loop of points in the right-hand lane, at their pace, and
// standing still with one line when there is no loop.
#include <gtest/gtest.h>

#include <cmath>

#include "support/fixture.h"
#include "world/route_follower.h"

namespace fd::test {
namespace {

// A 100 x 100 square driven anticlockwise seen from above: east along z = 0, then north.
const char* kSquare = R"(
objects:
  - name: Loop
    children:
      - { name: A, transform: { position: [0, 0, 0] } }
      - { name: B, transform: { position: [100, 0, 0] } }
      - { name: C, transform: { position: [100, 0, 100] } }
      - { name: D, transform: { position: [0, 0, 100] } }
  - name: Car
    components:
      - { type: RouteFollower, points: [Loop/A, Loop/B, Loop/C, Loop/D], speed: 36, sideOffset: 1.75 }
)";

class RouteFollowerTest : public WorldTest {};

TEST_F(RouteFollowerTest, DrivesRoundTheLoopInTheRightLaneAtItsPace) {
    load(kSquare);
    frames(1);
    GameObject& car = *find("Car");
    // Sets out at A's corner of the lane: 1.75 m right of both sides that meet there.
    Vec3 start = car.transform().position();
    EXPECT_NEAR(start.x, -1.75f, 0.2f);
    EXPECT_NEAR(start.z, -1.75f, 0.01f);
    // 10 m/s along A-B for 5 s: 50 m on, in the lane right of travel (z = -1.75).
    seconds(5);
    Vec3 at = car.transform().position();
    EXPECT_NEAR(at.x, 48.5f, 1.5f);
    EXPECT_NEAR(at.z, -1.75f, 0.1f);
    EXPECT_NEAR(car.transform().forward().x, 1, 0.01f);
    // Round the corner at B and up the east side, right of travel there too (x = 101.75).
    seconds(10);
    at = car.transform().position();
    EXPECT_NEAR(at.x, 101.75f, 0.3f);
    EXPECT_NEAR(at.z, 45, 3);
    // After a whole round (414 m) it is on the first side again.
    seconds(31);
    at = car.transform().position();
    EXPECT_NEAR(at.z, -1.75f, 0.3f);
    EXPECT_NEAR(at.x, 44, 4);
}

TEST_F(RouteFollowerTest, ALoopOfFewerThanTwoPointsStandsStillAndSaysWhy) {
    for (const char* points : {"[]", "[Loop/A]"}) {
        SCOPED_TRACE(points);
        Engine::get().reset();
        Log::clear_capture();
        load(std::string("objects:\n  - name: Loop\n    children:\n      - { name: A, transform: { position: [5, 0, 5] } }\n"
                         "  - name: Car\n    components:\n      - { type: RouteFollower, points: ") +
             points + " }\n");
        seconds(2);
        EXPECT_EQ(find("Car")->transform().position(), (Vec3{0, 0, 0}));
        bool said = false;
        for (const auto& line : Log::captured()) said |= line.text.find("a loop needs at least two points") != std::string::npos;
        EXPECT_TRUE(said);
    }
}

}  // namespace
}  // namespace fd::test
