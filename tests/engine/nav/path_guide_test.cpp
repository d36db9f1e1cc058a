// The path guide: the way round a wall and a table to the marker, laid on the floor and
// told to the marker's arrow; along the roads at the wheel.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/animation/tween.h"
#include "engine/nav/path_guide.h"
#include "engine/ui/navhud.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// A 40 x 40 m yard, a wall across it at z = 4 with a door-wide doorway at x = 6, a table
// before the wall on the straight line, and the marker behind the wall.
const char* kYard = R"(
objects:
  - name: Camera
    components: [{ type: ThirdPersonCamera, pitch: 0 }]
  - name: Floor
    transform: { position: [0, -0.5, 0] }
    components: [{ type: BoxCollider, size: [40, 1, 40] }]
  - name: WallLeft
    transform: { position: [-7.225, 1.4, 4] }
    components: [{ type: BoxCollider, size: [25.55, 2.8, 0.2] }]
  - name: WallRight
    transform: { position: [13.225, 1.4, 4] }
    components: [{ type: BoxCollider, size: [13.55, 2.8, 0.2] }]
  - name: Table
    transform: { position: [0, 0.4, 2] }
    components: [{ type: BoxCollider, size: [2, 0.8, 1] }]
  - name: Mother
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement }
  - name: Goal
    transform: { position: [0, 0, 8] }
    components:
      - { type: BoxCollider, isTrigger: true, center: [0, 1, 0], size: [1, 2, 1] }
      - { type: NavMarker, offset: [0, 0, 0] }
  - name: Guide
    components: [{ type: PathGuide, dashes: 60 }]
)";

float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class PathGuideTest : public WorldTest {
protected:
    PathGuide& guide() { return *find("Guide")->get_component<PathGuide>(); }
    // The laid dashes, in order from the feet.
    std::vector<Vec3> dashes() {
        std::vector<Vec3> out;
        for (int i = 0; GameObject* d = find("Guide")->child(i); ++i)
            if (d->active_self()) out.push_back(d->transform().position());
        return out;
    }
};

TEST_F(PathGuideTest, TheWayGoesThroughTheDoorwayAndRoundTheTable) {
    load(kYard);
    NavHud::set_player(find("Mother"));
    frames(2);
    const PathGuide& g = guide();
    ASSERT_GE(g.way().size(), 3u);
    EXPECT_LT(ground(g.way().front(), {0, 0, 0}), 0.05f);  // from her feet
    EXPECT_LT(ground(g.way().back(), {0, 0, 8}), 0.05f);   // to the marker
    // Where it crosses the wall it is in the doorway.
    for (size_t i = 0; i + 1 < g.way().size(); ++i) {
        Vec3 a = g.way()[i], b = g.way()[i + 1];
        if ((a.z - 4) * (b.z - 4) >= 0) continue;
        float x = a.x + (b.x - a.x) * (4 - a.z) / (b.z - a.z);
        EXPECT_NEAR(x, 6, 0.45f);
    }
    // Longer than the straight line, and no shorter than by the doorway.
    const float by_door = ground({0, 0, 0}, {6, 0, 4}) + ground({6, 0, 4}, {0, 0, 8});
    EXPECT_GT(g.length(), by_door - 0.5f);
    EXPECT_LT(g.length(), by_door + 2.0f);

    // The dashes lie on the floor, spaced along the way, none on the table or in the wall.
    std::vector<Vec3> d = dashes();
    ASSERT_GE(d.size(), 8u);
    for (Vec3 p : d) {
        EXPECT_LT(p.y, 0.2f);  // the mesh keeps within a cell of the floor
        EXPECT_FALSE(std::fabs(p.x) < 1.0f && std::fabs(p.z - 2) < 0.5f) << p.x << " " << p.z;
        EXPECT_FALSE(std::fabs(p.z - 4) < 0.1f && std::fabs(p.x - 6) > 0.45f) << p.x << " " << p.z;
    }
    for (size_t i = 1; i < d.size(); ++i) EXPECT_LT(ground(d[i - 1], d[i]), 0.81f);

    // The marker's arrow: the distance along the way, turned to the way's next bend
    // (towards the doorway, to her right front), not to the marker straight ahead.
    std::vector<NavPointer> ptrs;
    NavHud::pointers(0, ptrs);
    ASSERT_EQ(ptrs.size(), 1u);
    EXPECT_TRUE(ptrs[0].routed);
    EXPECT_TRUE(ptrs[0].around);
    EXPECT_NEAR(ptrs[0].distance, g.length(), 0.01f);
    EXPECT_GT(ptrs[0].bearing, 20);
    EXPECT_LT(ptrs[0].bearing, 90);
}

// The mesh round the start is made on a worker: the first way after a load is found from
// the worker's tiles, none built on the main thread. Replaying runs wait for the worker and
// have the way in the first frame; in the window the first frames go on without a way,
// and the way is there once the worker is done.
TEST_F(PathGuideTest, TheFirstWayAfterALoadIsMadeOnTheWorker) {
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "in the window" : "replaying");
        world().reset();
        world().scenes().set_frames_run_during_reads(window);
        load(kYard);
        NavHud::set_player(find("Mother"));
        frames(1);
        const WalkableWorld& walkable = guide().walkable();
        if (!window) EXPECT_GE(guide().way().size(), 3u) << "the way round the wall at once";
        for (int i = 0; i < 500 && walkable.tiles_from_worker() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frames(1);
        }
        frames(1);
        EXPECT_GT(walkable.tiles_from_worker(), 0u);
        EXPECT_EQ(walkable.tiles_built_here(), 0u) << "a frame built the mesh itself";
        ASSERT_GE(guide().way().size(), 3u);
        EXPECT_LT(ground(guide().way().back(), {0, 0, 8}), 0.05f);
        // Walked on round the yard, the way keeps coming from the worker's tiles.
        find("Mother")->transform().set_position({-15, 0, -15});
        frames(1);
        EXPECT_EQ(walkable.tiles_built_here(), 0u);
    }
}

