// The collision world: sweeps against each shape, what queries skip, colliders that come, go and move, capsule overlaps.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/physics/triggers.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// A wall of two triangles in the XY plane, 4 m wide and high, centred on its origin.
class WallMesh : public TriangleMeshCollider {
public:
    const std::shared_ptr<const TriangleSoup>& triangles() const override { return soup_; }
    void awake() override {
        soup_ = make_triangle_soup({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0, 0}},
                                   {0, 1, 2, 0, 2, 3, 0, 1, 9});  // the last one names a missing vertex
    }
    static void bind(Bind<WallMesh>& b) { b.base<Collider>(); }

private:
    std::shared_ptr<const TriangleSoup> soup_;
};
FD_REGISTER(WallMesh);

class CollisionWorldTest : public WorldTest {
protected:
    Vec3 at(const std::string& who) { return find(who)->transform().position(); }
};

TEST_F(CollisionWorldTest, SweepsStopAtEachShapeFacingTheMover) {
    // Each obstacle's near side faces the mover at z = 4; the mover sweeps from z = 0 to 10.
    struct Case {
        const char* name;
        const char* obstacle;
        float x;  // of the mover's path
        bool hit;
    } cases[] = {
        {"box", "{ type: BoxCollider, center: [0, 0, 0.5], size: [4, 4, 1] }", 0, true},
        {"sphere", "{ type: SphereCollider, center: [0, 0, 1], radius: 1 }", 0, true},
        {"capsule lying across", "{ type: CapsuleCollider, center: [0, 0, 0.5], radius: 0.5, height: 6, direction: 0 }", 0,
         true},
        {"triangle mesh", "{ type: WallMesh }", 0, true},
        {"triangle mesh, beside it", "{ type: WallMesh }", 3, false},
        {"a trigger is not in the way", "{ type: BoxCollider, isTrigger: true, center: [0, 0, 0.5], size: [4, 4, 1] }",
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        load(std::string(R"(
objects:
  - name: Obstacle
    transform: { position: [0, 1, 4] }
    components: [)") + c.obstacle + "]\n");
        SweepHit hit;
        const float r = 0.25f;
        bool any = Physics::sweep_sphere({c.x, 1, 0}, {c.x, 1, 10}, r, nullptr, hit);
        EXPECT_EQ(any, c.hit);
        if (!any || !c.hit) continue;
        EXPECT_NEAR(10 * hit.fraction, 4 - r, 0.01f);
        EXPECT_NEAR(hit.normal.z, -1, 0.01f);
        EXPECT_EQ(hit.collider, find("Obstacle")->get_component<Collider>());
        // The other shapes meet it at the same place.
        ASSERT_TRUE(Physics::sweep_capsule({c.x, 1, 0}, {c.x, 1, 10}, r, 1.0f, nullptr, hit));
        EXPECT_NEAR(10 * hit.fraction, 4 - r, 0.01f);
        ASSERT_TRUE(Physics::sweep_box({c.x, 1, 0}, {c.x, 1, 10}, Quat::identity(), {r, r, r}, nullptr, hit));
        EXPECT_NEAR(10 * hit.fraction, 4 - r, 0.01f);
    }
}

TEST_F(CollisionWorldTest, QueriesSkipTheMoverAndWhatItIsToldToSkip) {
    load(R"(
objects:
  - name: Walker
    components:
      - { type: Rigidbody }
      - { type: BoxCollider, center: [0, 0, 0], size: [0.5, 0.5, 0.5] }
    children:
      - name: Bag
        transform: { position: [0, 0, 1] }
        components: [{ type: BoxCollider, size: [0.4, 0.4, 0.4] }]
  - name: Parked
    transform: { position: [0, 0, 5] }
    components: [{ type: Rigidbody }, { type: BoxCollider, size: [2, 2, 2] }]
  - name: Wall
    transform: { position: [0, 0, 8] }
    components: [{ type: BoxCollider, size: [4, 4, 1] }]
)");
    GameObject* walker = find("Walker");
    SweepHit hit;
    struct Case {
        const char* name;
        const GameObject* self;
        Physics::Against against;
        const char* first;  // nullptr: nothing
    } cases[] = {
        {"its own colliders, children too, are skipped", walker, Physics::Solids, "Parked"},
        {"without a self the walker's bag is met first", nullptr, Physics::Solids, "Walker/Bag"},
        {"statics only: the parked body is skipped", walker, Physics::Statics, "Wall"},
        {"bodies only: the wall is skipped", walker, Physics::Bodies, "Parked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Physics::sweep_sphere({0, 0, 0.5f}, {0, 0, 20}, 0.1f, c.self, hit, c.against));
        EXPECT_EQ(&hit.collider->game_object(), find(c.first));
    }
}

TEST_F(CollisionWorldTest, CollidersThatComeGoAndMoveAreWhereTheyStand) {
    load(R"(
objects:
  - name: Door
    transform: { position: [0, 0, 5] }
    components: [{ type: BoxCollider, size: [2, 2, 0.1] }]
)");
    GameObject* door = find("Door");
    auto* box = door->get_component<BoxCollider>();
    auto meets = [&] {
        SweepHit hit;
        return Physics::sweep_sphere({0, 0, 0}, {0, 0, 10}, 0.2f, nullptr, hit);
    };
    EXPECT_TRUE(meets());
    box->set_enabled(false);
    EXPECT_FALSE(meets());
    box->set_enabled(true);
    EXPECT_TRUE(meets());
    door->set_active(false);
    EXPECT_FALSE(meets());
    door->set_active(true);
    EXPECT_TRUE(meets());
    // A static moved by code is followed once physics is told.
    door->transform().set_position({5, 0, 5});
    Physics::moved(*door);
    EXPECT_FALSE(meets());
    door->transform().set_position({0, 0, 5});
    EXPECT_TRUE(meets());  // and from then on, every time it moves
    box->size = {0.2f, 2, 0.1f};
    door->transform().set_position({0.5f, 0, 5});
    EXPECT_FALSE(meets());  // reshaped too
}

TEST_F(CollisionWorldTest, AThingTakenUpGoesWhereItsNewParentGoes) {
    load(R"(
objects:
  - name: Walker
    transform: { position: [20, 0, 0] }
    components: [{ type: Rigidbody }]
  - name: Crate
    transform: { position: [0, 0, 5] }
    components: [{ type: BoxCollider }]
)");
    auto meets = [&](float x) {
        SweepHit hit;
        return Physics::sweep_sphere({x, 0, 0}, {x, 0, 10}, 0.2f, nullptr, hit);
    };
    ASSERT_TRUE(meets(0));
    GameObject* walker = find("Walker");
    find("Crate")->set_parent(walker, false);  // taken into the hands, at the walker's origin
    EXPECT_FALSE(meets(0));
    walker->transform().set_position({20, 0, 5});
    EXPECT_TRUE(meets(20));
    walker->transform().set_position({20, 0, 50});  // carried away
    EXPECT_FALSE(meets(20));
}

TEST_F(CollisionWorldTest, ACapsuleSunkIntoAWallIsPushedOutOnItsOwnSide) {
    // A wall from z = -0.1 to 0.1; a capsule of radius 0.25, 1.8 m end to end.
    load(R"(
objects:
  - name: Wall
    transform: { position: [0, 1, 0] }
    components: [{ type: BoxCollider, size: [10, 2, 0.2] }]
)");
    struct Case {
        float z;
        Vec3 out;
    } cases[] = {
        {-0.2f, {0, 0, -0.15f}},  // 0.15 into the near face
        {0.3f, {0, 0, 0.05f}},    // 0.05 into the far one
        {-0.4f, {0, 0, 0}},       // 0.05 off the face: free
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        Vec3 out = Physics::push_out_capsule({0, 1, c.z}, 0.25f, 1.8f, nullptr, 0.005f);
        EXPECT_NEAR(out.x, c.out.x, 0.01f);
        EXPECT_NEAR(out.y, c.out.y, 0.01f);
        EXPECT_NEAR(out.z, c.out.z, 0.01f);
    }
}

TEST_F(CollisionWorldTest, CapsulesOverlapBoxesOnlyWhereTheirRoundedEndsReach) {
    // Upright, radius 0.5, 3 m end to end, centred at (0, 1.5, 0): the segment runs y 0.5 to 2.5.
    load(R"(
objects:
  - name: Post
    components: [{ type: CapsuleCollider, center: [0, 1.5, 0], radius: 0.5, height: 3 }]
)");
    struct Case {
        Bounds box;
        bool hit;
    } cases[] = {
        {{{0.45f, 1, -0.1f}, {1, 2, 0.1f}}, true},         // against its side
        {{{0.55f, 1, -0.1f}, {1, 2, 0.1f}}, false},        // just off it
        {{{0.4f, -1, 0.4f}, {1, 0.05f, 1}}, false},        // the box's corner under the rounded end
        {{{-0.1f, 2.95f, -0.1f}, {0.1f, 4, 0.1f}}, true},  // on the top
        {{{-0.1f, 3.05f, -0.1f}, {0.1f, 4, 0.1f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.min.x << "," << c.box.min.y);
        EXPECT_EQ(Physics::blocked(c.box, nullptr), c.hit);
    }
}

}  // namespace
}  // namespace fd::test
