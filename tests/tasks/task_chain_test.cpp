// The chain of a level's steps: one step on at a time, the next one's label on its bar,
// the car's steps on the car's bar, the end, and the resume after a checkpoint restart.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/ui/navhud.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"
#include "tasks/task_step.h"
#include "tasks/task_chain.h"

namespace fd::test {
namespace {

// Walk to (5, 0), drive into a box, walk back to the origin; Sign and Props are no steps.
const char* kErrand = R"(
objects:
  - name: Player
  - { name: Car, tag: playerCar, components: [{ type: BoxCollider }] }
  - { name: Walker, components: [{ type: BoxCollider }] }
  - { name: Log, components: [{ type: SceneActions }] }
  - { name: WalkBar, children: [{ name: Message, active: false, components: [{ type: Text }] }] }
  - { name: CarBar, children: [{ name: Message, active: false, components: [{ type: Text }] }] }
  - { name: InLevel, components: [{ type: Text }] }
  - name: Chain
    components: [{ type: TaskChain }]
    children:
      - name: Out
        active: false
        transform: { position: [5, 0, 0] }
        components:
          - { type: NavMarker, enabled: true }
          - type: TaskStep
            label: "Walk out"
            range: 1
            onDone: [{ target: Log, call: SceneActions.log, arg: "out" }]
            onRestore: [{ target: Log, call: SceneActions.log, arg: "restored out" }]
      - name: Drive
        active: false
        components:
          - { type: NavMarker, enabled: false, label: "Shop" }
          - { type: TaskStep, kind: drive, label: "Drive to the shop" }
      - { name: Sign, active: false }
      - name: Home
        active: false
        components:
          - { type: NavMarker, enabled: false }
          - { type: TaskStep, label: "Walk home", range: 1 }
      - { name: Props, active: false }
)";

class TaskChainTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load(kErrand);
        NavHud::set_player(find("Player"));
        stand_at(-10, 0);
        frames(1);
    }
    TaskChain& chain() { return *find("Chain")->get_component<TaskChain>(); }
    void begin(int32_t from) {
        TaskChain::Display display{find("WalkBar"), find("CarBar"), find("InLevel")->get_component<Text>()};
        chain().begin(display, from, [this](int32_t next) { moves.push_back(next); });
        frames(1);
    }
    void stand_at(float x, float z) { find("Player")->transform().set_position({x, 0, z}); }
    bool on(const std::string& step) { return find("Chain/" + step)->active_self(); }
    bool marker(const std::string& step) { return find("Chain/" + step)->get_component<NavMarker>()->enabled(); }
    const std::string& text(const char* path) { return find(path)->get_component<Text>()->text; }
    bool shown(const char* path) { return find(path)->active_self(); }
    void enter(const char* body) {
        find("Chain/Drive")->get_component<TaskStep>()->on_trigger_enter(*find(body)->get_component<BoxCollider>());
    }

    std::vector<int32_t> moves;
};

TEST_F(TaskChainTest, EachDoneStepHandsOverToTheNextWithItsLabelOnItsBar) {
    begin(0);
    EXPECT_TRUE(on("Out"));
    EXPECT_FALSE(on("Drive"));
    EXPECT_EQ(moves, std::vector<int32_t>{1});
    EXPECT_EQ(find("Chain/Out")->get_component<NavMarker>()->label, "Walk out");  // the step's label
    EXPECT_EQ(find("Chain/Drive")->get_component<NavMarker>()->label, "Shop");    // its own, when it has one

    stand_at(5, 0);
    frames(1);
    EXPECT_TRUE(logged("out"));
    EXPECT_FALSE(on("Out"));
    EXPECT_TRUE(on("Drive"));
    EXPECT_FALSE(marker("Out"));
    EXPECT_TRUE(marker("Drive"));
    EXPECT_TRUE(shown("CarBar/Message"));  // a step the car reaches: the car's bar
    EXPECT_EQ(text("CarBar/Message"), "Drive to the shop");
    EXPECT_FALSE(shown("WalkBar/Message"));
    EXPECT_EQ(text("InLevel"), "");
    EXPECT_EQ(chain().next(), 2);

    enter("Walker");  // only the car counts
    EXPECT_TRUE(on("Drive"));
    enter("Car");
    EXPECT_FALSE(on("Drive"));
    EXPECT_TRUE(on("Home"));
    EXPECT_EQ(text("WalkBar/Message"), "Walk home");
    EXPECT_EQ(text("InLevel"), "Walk home");
    EXPECT_FALSE(on("Sign"));  // passed over
    EXPECT_EQ(moves, (std::vector<int32_t>{1, 2, 4}));

    seconds(4.3);
    EXPECT_FALSE(shown("WalkBar/Message"));  // the walking bar's message goes after 4.2 s
    EXPECT_TRUE(shown("CarBar/Message"));    // the car's after 12 s
    stand_at(0, 0);
    frames(1);
    EXPECT_FALSE(on("Home"));
    EXPECT_FALSE(on("Props"));  // the last step ends the chain: nothing after it goes on
    EXPECT_TRUE(shown("WalkBar/Message"));
    EXPECT_EQ(text("WalkBar/Message"), "Well done!");
    EXPECT_EQ(text("InLevel"), "Walk home");
    EXPECT_EQ(chain().next(), 4);

    // An advance asked for past the last step says so and changes nothing.
    chain().advance();
    EXPECT_FALSE(on("Props"));
    EXPECT_EQ(chain().next(), 4);
    ASSERT_EQ(error_lines().size(), 1u);
    EXPECT_NE(error_lines()[0].find("has no step from 4 on"), std::string::npos);
    seconds(12);
    EXPECT_FALSE(shown("CarBar/Message"));
}

TEST_F(TaskChainTest, ARestartResumesAtItsStepWithThePassedOnesRestored) {
    begin(3);
    EXPECT_TRUE(logged("restored out"));
    EXPECT_FALSE(logged("out"));
    EXPECT_FALSE(on("Out"));
    EXPECT_FALSE(on("Drive"));
    EXPECT_TRUE(on("Home"));
    EXPECT_FALSE(marker("Home"));  // no marker is switched: the scene's state stands
    EXPECT_EQ(moves, std::vector<int32_t>{4});
    EXPECT_TRUE(find("Chain/Drive")->get_component<TaskStep>()->done());
}

}  // namespace
}  // namespace fd::test
