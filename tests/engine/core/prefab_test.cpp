// Prefab instances in scene files: what an instance builds, and each mistake reported at both files.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

// Points the asset root at the test fixtures, so that paths such as prefabs/sofa.yaml resolve
// there and not in the game's assets. The root is static and outlives the test, so TearDown sets
// it back to the default before the base class cleans up.
class PrefabTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Assets::set_root(std::string(FD_TEST_DIR) + "/fixtures");
    }
    void TearDown() override {
        Assets::set_root(FD_DEFAULT_ASSET_DIR);
        WorldTest::TearDown();
    }
    // Null for a path that names nothing, as well as for an object without a Probe.
    Probe* probe(const std::string& path) {
        GameObject* o = find(path);
        return o ? o->get_component<Probe>() : nullptr;
    }
};

TEST_F(PrefabTest, InstancesTakeTheirTransformOverridesAndChildrenAndReferToTheirOwnCopy) {
    // Red changes much of the prefab and Plain gives only a name, so Plain shows the prefab's own
    // values and whether Red's changes leaked into another instance. An override without a path
    // applies to the instance's root.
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
    // Stops here on a failed instance, since the lines below use the pointer.
    ASSERT_TRUE(red);
    EXPECT_FALSE(red->active_self());
    EXPECT_EQ(red->transform().local_position.x, 1);
    EXPECT_EQ(red->transform().local_scale.x, 2);  // not said by the instance: the prefab's
    EXPECT_TRUE(find("Red/Pillow"));
    EXPECT_EQ(probe("Red/Cushion")->label, "soft");
    EXPECT_EQ(probe("Red/Cushion")->count, 3);
    EXPECT_EQ(probe("Red")->other.get(), find("Logic"));  // an override's path is the scene's
    EXPECT_FALSE(find("Red/Cushion")->get_component<Button>()->enabled());

    // Plain gives no transform and keeps the prefab's x of 5, where Red's own position replaced it
    // with 1.
    EXPECT_EQ(find("Plain")->transform().local_position.x, 5);
    EXPECT_EQ(probe("Plain/Cushion")->label, "cushion");
    // A reference inside the prefab leads to this instance's own cushion, not to Red's, though
    // both come from the same file.
    EXPECT_EQ(probe("Plain")->other.get(), find("Plain/Cushion"));
    ASSERT_EQ(probe("Plain")->many.size(), 1u);
    // The prefab can also refer to an object of the scene around it, which is why the scenes using
    // sofa.yaml contain a Logic object.
    EXPECT_EQ(probe("Plain")->many[0].get(), find("Logic"));

    auto* button = find("Plain/Cushion")->get_component<Button>();
    ASSERT_TRUE(button->click());
    EXPECT_EQ(probe("Logic")->bumps, 1);
    // The click handlers set up in the prefab act on the instance whose button was clicked: Plain
    // is bumped twice, Logic once, and Red, built from the same prefab, not at all.
    EXPECT_EQ(probe("Plain")->bumps, 2);
    EXPECT_EQ(probe("Red")->bumps, 0);
}

TEST_F(PrefabTest, NestedPrefabsKeepEachLevelsOverridesAndTheOuterOneWins) {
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
    // Kitchen overrides nothing, so velvet and 2 come from the prefab files. The sofa's own label
    // is "cushion", as Plain shows in the test above, so a level in between has already replaced
    // it.
    EXPECT_EQ(probe("Kitchen/Couch/Cushion")->label, "velvet");
    EXPECT_EQ(probe("Kitchen/Couch/Cushion")->count, 2);
    EXPECT_EQ(probe("Den/Couch/Cushion")->label, "linen");
    // Den's override names only the label, so the count set further in survives: overrides merge
    // field by field and do not replace the component.
    EXPECT_EQ(probe("Den/Couch/Cushion")->count, 2);
    // A reference from the outer prefab into the nested one also stays inside its own instance.
    EXPECT_EQ(probe("Den/Lamp")->other.get(), find("Den/Couch/Cushion"));
    EXPECT_EQ(probe("Den/Couch")->other.get(), find("Den/Couch/Cushion"));
    EXPECT_EQ(probe("Kitchen/Couch")->many[0].get(), find("Logic"));
}

// `yaml` is a whole scene, not only the instance, because the expected messages give positions in
// it.
struct BadInstance {
    const char* yaml;
    const char* error;  // how the first message begins
};

// Inherits from PrefabTest to get the fixture asset root, and takes one BadInstance per run from
// the table below.
class PrefabErrors : public PrefabTest, public ::testing::WithParamInterface<BadInstance> {};

TEST_P(PrefabErrors, ReportTheInstanceAndThePrefabAndCreateNothing) {
    std::vector<std::string> errors = load_errors(GetParam().yaml);
    ASSERT_FALSE(errors.empty());
    // Only as many characters as the expected text has are compared, so an entry may stop early,
    // as the one ending in "prefab path" does.
    EXPECT_EQ(errors[0].substr(0, std::string(GetParam().error).size()), GetParam().error)
        << errors[0];
    // Also covers objects that are good in themselves: in the case where Logic lacks a Probe,
    // Logic is not created either.
    EXPECT_TRUE(world().roots(world().scenes().active_scene()).empty());
}

