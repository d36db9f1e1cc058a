// Paths on the navigation mesh: around an obstacle, through a doorway, none through a
// closed one, and a tile rebuilt when the door opens.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/navmesh.h"

namespace fd {
namespace {

Mat4 at(Vec3 p) { return Mat4::trs(p, Quat{}, {1, 1, 1}); }

// A 20 x 20 m floor with a wall across it at z = 0 (0.2 thick, 2.8 high) and a doorway
// 1.2 wide at x = 4 that a door may fill.
NavGeometry room(bool door_closed) {
    NavGeometry g;
    g.add_box(at({0, -0.1f, 0}), {}, {20, 0.2f, 20});
    g.add_box(at({-3.3f, 1.4f, 0}), {}, {13.4f, 2.8f, 0.2f});  // x -10 .. 3.4
    g.add_box(at({7.3f, 1.4f, 0}), {}, {5.4f, 2.8f, 0.2f});    // x 4.6 .. 10
    if (door_closed) g.add_box(at({4, 1.05f, 0}), {}, {1.2f, 2.1f, 0.1f});
    return g;
}

float length(const std::vector<Vec3>& path) {
    float n = 0;
    for (size_t i = 1; i < path.size(); ++i) n += (path[i] - path[i - 1]).length();
    return n;
}

TEST(NavMesh, APathGoesThroughTheDoorwayAndNotThroughTheWall) {
    NavMesh nav;
    ASSERT_TRUE(nav.build(room(false), NavConfig{.tile = 8}));
    EXPECT_GT(nav.tile_count(), 1);
    std::vector<Vec3> path;
    ASSERT_TRUE(nav.find_path({-4, 0, -5}, {-4, 0, 5}, path));
    EXPECT_NEAR(path.front().x, -4, 0.3f);
    EXPECT_NEAR(path.back().z, 5, 0.3f);
    // The straight line is 10 m; the way round by the doorway at x = 4 is about 19 m.
    EXPECT_GT(length(path), 17.0f);
    bool through_door = false;
    for (const Vec3& p : path) through_door |= std::fabs(p.z) < 0.6f && std::fabs(p.x - 4) < 0.7f;
    EXPECT_TRUE(through_door);
}

TEST(NavMesh, AClosedDoorCutsThePathUntilItsTileIsRebuilt) {
    NavMesh nav;
    ASSERT_TRUE(nav.build(room(true), NavConfig{.tile = 8}));
    std::vector<Vec3> path;
    EXPECT_FALSE(nav.find_path({-4, 0, -5}, {-4, 0, 5}, path));
    EXPECT_TRUE(nav.find_path({-4, 0, -5}, {6, 0, -3}, path));  // same side: fine

    uint64_t before = nav.builds();
    nav.rebuild_area(room(false), {3, 0, -1}, {5, 0, 1});
    EXPECT_LE(nav.builds() - before, 4u);  // only the tiles round the door
    EXPECT_TRUE(nav.find_path({-4, 0, -5}, {-4, 0, 5}, path));
}

TEST(NavMesh, ObstaclesAreWalkedAroundAndLowStepsClimbed) {
    NavGeometry g;
    g.add_box(at({0, -0.1f, 0}), {}, {20, 0.2f, 20});
    g.add_box(at({0, 0.4f, 0}), {}, {2, 0.8f, 2});         // a table-high block in the way
    g.add_box(at({0, 0.085f, 6}), {}, {20, 0.17f, 4});     // a 0.17 m step up, z 4..8
    NavMesh nav;
    ASSERT_TRUE(nav.build(g, NavConfig{.tile = 8}));
    std::vector<Vec3> path;
    ASSERT_TRUE(nav.find_path({0, 0, -4}, {0, 0, 3}, path));
    for (const Vec3& p : path) EXPECT_FALSE(std::fabs(p.x) < 1.2f && std::fabs(p.z) < 1.2f) << p.x << " " << p.z;
    ASSERT_TRUE(nav.find_path({0, 0, 3}, {0, 0.17f, 7}, path));
    EXPECT_NEAR(path.back().y, 0.17f, 0.15f);
}

TEST(NavMesh, APreparedMeshBuildsOnlyTheTilesAPathNeeds) {
    NavMesh nav;
    ASSERT_TRUE(nav.prepare(room(false), NavConfig{.tile = 4}));
    EXPECT_EQ(nav.tile_count(), 0);
    std::vector<Vec3> path;
    nav.ensure_area(room(false), {-6, 0, -6}, {-2, 0, -2});
    EXPECT_TRUE(nav.find_path({-5, 0, -5}, {-3, 0, -3}, path));
    int few = nav.tile_count();
    EXPECT_LE(few, 9);
    EXPECT_FALSE(nav.find_path({-5, 0, -5}, {-4, 0, 5}, path));  // the far side is not built yet
    nav.ensure_area(room(false), {-10, 0, -10}, {10, 0, 10});
    EXPECT_GT(nav.tile_count(), few);
    EXPECT_TRUE(nav.find_path({-5, 0, -5}, {-4, 0, 5}, path));
}

TEST(NavMesh, NothingWalkableBuildsNothingAndFindsNothing) {
    NavMesh nav;
    EXPECT_FALSE(nav.build(NavGeometry{}));
    std::vector<Vec3> path{{1, 2, 3}};
    EXPECT_FALSE(nav.find_path({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_TRUE(path.empty());
    Vec3 p;
    EXPECT_FALSE(nav.nearest_point({0, 0, 0}, 1, p));
}

}  // namespace
}  // namespace fd
