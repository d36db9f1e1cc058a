// Lifecycle order, activation, handles, destruction and faults at the engine boundary.
#include <gtest/gtest.h>

#include <functional>

#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

using Lines = std::vector<std::string>;

// Runs small YAML scenes through load() and frames() and compares what the Probe components wrote
// to the journal, line by line and in order. Because whole lists are compared, a missing, extra or
// early callback fails a test just as a wrong one does. The journal is emptied after the base
// set-up, and again inside many tests, so that an expected list covers only the steps since the
// last clear. Later tests leave the journal aside and check world transforms and the list of
// top-level objects through direct queries.
class EngineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        journal().clear();
    }
    // The path must name an existing object, since the result of find is used unchecked.
    Probe* probe(const std::string& path) { return find(path)->get_component<Probe>(); }
};

// One object of each kind the lifecycle treats differently: an active child (A1), an inactive
// child (Hidden) and a disabled component beside an enabled one (b2 next to b). The labels are the
// first word of each journal line.
const char* kTwoObjects = R"(
objects:
  - name: A
    components: [{ type: Probe, label: a }]
    children:
      - name: A1
        components: [{ type: Probe, label: a1 }]
      - name: Hidden
        active: false
        components: [{ type: Probe, label: hidden }]
  - name: B
    components: [{ type: Probe, label: b }, { type: Probe, label: b2, enabled: false }]
)";

TEST_F(EngineTest, SceneWakesEveryObjectBeforeAnyStartThenUpdates) {
    load(kTwoObjects);
    // Objects wake in file order, parent before child, and each component is enabled right after
    // its own awake. Hidden writes nothing because its object is inactive, while b2 does wake:
    // being disabled holds back enable, not awake.
    EXPECT_EQ(journal(), (Lines{"a awake", "a enable", "a1 awake", "a1 enable", "b awake", "b enable",
                                "b2 awake"}));
    journal().clear();
    frames(1);
    // No start line came from the load itself; starts wait for the first frame. b2 is absent
    // because a disabled component is not started.
    EXPECT_EQ(journal(), (Lines{"a start", "a1 start", "b start"}));
    EXPECT_EQ(probe("A")->count, 1);  // start, then the first update in the same frame
    frames(2);
    EXPECT_EQ(probe("A")->count, 3);
    EXPECT_EQ(find("B")->components()[1]->enabled(), false);
    // Taken by index to reach b2 rather than b. After three frames its count is still 0, so a
    // disabled component gets no update either.
    EXPECT_EQ(static_cast<Probe*>(find("B")->components()[1].get())->count, 0);
}

TEST_F(EngineTest, InactiveObjectsWakeWhenFirstActivatedAndStartOnce) {
    load(kTwoObjects);
    frames(1);
    journal().clear();
    GameObject* hidden = find("A/Hidden");
    EXPECT_FALSE(hidden->active_in_hierarchy());
    hidden->set_active(true);
    // Both calls happen inside set_active, before any frame runs; only the start waits for the
    // next one.
    EXPECT_EQ(journal(), (Lines{"hidden awake", "hidden enable"}));
    frames(1);
    hidden->set_active(false);
    hidden->set_active(true);
    frames(1);
    // The journal was not cleared since the first activation, so this is the object's full
    // history: the second activation brings enable alone, with no further awake or start.
    EXPECT_EQ(journal(), (Lines{"hidden awake", "hidden enable", "hidden start", "hidden disable",
                                "hidden enable"}));
}

TEST_F(EngineTest, ActiveInHierarchyFollowsParentsAndFiresCallbacksOnlyOnChange) {
    load(kTwoObjects);
    frames(1);
    journal().clear();
    GameObject* a = find("A");
    a->set_active(false);
    EXPECT_FALSE(find("A/A1")->active_in_hierarchy());
    // active_self is the object's own flag and stays true when a parent goes off;
    // active_in_hierarchy also takes the parents into account.
    EXPECT_TRUE(find("A/A1")->active_self());
    EXPECT_EQ(journal(), (Lines{"a disable", "a1 disable"}));  // Hidden was already off
    journal().clear();
    find("A/Hidden")->set_active(true);  // parent still inactive: nothing wakes yet
    EXPECT_TRUE(journal().empty());
    a->set_active(true);
    // One call gives different lines by history: a and a1 have woken before and are only enabled,
    // while Hidden, switched on under an inactive parent, gets its first awake now.
    EXPECT_EQ(journal(), (Lines{"a enable", "a1 enable", "hidden awake", "hidden enable"}));
}

