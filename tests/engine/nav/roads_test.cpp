// Routes over road nodes: the shorter way round a loop, and no route between islands.
#include <gtest/gtest.h>

#include "engine/nav/roads.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// A 100 x 40 loop: A(0,0) - B(100,0) - C(100,-40) - D(0,-40) - A, and an island E - F.
const char* kLoop = R"(
objects:
  - name: Roads
    children:
      - { name: A, transform: { position: [0, 0, 0] }, components: [{ type: RoadNode, links: [Roads/B] }] }
      - { name: B, transform: { position: [100, 0, 0] }, components: [{ type: RoadNode, links: [Roads/C] }] }
      - { name: C, transform: { position: [100, 0, -40] }, components: [{ type: RoadNode, links: [Roads/D] }] }
      - { name: D, transform: { position: [0, 0, -40] }, components: [{ type: RoadNode, links: [Roads/A] }] }
      - { name: E, transform: { position: [500, 0, 0] }, components: [{ type: RoadNode, links: [Roads/F] }] }
      - { name: F, transform: { position: [500, 0, 50] }, components: [{ type: RoadNode }] }
)";

class RoadsTest : public WorldTest {};

TEST_F(RoadsTest, RoutesTakeTheShorterWayRoundAndEndAtTheGoal) {
    load(kLoop);
    std::vector<Vec3> route;
    // From near A to near C: A-B-C (140) and A-D-C (140) tie; to near D the short way is A-D.
    ASSERT_TRUE(Roads::route({1, 0, 1}, {2, 0, -41}, route));
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[0].x, 0);
    EXPECT_EQ(route[1].z, -40);
    EXPECT_EQ(route[2].x, 2);  // the goal itself
    // Links named on one side go both ways: C to B.
    ASSERT_TRUE(Roads::route({100, 0, -40}, {99, 0, 1}, route));
    EXPECT_EQ(route.size(), 3u);
    EXPECT_EQ(route[1].x, 100);
    EXPECT_EQ(route[1].z, 0);
}

TEST_F(RoadsTest, NoRouteBetweenIslandsOrWithoutRoads) {
    load(kLoop);
    std::vector<Vec3> route{{1, 1, 1}};
    EXPECT_FALSE(Roads::route({0, 0, 0}, {500, 0, 49}, route));
    EXPECT_TRUE(route.empty());
    load("objects: []\n");
    EXPECT_FALSE(Roads::route({0, 0, 0}, {1, 0, 1}, route));
}

}  // namespace
}  // namespace fd::test
