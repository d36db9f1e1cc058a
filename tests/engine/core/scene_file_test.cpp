// Scene files and prefab instances: what a valid file builds, and the error (file:line:col, of
// the instance and of the prefab) for each kind of mistake.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

// Prefabs come from tests/fixtures/prefabs/.
class SceneFileTest : public WorldTest {
protected:
    // The fixture root is set after the base SetUp and taken back before the base TearDown, so it
    // is in force just for the test body.
    void SetUp() override {
        WorldTest::SetUp();
        Assets::set_root(std::string(FD_TEST_DIR) + "/fixtures");
    }
    void TearDown() override {
        // The root is shared by the whole process; left on the fixtures, it would send later tests
        // to the wrong assets.
        Assets::set_root(FD_DEFAULT_ASSET_DIR);
        WorldTest::TearDown();
    }
    // Null both when the path finds no object and when the object has no Probe.
    Probe* probe(const std::string& path) {
        GameObject* o = find(path);
        return o ? o->get_component<Probe>() : nullptr;
    }
};

TEST_F(SceneFileTest, BuildsObjectsFieldsReferencesAndBindings) {
    // The button's bindings name Logic, which comes later in the text, so references are resolved
    // after the objects of the file are known and their order does not matter.
    load(R"(
objects:
  - name: UI
    tag: ui
    transform: { position: [1, 2, 3], scale: [2, 2, 2] }
    children:
      - name: Button
        components:
          - type: Button
            interactable: false
            onClick:
              - { target: Logic, call: Probe.add, arg: 5 }
              - { target: Logic, call: Probe.hide_other }
  - name: Logic
    components:
      - { type: Probe, label: logic, other: UI/Button, many: [UI, UI/Button, ~] }
)");
    GameObject* button = find("UI/Button");
    ASSERT_TRUE(button);
    EXPECT_EQ(find("UI")->tag(), "ui");
    EXPECT_NEAR(button->transform().position().x, 1, 1e-6);
    auto* probe = find("Logic")->get_component<Probe>();
    EXPECT_EQ(probe->label, "logic");
    EXPECT_EQ(probe->other.get(), button);
    // A ~ in a list keeps its place as an unset reference, so three entries give three elements
    // and the last one tests false.
    ASSERT_EQ(probe->many.size(), 3u);
    EXPECT_EQ(probe->many[0].get(), find("UI"));
    EXPECT_FALSE(probe->many[2]);
    auto* b = button->get_component<Button>();
    EXPECT_FALSE(b->interactable);
    EXPECT_FALSE(b->click());  // not interactable: nothing happens
    b->interactable = true;
    EXPECT_TRUE(b->click());
    // Exactly 5: the `arg` of the binding reached Probe.add, and the refused click before it added
    // nothing.
    EXPECT_EQ(probe->bumps, 5);
    EXPECT_FALSE(button->active_self());  // the second binding ran after the first
}

// One row of the tables below: a scene text and the start of the message it must give. Because
// just the start is compared, a row can stop early, as the one ending in "(expected one of:
// objects" does.
struct BadScene {
    const char* yaml;
    const char* error;  // how the first message begins
};

