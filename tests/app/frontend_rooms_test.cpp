// Rooms and their openings as the window gathers them: world boxes, openings to their
// room, and the scene values a room cannot be made of.
#include <gtest/gtest.h>

#include "app/frontend/scene_view.h"
#include "support/fixture.h"

namespace fd::frontend {
namespace {

using FrontendRooms = test::WorldTest;

void expect_box(const Bounds& b, Vec3 min, Vec3 max, const char* what) {
    EXPECT_NEAR(b.min.x, min.x, 1e-4f) << what;
    EXPECT_NEAR(b.min.y, min.y, 1e-4f) << what;
    EXPECT_NEAR(b.min.z, min.z, 1e-4f) << what;
    EXPECT_NEAR(b.max.x, max.x, 1e-4f) << what;
    EXPECT_NEAR(b.max.y, max.y, 1e-4f) << what;
    EXPECT_NEAR(b.max.z, max.z, 1e-4f) << what;
}

TEST_F(FrontendRooms, ARoomAndItsOpeningsStandInTheWorldAsTheirObjectsDo) {
    // A shed 4 wide and 6 deep turned a quarter, its window two levels down; an opening
    // under no room, and a room turned by 30 degrees, are left out.
    load(R"(
objects:
  - name: Shed
    transform: { position: [10, 0, 0], rotation: [0, 90, 0] }
    components: [{ type: Room, center: [0, 1, 0], size: [4, 2, 6], wall: 0.25, openTop: true }]
    children:
      - name: Front
        transform: { position: [0, 0, -3] }
        children:
          - { name: Window, transform: { position: [0, 1, 0] }, components: [{ type: Opening, size: [1, 0.8, 0.25] }] }
  - { name: Stray, components: [{ type: Opening, size: [1, 1, 1] }] }
  - name: Askew
    transform: { rotation: [0, 30, 0] }
    components: [{ type: Room, size: [4, 2, 4] }]
)");
    SceneSnapshot s;
    gather_scene(s);
    ASSERT_EQ(s.rooms.size(), 1u);
    expect_box(s.rooms[0].outer, {7, 0, -2}, {13, 2, 2}, "outer");
    expect_box(s.rooms[0].inner, {7.25f, 0, -1.75f}, {12.75f, 2, 1.75f}, "inner");
    EXPECT_TRUE(s.rooms[0].open_top);
    ASSERT_EQ(s.openings.size(), 1u);
    EXPECT_EQ(s.openings[0].room, 0u);
    expect_box(s.openings[0].box, {6.875f, 0.6f, -0.5f}, {7.125f, 1.4f, 0.5f}, "window");
}

TEST_F(FrontendRooms, ARoomOfNoShapeIsReportedAndHidesNothing) {
    struct Case {
        const char* room;
        const char* line;
    } cases[] = {
        {"{ type: Room, size: [4, -1, 4] }", "R (Room): size [4, -1, 4] with walls 0.15 thick is not a room; it hides nothing"},
        {"{ type: Room, size: [4, 2, 4], wall: 2 }", "R (Room): size [4, 2, 4] with walls 2 thick is not a room; it hides nothing"},
    };
    for (const Case& c : cases) {
        Log::clear_capture();
        load(std::string("objects:\n  - { name: R, components: [") + c.room + "] }\n");
        EXPECT_TRUE(logged(c.line)) << c.room;
        SceneSnapshot s;
        gather_scene(s);
        EXPECT_TRUE(s.rooms.empty()) << c.room;
    }
    load("objects:\n  - { name: O, components: [{ type: Opening, size: [1, -2, 1] }] }\n");
    EXPECT_TRUE(logged("O (Opening): size [1, -2, 1] is not a size; the opening is shut"));
}

}  // namespace
}  // namespace fd::frontend
