// Scene files: what a valid file builds, and the error (file:line:col) for each kind of mistake.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

class SceneFileTest : public WorldTest {};

TEST_F(SceneFileTest, BuildsObjectsFieldsReferencesAndBindings) {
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
    ASSERT_EQ(probe->many.size(), 3u);
    EXPECT_EQ(probe->many[0].get(), find("UI"));
    EXPECT_FALSE(probe->many[2]);
    auto* b = button->get_component<Button>();
    EXPECT_FALSE(b->interactable);
    EXPECT_FALSE(b->click());  // not interactable: nothing happens
    b->interactable = true;
    EXPECT_TRUE(b->click());
    EXPECT_EQ(probe->bumps, 5);
    EXPECT_FALSE(button->active_self());  // the second binding ran after the first
}

struct BadScene {
    const char* yaml;
    const char* error;  // how the first message begins
};

class SceneFileErrors : public SceneFileTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneFileErrors, ReportFileLineColumnAndWhatWasExpectedAndCreateNothing) {
    std::vector<std::string> errors = load_errors(GetParam().yaml);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].substr(0, std::string(GetParam().error).size()), GetParam().error);
    EXPECT_TRUE(world().roots(world().scenes().active_scene()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrors,
    ::testing::Values(
        BadScene{"objects:\n  - name: [unclosed\n", "test.yaml:3:1: end of sequence flow not found"},
        BadScene{"objects:\n  - name: A\n    components:\n      - type: Nope\n",
                 "test.yaml:4:15: unknown component type \"Nope\""},
        BadScene{"objects:\n  - name: A\n    components:\n      - { type: Probe, lable: x }\n",
                 "test.yaml:4:24: unknown field \"lable\" on Probe (fields: label, count, bumps, other, many, hide_self_on_awake)"},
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

TEST_F(SceneFileTest, EveryErrorOfAFileIsReportedNotJustTheFirst) {
    auto errors = load_errors(R"(
objects:
  - name: A
    components:
      - { type: Probe, count: x, other: Nowhere }
      - { type: Unknown }
)");
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(SceneFileTest, AFailedLoadKeepsTheCurrentScene) {
    load("objects:\n  - name: Kept\n");
    load_errors("objects:\n  - name: A\n    components: [{ type: Nope }]\n");
    EXPECT_TRUE(find("Kept"));
}

}  // namespace
}  // namespace fd::test