// A door that shuts the doorway in the window: the tiles by it are made again on the
// worker, the old ones serving meanwhile; then the way no longer goes through it.
TEST_F(PathGuideTest, InTheWindowADoorThatShutsIsMendedOnTheWorker) {
    world().scenes().set_frames_run_during_reads(true);
    load(std::string(kYard) + R"(
  - name: Door
    transform: { position: [6, 1.4, 14] }
    components:
      - { type: BoxCollider, size: [1.2, 2.8, 0.3] }
      - { type: TweenAnimation, property: position, from: [6, 1.4, 14], to: [6, 1.4, 4], duration: 0.1 }
)");
    NavHud::set_player(find("Mother"));
    const WalkableWorld& walkable = guide().walkable();
    auto wait_for_worker = [&](uint64_t tiles) {
        for (int i = 0; i < 500 && walkable.tiles_from_worker() <= tiles; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            frames(1);
        }
        frames(1);
    };
    frames(1);
    wait_for_worker(0);
    ASSERT_GE(guide().way().size(), 3u) << "through the open doorway";
    const uint64_t before = walkable.tiles_from_worker();
    find("Door")->get_component<TweenAnimation>()->play();
    seconds(0.7);  // shut, and seen shut
    EXPECT_GE(guide().way().size(), 3u) << "the old tiles serve while the new are made";
    wait_for_worker(before);
    seconds(0.3);
    EXPECT_GT(walkable.tiles_from_worker(), before);
    EXPECT_EQ(walkable.tiles_built_here(), 0u) << "a frame mended the mesh itself";
    // Round the end of the wall, or none: never through the shut door.
    const std::vector<Vec3>& way = guide().way();
    for (size_t i = 0; i + 1 < way.size(); ++i) {
        Vec3 a = way[i], b = way[i + 1];
        if ((a.z - 4) * (b.z - 4) >= 0) continue;
        float x = a.x + (b.x - a.x) * (4 - a.z) / (b.z - a.z);
        EXPECT_GT(std::fabs(x - 6), 2.0f) << "through the shut door";
    }
}

TEST_F(PathGuideTest, TheWayKeepsUpWithTheWalkerAndGoesWithTheGoal) {
    load(kYard);
    NavHud::set_player(find("Mother"));
    frames(2);
    const float before = guide().length();
    // A step towards the doorway shortens the way by about as much at once.
    find("Mother")->transform().set_position({1, 0, 0.5f});
    frames(1);
    EXPECT_NEAR(guide().length(), before - ground({0, 0, 0}, {1, 0, 0.5f}), 0.5f);
    EXPECT_LT(ground(guide().way().front(), {1, 0, 0.5f}), 0.05f);
    // No marker shown: no way, no dash, a plain arrow.
    find("Goal")->get_component<NavMarker>()->set_enabled(false);
    frames(1);
    EXPECT_TRUE(guide().way().empty());
    EXPECT_TRUE(dashes().empty());
    // On this side of the wall the way is straight, and the marker's pin stands on it.
    find("Goal")->transform().set_position({3, 0, 1});
    find("Goal")->get_component<NavMarker>()->set_enabled(true);
    frames(1);
    std::vector<NavPointer> ptrs;
    NavHud::pointers(0, ptrs);
    ASSERT_EQ(ptrs.size(), 1u);
    EXPECT_FALSE(ptrs[0].around);
    EXPECT_NEAR(ptrs[0].distance, ground({1, 0, 0.5f}, {3, 0, 1}), 0.1f);
}

// At the wheel: along the road points, on the road, not across the block between them.
TEST_F(PathGuideTest, AtTheWheelTheWayFollowsTheRoads) {
    load(R"(
objects:
  - name: Roads
    children:
      - { name: A, transform: { position: [0, 0, 0] }, components: [{ type: RoadNode, links: [Roads/B] }] }
      - { name: B, transform: { position: [100, 0, 0] }, components: [{ type: RoadNode, links: [Roads/C] }] }
      - { name: C, transform: { position: [100, 0, 60] }, components: [{ type: RoadNode }] }
  - name: Floor
    transform: { position: [50, -0.5, 30] }
    components: [{ type: BoxCollider, size: [240, 1, 200] }]
  - name: Car
    transform: { position: [5, 0, 0], rotation: [0, 90, 0] }
    components: [{ type: VehicleController }]
  - name: Goal
    transform: { position: [100, 0, 55] }
    components: [{ type: NavMarker }]
  - name: Guide
    components: [{ type: PathGuide }]
)");
    frames(2);
    const PathGuide& g = guide();
    EXPECT_TRUE(g.driving());
    ASSERT_GE(g.way().size(), 3u);
    EXPECT_NEAR(g.length(), 95 + 60 + 5, 1.0f);  // B, C, then back to the goal
    std::vector<Vec3> d = dashes();
    ASSERT_GE(d.size(), 10u);
    for (Vec3 p : d) EXPECT_TRUE(std::fabs(p.z) < 0.5f || std::fabs(p.x - 100) < 0.5f) << p.x << " " << p.z;
}

}  // namespace
}  // namespace fd::test
