// Trigger volumes: enter and exit events with a tag filter, and sphere shapes.
#include <gtest/gtest.h>

#include "engine/physics/triggers.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// Checks which contacts make a TriggerEvents fire by reading what its actions log: onEnter and
// onExit call SceneActions.log on the object Log, and the tests count the "in" and "out" lines
// after stepping frames. The scene built here holds a 4 m trigger box centred at z = 10 and a Body
// that starts at the origin, outside it. Moving a body only sets its position, so a frame has to
// run before the counts are read. Tests that load several scenes in a loop first reset the world
// and clear the captured log, or counts would add up across cases.
std::string zone_scene(const std::string& filter, const std::string& body_tag,
                       const std::string& body = "[{ type: Rigidbody }, { type: BoxCollider, size: [1, 1, 1] }]") {
    return R"(
objects:
  - name: Log
    components: [{ type: SceneActions }]
  - name: Zone
    transform: { position: [0, 0, 10] }
    components:
      - { type: BoxCollider, isTrigger: true, size: [4, 4, 4] }
      - type: TriggerEvents
        tag: ")" + filter + R"("
        onEnter: [{ target: Log, call: SceneActions.log, arg: "in" }]
        onExit: [{ target: Log, call: SceneActions.log, arg: "out" }]
  - name: Body
    tag: ")" + body_tag + R"("
    components: )" + body + "\n";
}

class TriggersTest : public WorldTest {
protected:
    void place(const std::string& who, Vec3 p) { find(who)->transform().set_position(p); }
};

TEST_F(TriggersTest, EnterAndExitFireOncePerContactForAcceptedTags) {
    struct Case {
        const char* filter;
        const char* tag;
        int fires;
    } cases[] = {{"", "Player", 1}, {"", "", 1}, {"playerCar", "playerCar", 1}, {"playerCar", "Player", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter \"" << c.filter << "\" tag \"" << c.tag << "\"");
        world().reset();
        Log::clear_capture();
        load(zone_scene(c.filter, c.tag));
        // The body reaches z = 0.5 and the zone begins at z = 8, so an "in" counted later can only
        // come from the move.
        frames(1);
        EXPECT_EQ(count_logged("in"), 0);
        place("Body", {0, 0, 10});
        frames(1);
        EXPECT_EQ(count_logged("in"), c.fires);
        frames(10);  // staying inside is one contact
        EXPECT_EQ(count_logged("in"), c.fires);
        EXPECT_EQ(count_logged("out"), 0);
        place("Body", {0, 0, 0});
        frames(1);
        EXPECT_EQ(count_logged("out"), c.fires);
    }
}

TEST_F(TriggersTest, ObjectsWithoutABodyNeverTouchTriggers) {
    load(R"(
objects:
  - name: Log
    components: [{ type: SceneActions }]
  - name: Zone
    components:
      - { type: SphereCollider, isTrigger: true, radius: 2 }
      - type: TriggerEvents
        onEnter: [{ target: Log, call: SceneActions.log, arg: "in" }]
  - name: Crate
    components: [{ type: BoxCollider }]
)");
    // Crate and Zone both stand at the origin and overlap from the start, and no tag filter is
    // set: only the missing Rigidbody keeps the trigger quiet.
    frames(3);
    EXPECT_EQ(count_logged("in"), 0);
}

TEST_F(TriggersTest, ARigidbodyAddedLaterMakesItsCollidersTouchTriggers) {
    load(zone_scene("", "", "[{ type: BoxCollider, size: [1, 1, 1] }]"));
    place("Body", {0, 0, 10});
    frames(2);
    EXPECT_EQ(count_logged("in"), 0);
    // The body is not moved here: the new component alone must turn the overlap that already
    // exists into an enter.
    find("Body")->add_component<Rigidbody>();
    frames(1);
    EXPECT_EQ(count_logged("in"), 1);
    place("Body", {0, 0, 0});  // a body now: followed every frame
    frames(1);
    EXPECT_EQ(count_logged("out"), 1);
}

TEST_F(TriggersTest, SphereCountsOnlyWhatReachesTheBallNotItsBox) {
    // Radius 1 on an object scaled 2 along X: a ball of radius 2 at (0, 5, 0).
    const char* scene = R"(
objects:
  - name: Log
    components: [{ type: SceneActions }]
  - name: Ball
    transform: { position: [0, 5, 0], scale: [2, 1, 1] }
    components:
      - { type: SphereCollider, isTrigger: true, radius: 1 }
      - type: TriggerEvents
        onEnter: [{ target: Log, call: SceneActions.log, arg: "in" }]
  - name: Body
    transform: { position: [50, 0, 0] }
    components: [{ type: Rigidbody }, { type: BoxCollider, size: [1, 1, 1] }]
)";
    // At x = 2.6 the near face is 2.1 from the centre, past the radius of 2. At (2, 7, 0) the
    // nearest corner is 1.5 off along both axes, about 2.12 away.
    struct Case {
        Vec3 at;
        bool inside;
    } cases[] = {
        {{0, 5, 0}, true},     {{2.4f, 5, 0}, true},  // the body's near face is 1.9 from the centre
        {{2.6f, 5, 0}, false}, {{2, 7, 0}, false},    // in the ball's box corner, outside the ball
        {{0, 7.4f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << "," << c.at.z);
        world().reset();
        Log::clear_capture();
        load(scene);
        frames(1);
        place("Body", c.at);
        frames(1);
        EXPECT_EQ(count_logged("in"), c.inside ? 1 : 0);
    }
}

TEST_F(TriggersTest, SolidSpheresBlockMovingBodies) {
    load(R"(
objects:
  - name: Pillar
    components: [{ type: SphereCollider, radius: 1 }]
)");
    // The nearest corner is 0.75 off on each axis, about 1.3 from the centre and so outside the
    // radius of 1; the second box begins 0.5 from the centre.
    EXPECT_FALSE(Physics::blocked({{0.75f, 0.75f, 0.75f}, {1.5f, 1.5f, 1.5f}}, nullptr));  // the box's corner
    EXPECT_TRUE(Physics::blocked({{0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}}, nullptr));
}

}  // namespace
}  // namespace fd::test