TEST_F(EngineTest, DestroyTakesEffectAtEndOfFrameAndHandlesReadNone) {
    load(kTwoObjects);
    frames(1);
    GameObjectRef a(find("A"));
    Ref<Probe> a1(probe("A/A1"));
    journal().clear();
    world().destroy(a.get());
    EXPECT_TRUE(a);  // still there until the frame ends
    frames(1);
    EXPECT_FALSE(a);
    // This handle points at a component on the child, so it shows that destroying A also ends its
    // descendants and what they carry.
    EXPECT_FALSE(a1);
    EXPECT_THROW(a->set_active(true), NullReference);
    // Children go first; only woken components hear on_destroy.
    EXPECT_EQ(journal(), (Lines{"a disable", "a1 disable", "a1 destroy", "a destroy"}));
    // A new object reusing the slot does not revive old handles.
    GameObject* fresh = world().create_object("Fresh", world().scenes().active_scene());
    EXPECT_FALSE(a);
    // The new object resolves through its own handle while the old one still reads none, so a
    // handle must tell apart successive users of a slot.
    EXPECT_EQ(GameObjectRef(fresh).get(), fresh);
}

TEST_F(EngineTest, AnObjectSwitchedOffByItsOwnAwakeIsNotEnabledOrStarted) {
    load(R"(
objects:
  - name: Copy
    components: [{ type: Probe, label: copy, hide_self_on_awake: true }, { type: Probe, label: later }]
)");
    frames(2);
    // The first Probe switches its object off during awake, which stops the rest: no enable for
    // it, no awake for the second Probe, and no start for either in two frames.
    EXPECT_EQ(journal(), (Lines{"copy awake"}));
    EXPECT_FALSE(find("Copy")->active_self());
}

TEST_F(EngineTest, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    load(kTwoObjects);
    frames(1);
    journal().clear();
    auto* p = find("B")->add_component<Probe>();
    // The lines begin with a space because a Probe added from code has had no label set by a
    // scene.
    EXPECT_EQ(journal(), (Lines{" awake", " enable"}));
    EXPECT_EQ(p->count, 0);
    frames(1);
    EXPECT_EQ(journal().back(), " start");
    EXPECT_EQ(p->count, 1);
}

TEST_F(EngineTest, FindByTagSeesActiveObjectsOnly) {
    load(R"(
objects:
  - { name: M1, tag: gameMusic }
  - { name: M2, tag: gameMusic, active: false }
  - { name: Other, tag: x }
)");
    auto all = world().find_all_with_tag("gameMusic");
    // An assertion that stops the test, since all[0] below would be out of range on an empty
    // result.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->name(), "M1");
    EXPECT_EQ(world().find_with_tag("nothing"), nullptr);
}

TEST_F(EngineTest, FaultInCallbackIsLoggedWithObjectComponentOperationAndEndsOnlyThatCall) {
    load(R"(
objects:
  - name: Broken
    components: [{ type: Probe, label: x }]
  - name: Fine
    components: [{ type: Probe, label: y }]
)");
    probe("Broken")->throw_in_update = true;
    frames(2);
    // Two frames give two identical faults: the component is not switched off after the first, and
    // its update is called again.
    EXPECT_EQ(count_logged("fault in Broken (Probe.update): update failed"), 2);
    // Fine comes after Broken in the file and still gets both updates, so a fault does not cut the
    // frame short.
    EXPECT_EQ(probe("Fine")->count, 2);
    // A bound operation following a none reference.
    world().guarded(probe("Fine"), "hide_other", [&] { probe("Fine")->hide_other(); });
    EXPECT_TRUE(logged("fault in Fine (Probe.hide_other): reference to a missing object"));
}