const char* kLogic = "objects:\n  - { name: Logic, components: [{ type: Probe }] }\n";

std::string scene(const std::string& instance) { return kLogic + instance; }

// A mistake inside a prefab is reported from the outside in: the instance's place in the scene,
// then the place in the prefab file, and again for each nested prefab, as the cycle case shows. A
// mistake in an override has only its place in the scene: an unknown field points at the key
// (column 39 for `lable`), a bad value at the value (column 46 for `many`).
INSTANTIATE_TEST_SUITE_P(
    Table, PrefabErrors,
    ::testing::Values(
        BadInstance{"objects:\n  - { prefab: prefabs/none.yaml, name: X }\n",
                    "test.yaml:2:5: in instance of prefabs/none.yaml: no prefab at \"prefabs/none.yaml\""},
        BadInstance{"objects:\n  - { prefab: ../assets/prefabs/x.yaml, name: X }\n",
                    "test.yaml:2:5: in instance of ../assets/prefabs/x.yaml: prefab path"},
        BadInstance{"objects:\n  - { prefab: prefabs/broken_yaml.yaml, name: X }\n",
                    "test.yaml:2:5: in instance of prefabs/broken_yaml.yaml: "
                    "fixtures/prefabs/broken_yaml.yaml:3:1: end of sequence flow not found"},
        BadInstance{"objects:\n  - { prefab: prefabs/unknown_field.yaml, name: X }\n",
                    "test.yaml:2:5: in instance of prefabs/unknown_field.yaml: "
                    "fixtures/prefabs/unknown_field.yaml:4:24: unknown field \"lable\" on Probe"},
        BadInstance{"objects:\n  - { prefab: prefabs/two_roots.yaml, name: X }\n",
                    "test.yaml:2:5: in instance of prefabs/two_roots.yaml: "
                    "fixtures/prefabs/two_roots.yaml:2:3: "
                    "a prefab holds exactly one object at the top, found 2"},
        BadInstance{"objects:\n  - { prefab: prefabs/cycle_a.yaml, name: X }\n",
                    "test.yaml:2:5: in instance of prefabs/cycle_a.yaml: fixtures/prefabs/cycle_a.yaml:4:9: "
                    "in instance of prefabs/cycle_b.yaml: fixtures/prefabs/cycle_b.yaml:4:9: in instance of "
                    "prefabs/cycle_a.yaml: instance cycle: prefabs/cycle_a.yaml -> prefabs/cycle_b.yaml -> "
                    "prefabs/cycle_a.yaml"},
        BadInstance{"objects:\n  - { prefab: prefabs/scene_path.yaml, name: X }\n",
                    "test.yaml:2:5: in instance of prefabs/scene_path.yaml: "
                    "fixtures/prefabs/scene_path.yaml:4:31: "
                    "path \"/Nowhere\" names nothing: no object \"Nowhere\" at the top of the scene"},
        BadInstance{"objects:\n  - { name: Logic }\n  - { prefab: prefabs/sofa.yaml, name: X }\n",
                    "test.yaml:3:5: in instance of prefabs/sofa.yaml: fixtures/prefabs/sofa.yaml:13:27: "
                    "object \"Logic\" has no Probe component"},
        BadInstance{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                    "      - { path: Cushion/Seam, type: Probe, label: x }\n",
                    "test.yaml:5:17: path \"Cushion/Seam\" names nothing: "
                    "no object \"Seam\" under \"Cushion\""},
        BadInstance{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                    "      - { path: Cushion, type: Nope, label: x }\n",
                    "test.yaml:5:32: unknown component type \"Nope\""},
        BadInstance{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                    "      - { type: Button, interactable: false }\n",
                    "test.yaml:5:17: the root of prefabs/sofa.yaml has no Button component (it has: Probe)"},
        BadInstance{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                    "      - { path: Cushion, type: Probe, lable: x }\n",
                    "test.yaml:5:39: unknown field \"lable\" on Probe"},
        BadInstance{"objects:\n  - prefab: prefabs/sofa.yaml\n    name: X\n    overrides:\n"
                    "      - { path: Cushion, type: Probe, count: many }\n",
                    "test.yaml:5:46: expected a 32-bit integer, found \"many\""},
        BadInstance{"objects:\n  - { prefab: prefabs/sofa.yaml }\n",
                    "test.yaml:2:5: object without \"name\""}));

TEST_F(PrefabTest, APrefabWithMistakesIsReadOnceAndEachInstanceSaysSo) {
    auto errors = load_errors(scene("  - { prefab: prefabs/unknown_field.yaml, name: X }\n"
                                    "  - { prefab: prefabs/unknown_field.yaml, name: Y }\n"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1],
              "test.yaml:4:5: in instance of prefabs/unknown_field.yaml: the prefab has mistakes "
              "(reported above)");
}

}  // namespace
}  // namespace fd::test
