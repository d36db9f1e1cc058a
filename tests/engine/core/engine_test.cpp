// Lifecycle order, activation, handles, destruction and faults at the engine boundary.
#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

using Lines = std::vector<std::string>;

class EngineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        journal().clear();
    }
    Probe* probe(const std::string& path) { return find(path)->get_component<Probe>(); }
};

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
    EXPECT_EQ(journal(), (Lines{"a awake", "a enable", "a1 awake", "a1 enable", "b awake", "b enable",
                                "b2 awake"}));
    journal().clear();
    frames(1);
    EXPECT_EQ(journal(), (Lines{"a start", "a1 start", "b start"}));
    EXPECT_EQ(probe("A")->count, 1);  // start, then the first update in the same frame
    frames(2);
    EXPECT_EQ(probe("A")->count, 3);
    EXPECT_EQ(find("B")->components()[1]->enabled(), false);
    EXPECT_EQ(static_cast<Probe*>(find("B")->components()[1].get())->count, 0);
}

TEST_F(EngineTest, InactiveObjectsWakeWhenFirstActivatedAndStartOnce) {
    load(kTwoObjects);
    frames(1);
    journal().clear();
    GameObject* hidden = find("A/Hidden");
    EXPECT_FALSE(hidden->active_in_hierarchy());
    hidden->set_active(true);
    EXPECT_EQ(journal(), (Lines{"hidden awake", "hidden enable"}));
    frames(1);
    hidden->set_active(false);
    hidden->set_active(true);
    frames(1);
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
    EXPECT_TRUE(find("A/A1")->active_self());
    EXPECT_EQ(journal(), (Lines{"a disable", "a1 disable"}));  // Hidden was already off
    journal().clear();
    find("A/Hidden")->set_active(true);  // parent still inactive: nothing wakes yet
    EXPECT_TRUE(journal().empty());
    a->set_active(true);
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
    EXPECT_FALSE(a1);
    EXPECT_THROW(a->set_active(true), NullReference);
    // Children go first; only woken components hear on_destroy.
    EXPECT_EQ(journal(), (Lines{"a disable", "a1 disable", "a1 destroy", "a destroy"}));
    // A new object reusing the slot does not revive old handles.
    GameObject* fresh = world().create_object("Fresh", world().scenes().active_scene());
    EXPECT_FALSE(a);
    EXPECT_EQ(GameObjectRef(fresh).get(), fresh);
}

TEST_F(EngineTest, AnObjectSwitchedOffByItsOwnAwakeIsNotEnabledOrStarted) {
    load(R"(
objects:
  - name: Copy
    components: [{ type: Probe, label: copy, hide_self_on_awake: true }, { type: Probe, label: later }]
)");
    frames(2);
    EXPECT_EQ(journal(), (Lines{"copy awake"}));
    EXPECT_FALSE(find("Copy")->active_self());
}

TEST_F(EngineTest, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    load(kTwoObjects);
    frames(1);
    journal().clear();
    auto* p = find("B")->add_component<Probe>();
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
    EXPECT_EQ(count_logged("fault in Broken (Probe.update): update failed"), 2);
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
    find("Player")->transform().local_position = {9.5f, 0, 0};
    frames(3);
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
    Vec3 p = c.position();
    EXPECT_NEAR(p.x, 3, 1e-4);  // +Z turned 90 degrees about Y points along +X, scaled by 2
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    c.set_position({0, 0, 0});
    Vec3 back = c.position();
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.z, 0, 1e-4);
    Vec3 e = find("Root")->transform().euler_angles();
    EXPECT_NEAR(e.y, 90, 1e-3);
    EXPECT_NEAR(angle_between(Quat::euler({10, 20, 30}), Quat::euler(Quat::euler({10, 20, 30}).to_euler())), 0, 1e-2);
}

}  // namespace
}  // namespace fd::test