TEST_F(EngineTest, FocusLossAndRegainReachEnabledComponentsInPhoneOrder) {
    load(R"(
objects:
  - name: A
    components: [{ type: Probe, label: a }]
)");
    frames(1);
    journal().clear();
    world().queue_focus(false);
    EXPECT_TRUE(journal().empty());  // delivered with the next frame
    frames(1);
    world().queue_focus(true);
    frames(1);
    // The two directions mirror each other: losing focus reports focus and then pause, regaining
    // it reports pause and then focus.
    EXPECT_EQ(journal(), (Lines{"a focus false", "a pause true", "a pause false", "a focus true"}));
}

TEST_F(EngineTest, TriggerContactsEnterOnceAndExitWhenApart) {
    load(R"(
objects:
  - name: Player
    components: [{ type: Rigidbody }, { type: BoxCollider }, { type: Probe, label: player }]
  - name: Zone
    transform: { position: [10, 0, 0] }
    components: [{ type: BoxCollider, isTrigger: true, size: [2, 2, 2] }, { type: Probe, label: zone }]
)");
    frames(1);
    journal().clear();
    // Zone is 2 wide around x = 10, so it spans 9 to 11 and a Player centred at 9.5 is inside it.
    // Back at 0 the centre is 9 units short of the near face.
    find("Player")->transform().local_position = {9.5f, 0, 0};
    frames(3);
    // Three frames in contact give one pair of lines, so enter is tied to the change and not
    // repeated while the overlap lasts.
    EXPECT_EQ(journal(), (Lines{"zone enter Player", "player enter Zone"}));
    journal().clear();
    find("Player")->transform().local_position = {0, 0, 0};
    frames(1);
    EXPECT_EQ(journal(), (Lines{"zone exit Player", "player exit Zone"}));
}

TEST_F(EngineTest, TransformWorldValuesFollowParents) {
    load(R"(
objects:
  - name: Root
    transform: { position: [1, 2, 3], rotation: [0, 90, 0], scale: [2, 2, 2] }
    children:
      - name: Child
        transform: { position: [0, 0, 1] }
)");
    Transform& c = find("Root/Child")->transform();
    // Root's position (1, 2, 3) plus the child's turned and scaled offset (2, 0, 0) gives (3, 2,
    // 3).
    Vec3 p = c.position();
    EXPECT_NEAR(p.x, 3, 1e-4);  // +Z turned 90 degrees about Y points along +X, scaled by 2
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    // The target is a world position, so it has to be carried back through Root's turn, scale and
    // position into the child's local one; reading it again checks the round trip.
    c.set_position({0, 0, 0});
    Vec3 back = c.position();
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.z, 0, 1e-4);
    Vec3 e = find("Root")->transform().euler_angles();
    EXPECT_NEAR(e.y, 90, 1e-3);
    // Different Euler triples can describe the same turn, so the angle between the two rotations
    // is compared instead of the three numbers.
    EXPECT_NEAR(angle_between(Quat::euler({10, 20, 30}), Quat::euler(Quat::euler({10, 20, 30}).to_euler())), 0, 1e-2);
}

// The world pose is cached; each edit, made on the plain fields or by reparenting, must
// show in the next query of the deepest object exactly as a fresh product gives it.
Mat4 fresh_world_matrix(const Transform& t) {
    Mat4 local = Mat4::trs(t.local_position, t.local_rotation, t.local_scale);
    // The parent's product is finished before the local matrix is multiplied on. Float products
    // can differ in the last bits when grouped differently, and the test below compares exactly,
    // so this grouping matters.
    return t.parent() ? fresh_world_matrix(*t.parent()) * local : local;
}
Quat fresh_world_rotation(const Transform& t) {
    return t.parent() ? fresh_world_rotation(*t.parent()) * t.local_rotation : t.local_rotation;
}