// The body below runs once for each row of both tables, Table and Prefabs. Deriving from
// SceneFileTest puts the fixture prefabs in reach.
class SceneFileErrors : public SceneFileTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneFileErrors, ReportFileLineColumnAndWhatWasExpectedAndCreateNothing) {
    std::vector<std::string> errors = load_errors(GetParam().yaml);
    // ASSERT, since errors[0] is read next and a scene that loads after all would leave the list
    // empty.
    ASSERT_FALSE(errors.empty());
    // Cuts the message to the length of the expected text, which makes this a "begins with" test.
    // A message shorter than that is simply unequal.
    EXPECT_EQ(errors[0].substr(0, std::string(GetParam().error).size()), GetParam().error)
        << errors[0];
    EXPECT_TRUE(world().roots(world().scenes().active_scene()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrors,
    ::testing::Values(
        BadScene{"objects:\n  - name: [unclosed\n", "test.yaml:3:1: end of sequence flow not found"},
        BadScene{"objects:\n  - name: A\n    components:\n      - type: Nope\n",
                 "test.yaml:4:15: unknown component type \"Nope\""},
        BadScene{"objects:\n  - name: A\n    components:\n      - { type: Probe, lable: x }\n",
                 "test.yaml:4:24: unknown field \"lable\" on Probe (fields: label, count, bumps, other, many, peer, hide_self_on_awake)"},
        BadScene{"objects:\n  - name: A\n    components:\n      - { type: Probe, count: many }\n",
                 "test.yaml:4:31: expected a 32-bit integer, found \"many\""},
        BadScene{"objects:\n  - name: A\n    components:\n      - { type: Probe, other: A/Missing }\n",
                 "test.yaml:4:31: path \"A/Missing\" names nothing: no object \"Missing\" under \"A\""},
        BadScene{"objects:\n  - name: A\n  - name: A\n  - name: B\n    components:\n      - { type: Probe, other: A }\n",
                 "test.yaml:6:31: path \"A\" is ambiguous: 2 objects are named \"A\" at the top of the scene"},
        BadScene{"objects:\n  - name: A\n    name: B\n", "test.yaml:3:5: duplicate key \"name\""},
        BadScene{"objects:\n  - name: A\n    colour: red\n",
                 "test.yaml:3:5: unknown key \"colour\" in object (expected one of: name, tag, active, "
                 "transform, components, children)"},
        BadScene{"objects:\n  - tag: x\n", "test.yaml:2:5: object without \"name\""},
        BadScene{"objects:\n  - name: A\n    active: yes\n", "test.yaml:3:13: expected true or false, found \"yes\""},
        BadScene{"objects:\n  - name: A\n    transform: { position: [1, 2] }\n",
                 "test.yaml:3:28: expected [x, y, z], found a list"},
        BadScene{"objects:\n  - name: A\n    components:\n      - type: Button\n        onClick:\n"
                 "          - { target: A, call: Probe.bump }\n",
                 "test.yaml:6:32: object \"A\" has no Probe component"},
        BadScene{"objects:\n  - name: A\n    components:\n      - type: Probe\n      - type: Button\n        onClick:\n"
                 "          - { target: A, call: Probe.jump }\n",
                 "test.yaml:7:32: unknown operation \"jump\" on Probe (operations: bump, add, hide_other, fail)"},
        BadScene{"objects:\n  - name: A\n    components:\n      - type: Probe\n      - type: Button\n        onClick:\n"
                 "          - { target: A, call: Probe.add }\n",
                 "test.yaml:7:13: Probe.add needs an integer: add \"arg:\""},
        BadScene{"objects:\n  - name: A\n    components:\n      - type: Probe\n      - type: Button\n        onClick:\n"
                 "          - { target: A, call: Probe.add, arg: lots }\n",
                 "test.yaml:7:48: expected a 32-bit integer, found \"lots\""},
        BadScene{"objects:\n  - name: A\n    components:\n      - type: Probe\n      - type: Button\n        onClick:\n"
                 "          - { target: A, call: Probe.bump, arg: 1 }\n",
                 "test.yaml:7:49: Probe.bump takes no argument"},
        BadScene{"objects: []\nlights: on\n",
                 "test.yaml:2:1: unknown key \"lights\" at the top of the scene (expected one of: objects"}));

TEST_F(SceneFileTest, InstancesTakeTheirTransformOverridesAndChildrenAndReferToTheirOwnCopy) {
    // Red changes what it can and Plain changes nothing, so Plain shows the prefab's own values
    // and that Red's changes did not leak into a second copy.
    load(R"(
objects:
  - name: Logic
    components: [{ type: Probe, label: logic }]
  - prefab: prefabs/sofa.yaml
    name: Red
    active: false
    transform: { position: [1, 0, 2] }
    overrides:
      - { path: Cushion, type: Probe, label: soft, count: 3 }
      - { type: Probe, other: Logic }
      - { path: Cushion, type: Button, enabled: false }
    children:
      - name: Pillow
  - prefab: prefabs/sofa.yaml
    name: Plain
)");
    GameObject* red = find("Red");
    ASSERT_TRUE(red);
    EXPECT_FALSE(red->active_self());
    EXPECT_EQ(red->transform().local_position.x, 1);
    EXPECT_EQ(red->transform().local_scale.x, 2);  // not said by the instance: the prefab's
    EXPECT_TRUE(find("Red/Pillow"));
    // An override's `path` starts below the root of the instance, so "Cushion" is Red/Cushion. An
    // override without a path, like the one that sets `other`, means the root itself.
    EXPECT_EQ(probe("Red/Cushion")->label, "soft");
    EXPECT_EQ(probe("Red/Cushion")->count, 3);
    EXPECT_EQ(probe("Red")->other.get(), find("Logic"));  // an override's path is the scene's
    // `enabled` can be overridden like a component's own fields, and it switches off the Button
    // without touching the object.
    EXPECT_FALSE(find("Red/Cushion")->get_component<Button>()->enabled());

    // Plain gives no transform, so the 5 is the prefab's position, where Red's own position gave
    // 1.
    EXPECT_EQ(find("Plain")->transform().local_position.x, 5);
    EXPECT_EQ(probe("Plain/Cushion")->label, "cushion");
    // A path written in the prefab is looked up inside the copy, so Plain's root points at Plain's
    // cushion and not at Red's.
    EXPECT_EQ(probe("Plain")->other.get(), find("Plain/Cushion"));
    ASSERT_EQ(probe("Plain")->many.size(), 1u);
    // A prefab can also refer out into the scene: the instance sets no `many`, yet the entry leads
    // to the scene's Logic.
    EXPECT_EQ(probe("Plain")->many[0].get(), find("Logic"));

    auto* button = find("Plain/Cushion")->get_component<Button>();
    // ASSERT, because the counts below mean nothing if the click was refused.
    ASSERT_TRUE(button->click());
    EXPECT_EQ(probe("Logic")->bumps, 1);
    EXPECT_EQ(probe("Plain")->bumps, 2);
    // The bindings came with the prefab, so both copies have them. Red staying at 0 while Plain
    // reaches 2 proves that a copy's click acts on that copy.
    EXPECT_EQ(probe("Red")->bumps, 0);
}

TEST_F(SceneFileTest, NestedPrefabsKeepEachLevelsOverridesAndTheOuterOneWins) {
    load(R"(
objects:
  - name: Logic
    components: [{ type: Probe }]
  - prefab: prefabs/room.yaml
    name: Kitchen
  - prefab: prefabs/room.yaml
    name: Den
    overrides:
      - { path: Couch/Cushion, type: Probe, label: linen }
)");
    // Kitchen overrides nothing, so it shows what room.yaml yields, for comparison with Den.
    // "velvet" is not the "cushion" that a plain sofa has in the test above.
    EXPECT_EQ(probe("Kitchen/Couch/Cushion")->label, "velvet");
    EXPECT_EQ(probe("Kitchen/Couch/Cushion")->count, 2);
    EXPECT_EQ(probe("Den/Couch/Cushion")->label, "linen");
    // Den's override sets just the label. Overrides merge field by field, so the count of 2 from
    // the level below survives and is not reset.
    EXPECT_EQ(probe("Den/Couch/Cushion")->count, 2);
    // With two rooms in the scene, the references of Den's lamp and couch have to stay within Den,
    // at both levels of nesting.
    EXPECT_EQ(probe("Den/Lamp")->other.get(), find("Den/Couch/Cushion"));
    EXPECT_EQ(probe("Den/Couch")->other.get(), find("Den/Couch/Cushion"));
    // A reference out to the scene still arrives when the prefab holding it is itself inside
    // another prefab.
    EXPECT_EQ(probe("Kitchen/Couch")->many[0].get(), find("Logic"));
}

// A fault inside a prefab is reported as a chain from the outside in: the instance in the scene,
// then "in instance of" with file, line and column for each prefab on the way down. The cycle row
// shows it in full: cycle_a holds cycle_b, which holds cycle_a again, and the message ends with
// the loop instead of recursing on. A fault in an instance's own `overrides` belongs to the scene,
// so there test.yaml alone is named, at the wrong path, type, field or value.
INSTANTIATE_TEST_SUITE_P(
    Prefabs, SceneFileErrors,
    ::testing::Values(
        BadScene{"objects:\n  - { prefab: prefabs/none.yaml, name: X }\n",
                 "test.yaml:2:5: in instance of prefabs/none.yaml: no prefab at \"prefabs/none.yaml\""},
        BadScene{"objects:\n  - { prefab: ../assets/prefabs/x.yaml, name: X }\n",
                 "test.yaml:2:5: in instance of ../assets/prefabs/x.yaml: prefab path"},
        BadScene{"objects:\n  - { prefab: prefabs/broken_yaml.yaml, name: X }\n",
                 "test.yaml:2:5: in instance of prefabs/broken_yaml.yaml: "
                 "fixtures/prefabs/broken_yaml.yaml:3:1: end of sequence flow not found"},
        BadScene{"objects:\n  - { prefab: prefabs/unknown_field.yaml, name: X }\n",
                 "test.yaml:2:5: in instance of prefabs/unknown_field.yaml: "
                 "fixtures/prefabs/unknown_field.yaml:4:24: unknown field \"lable\" on Probe"},
        BadScene{"objects:\n  - { prefab: prefabs/two_roots.yaml, name: X }\n",
                 "test.yaml:2:5: in instance of prefabs/two_roots.yaml: "
                 "fixtures/prefabs/two_roots.yaml:2:3: "
                 "a prefab holds exactly one object at the top, found 2"},
        BadScene{"objects:\n  - { prefab: prefabs/cycle_a.yaml, name: X }\n",
                 "test.yaml:2:5: in instance of prefabs/cycle_a.yaml: fixtures/prefabs/cycle_a.yaml:4:9: "
                 "in instance of prefabs/cycle_b.yaml: fixtures/prefabs/cycle_b.yaml:4:9: in instance of "
                 "prefabs/cycle_a.yaml: instance cycle: prefabs/cycle_a.yaml -> prefabs/cycle_b.yaml -> "
                 "prefabs/cycle_a.yaml"},
        BadScene{"objects:\n  - { prefab: prefabs/scene_path.yaml, name: X }\n",
                 "test.yaml:2:5: in instance of prefabs/scene_path.yaml: "
                 "fixtures/prefabs/scene_path.yaml:4:31: "
                 "path \"/Nowhere\" names nothing: no object \"Nowhere\" at the top of the scene"},
        BadScene{"objects:\n  - { name: Logic }\n  - { prefab: prefabs/sofa.yaml, name: X }\n",
                 "test.yaml:3:5: in instance of prefabs/sofa.yaml: fixtures/prefabs/sofa.yaml:13:27: "
                 "object \"Logic\" has no Probe component"},
        BadScene{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                 "      - { path: Cushion/Seam, type: Probe, label: x }\n",
                 "test.yaml:5:17: path \"Cushion/Seam\" names nothing: "
                 "no object \"Seam\" under \"Cushion\""},
        BadScene{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                 "      - { path: Cushion, type: Nope, label: x }\n",
                 "test.yaml:5:32: unknown component type \"Nope\""},
        BadScene{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                 "      - { type: Button, interactable: false }\n",
                 "test.yaml:5:17: the root of prefabs/sofa.yaml has no Button component (it has: Probe)"},
        BadScene{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                 "      - { path: Cushion, type: Probe, lable: x }\n",
                 "test.yaml:5:39: unknown field \"lable\" on Probe"},
        BadScene{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                 "      - { path: Cushion, type: Probe, count: many }\n",
                 "test.yaml:5:46: expected a 32-bit integer, found \"many\""},
        BadScene{"objects:\n  - { prefab: prefabs/sofa.yaml }\n",
                 "test.yaml:2:5: object without \"name\""}));

TEST_F(SceneFileTest, APrefabWithMistakesIsReadOnceAndEachInstanceSaysSo) {
    auto errors = load_errors("objects:\n"
                              "  - { name: Logic, components: [{ type: Probe }] }\n"
                              "  - { prefab: prefabs/unknown_field.yaml, name: X }\n"
                              "  - { prefab: prefabs/unknown_field.yaml, name: Y }\n");
    // X carries the detailed message from the prefab and Y just points back to it. Without that,
    // each further instance would repeat the same mistakes.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1],
              "test.yaml:4:5: in instance of prefabs/unknown_field.yaml: the prefab has mistakes "
              "(reported above)");
}

TEST_F(SceneFileTest, EveryErrorOfAFileIsReportedNotJustTheFirst) {
    // Three mistakes of different kinds: a value that is no integer, a path that names nothing,
    // and an unknown component type. The first two share one component, so a bad field must not
    // end the check of the fields after it.
    auto errors = load_errors(R"(
objects:
  - name: A
    components:
      - { type: Probe, count: x, other: Nowhere }
      - { type: Unknown }
)");
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(SceneFileTest, ANoneReferenceReadsAsUnsetForObjectsAndComponents) {
    // `other` refers to an object and `peer` to a component. B sets both, so the test also tells
    // an unset reference from one that is never filled in.
    load(R"(
objects:
  - name: A
    components:
      - { type: Probe, other: ~, peer: ~ }
  - name: B
    components:
      - { type: Probe, other: A, peer: A }
)");
    auto* a = probe("A");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->other);
    EXPECT_FALSE(a->peer.get());
    // The path names the object A, but a component reference leads to the component of the
    // matching type on it, here A's Probe.
    EXPECT_EQ(probe("B")->peer.get(), a);
}

TEST_F(SceneFileTest, AFailedLoadKeepsTheCurrentScene) {
    load("objects:\n  - name: Kept\n");
    // The returned errors are ignored, since just the state left behind matters: the new scene has
    // to be refused before the current one is taken down.
    load_errors("objects:\n  - name: A\n    components: [{ type: Nope }]\n");
    EXPECT_TRUE(find("Kept"));
}

}  // namespace
}  // namespace fd::test