TEST_F(EngineTest, CachedWorldPoseFollowsEveryEditUpTheChain) {
    load(R"(
objects:
  - name: A
    transform: { position: [1, 0, 0] }
    children:
      - name: B
        transform: { position: [0, 2, 0], rotation: [0, 30, 0] }
        children:
          - name: C
            transform: { position: [0, 0, 3] }
  - name: Other
    transform: { position: [-4, 0, 0], scale: [2, 2, 2] }
)");
    GameObject* a = find("A");
    GameObject* b = find("A/B");
    GameObject* other = find("Other");
    const Transform& leaf = find("A/B/C")->transform();
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    // The edits add up and their order matters. Turning Other reaches the leaf only because B was
    // moved under it one step earlier, and moving A has no effect only because B has left it by
    // then.
    const Edit edits[] = {
        {"grandparent moves", [&] { a->transform().local_position = {5, 0, 0}; }},
        {"grandparent turns", [&] { a->transform().local_rotation = Quat::euler({0, 90, 0}); }},
        {"parent scales", [&] { b->transform().local_scale = {1, 3, 1}; }},
        {"leaf itself moves", [&] { find("A/B/C")->transform().local_position = {1, 1, 1}; }},
        {"parent moves under another root", [&] { b->set_parent(other, false); }},
        {"the new grandparent turns", [&] { other->transform().local_rotation = Quat::euler({10, 0, 0}); }},
        {"the old grandparent moves (no effect)", [&] { a->transform().local_position = {9, 9, 9}; }},
        {"parent back to the top", [&] { b->set_parent(nullptr, false); }},
    };
    (void)leaf.local_to_world();  // fills the cache before the first edit
    for (const Edit& e : edits) {
        e.apply();
        const Mat4 want = fresh_world_matrix(leaf);
        const Mat4& got = leaf.local_to_world();
        // Exact equality, not a tolerance: a cache that is stale by a tiny edit must fail as
        // surely as one that is far off.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_EQ(got.m[c][r], want.m[c][r]) << e.what << " [" << c << "][" << r << "]";
        const Quat q = leaf.rotation(), wq = fresh_world_rotation(leaf);
        EXPECT_TRUE(q.x == wq.x && q.y == wq.y && q.z == wq.z && q.w == wq.w) << e.what;
        EXPECT_EQ(leaf.position(), want.transform_point({0, 0, 0})) << e.what;
    }
}

// The scene's top level is kept as a list; it must read as the scene file's order with
// whatever has left or joined it, at once, not only after the frame.
TEST_F(EngineTest, RootListKeepsFileOrderThroughReparentingAndDestruction) {
    load(R"(
objects:
  - name: A
  - name: B
    children:
      - name: B1
  - name: C
)");
    auto names = [](int scene) {
        std::vector<std::string> out;
        for (GameObject* r : world().roots(scene)) out.push_back(r->name());
        return out;
    };
    // Kept as a number so that the old scene can still be asked about after the second load has
    // made another one active.
    const int scene = world().scenes().active_scene();
    // Taken before the move, because the path B/B1 stops naming this object once it has no parent.
    GameObject* b1 = find("B/B1");
    b1->set_parent(nullptr);
    EXPECT_EQ(names(scene), (Lines{"A", "B", "B1", "C"}));  // by creation, not by when it joined
    world().destroy(find("B"));
    // No frame has run since destroy, yet B is already out of the list; the frame further down
    // must not bring it back.
    EXPECT_EQ(names(scene), (Lines{"A", "B1", "C"}));
    find("C")->set_parent(find("A"));
    EXPECT_EQ(names(scene), (Lines{"A", "B1"}));
    world().dont_destroy_on_load(b1);
    world().dont_destroy_on_load(b1);  // kept already: listed once
    EXPECT_EQ(names(scene), (Lines{"A"}));
    EXPECT_EQ(names(Scenes::kPersistent), (Lines{"B1"}));
    frames(1);
    EXPECT_EQ(names(scene), (Lines{"A"}));
    load("objects:\n  - name: D\n");
    // Loading replaces the active scene. The old number then lists nothing, while the object kept
    // across loads stays in the persistent list.
    EXPECT_EQ(names(world().scenes().active_scene()), (Lines{"D"}));
    EXPECT_TRUE(names(scene).empty());
    EXPECT_EQ(names(Scenes::kPersistent), (Lines{"B1"}));
}

}  // namespace
}  // namespace fd::test
