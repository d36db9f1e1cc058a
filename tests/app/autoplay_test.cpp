// The autoplayer's command line: which levels, and what it refuses.
#include <gtest/gtest.h>

#include "app/autoplay/autoplayer.h"
#include "app/options.h"
#include "engine/ui/navhud.h"
#include "support/fixture.h"
#include "tasks/hands.h"

namespace fd {
namespace {

TEST(Autoplay, LevelListsReadAsAPlayerWritesThem) {
    struct Case {
        const char* text;
        std::vector<int> levels;
    } cases[] = {{"0-15", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
                 {"3", {3}},
                 {"0,4,8", {0, 4, 8}},
                 {"2-4,9", {2, 3, 4, 9}}};
    for (const Case& c : cases) {
        std::vector<int> out;
        std::string error;
        EXPECT_TRUE(parse_levels(c.text, out, error)) << c.text << ": " << error;
        EXPECT_EQ(out, c.levels) << c.text;
    }
    for (const char* bad : {"", "16", "4-2", "a", "1,,2", "-3", "0-99", "1.5", "007"}) {
        std::vector<int> out;
        std::string error;
        EXPECT_FALSE(parse_levels(bad, out, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(Autoplay, OptionsThatDoNotGoWithItAreRefused) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {{{"--autoplay", "0-15", "--report", "r.jsonl"}, true},
                 {{"--autoplay", "3", "--cycle"}, true},
                 {{"--cycle"}, false},
                 {{"--report", "r.jsonl"}, false},
                 {{"--autoplay", "3", "--seconds", "5"}, false},
                 {{"--autoplay", "3", "--script", "x.fds"}, false},
                 {{"--autoplay"}, false},
                 {{"--autoplay", "0-15", "--pace", "40-75"}, true},
                 {{"--pace", "40-75"}, false},
                 {{"--autoplay", "3", "--pace", "75-40"}, false},
                 {{"--autoplay", "3", "--pace", "40"}, false},
                 {{"--autoplay", "3", "--pace", "40-101"}, false},
                 {{"--autoplay", "3", "--pace", "40.5-75"}, false}};
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(parse_options(c.args, o, error), c.ok) << c.args[0] << " " << error;
    }
}

TEST(Autoplay, PaceHoldsOnlyForAPassedLevelInsideTheWindow) {
    struct Case {
        bool passed;
        double used;  // of a 200 s countdown
        bool within;
    } cases[] = {{true, 100, true},  {true, 120, true},    // 50 % and 40 % left
                 {true, 50, true},   {true, 121, false},   // 75 % left; just under 40 %
                 {true, 40, false},  {false, 100, false}};  // 80 % left; a failed level
    for (const Case& c : cases) {
        LevelRun r;
        r.passed = c.passed;
        r.countdown = 200;
        r.time_used = c.used;
        EXPECT_EQ(within_pace(r, 40, 75), c.within) << c.used << (c.passed ? " passed" : " failed");
    }
}

// A walled 40 x 40 m yard, a wall right across it at z = 4 with a door-wide (0.9 m) doorway at x = 6, a
// table in the way before it, and the step's marker behind the wall: the straight line
// hits the wall.
const char* kRoom = R"(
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
  - name: WestFence
    transform: { position: [-20, 1, 0] }
    components: [{ type: BoxCollider, size: [0.2, 2, 40] }]
  - name: EastFence
    transform: { position: [20, 1, 0] }
    components: [{ type: BoxCollider, size: [0.2, 2, 40] }]
  - name: SouthFence
    transform: { position: [0, 1, -20] }
    components: [{ type: BoxCollider, size: [40, 2, 0.2] }]
  - name: NorthFence
    transform: { position: [0, 1, 20] }
    components: [{ type: BoxCollider, size: [40, 2, 0.2] }]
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
      - { type: TriggerEvents, onEnter: [{ target: Goal, call: SceneActions.log, arg: "reached" }] }
      - { type: NavMarker }
      - { type: SceneActions }
)";

class LevelPlayerTest : public test::WorldTest {
protected:
    // The machine plays the loaded scene frame by frame until `line` is logged, it gives up,
    // or `seconds` pass; `each` runs after every frame.
    template <class F = void (*)()>
    void play_until(LevelPlayer& player, const char* line, double seconds, F each = [] {}) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !logged(line) && !player.gave_up(); ++i) {
            player.think(1.0f / 60);
            frames(1);
            each();
        }
    }
};

TEST_F(LevelPlayerTest, WalksThroughTheDoorwayAroundTheTableToTheMarker) {
    load(kRoom);
    NavHud::set_player(find("Mother"));
    frames(2);
    LevelPlayer player;
    player.begin(0);
    play_until(player, "reached", 30);
    EXPECT_TRUE(logged("reached"));
    EXPECT_FALSE(player.gave_up());
}

// The machine may look before the level's world is switched on (the set-up still to come):
// the mesh is made once there is a world to make it from.
TEST_F(LevelPlayerTest, MakesItsMeshOnceTheWorldIsSwitchedOn) {
    std::string room = kRoom;
    // Everything solid under one root that starts switched off.
    size_t at = room.find("  - name: Floor");
    size_t end = room.find("  - name: Mother");
    std::string solids = room.substr(at, end - at), indented;
    for (size_t i = 0; i < solids.size(); ++i) {
        if (i == 0 || solids[i - 1] == '\n') indented += "    ";
        indented += solids[i];
    }
    room = room.substr(0, at) + "  - name: World\n    active: false\n    children:\n" + indented + room.substr(end);
    load(room);
    NavHud::set_player(find("Mother"));
    frames(2);
    LevelPlayer player;
    player.begin(0);
    player.think(1.0f / 60);  // nothing solid to see yet
    find("World")->set_active(true);
    frames(1);
    play_until(player, "reached", 30);
    EXPECT_TRUE(logged("reached"));
}

TEST_F(LevelPlayerTest, GivesUpWhereItIsStuckAndSaysWhere) {
    // The doorway walled up: no way to the marker.
    load(std::string(kRoom) + R"(
  - name: Plug
    transform: { position: [6, 1.4, 4] }
    components: [{ type: BoxCollider, size: [2, 2.8, 0.2] }]
)");
    NavHud::set_player(find("Mother"));
    frames(2);
    LevelPlayer player;
    player.begin(0);
    play_until(player, "reached", 90);
    EXPECT_FALSE(logged("reached"));
    ASSERT_TRUE(player.gave_up());
    EXPECT_LT(player.run().stuck_at.z, 4);  // on this side of the wall
}

// The mother on an open floor with her camera, hands and the task prompt's HUD.
std::string walker_on_a_floor() {
    return R"(
objects:
  - name: Camera
    components: [{ type: ThirdPersonCamera, pitch: 0 }]
  - name: Floor
    transform: { position: [0, -0.5, 0] }
    components: [{ type: BoxCollider, size: [40, 1, 40] }]
  - name: Mother
    components:
      - { type: ThirdPersonInput, camera: Camera }
      - { type: CharacterMovement }
      - { type: Hands }
  - name: HUD
    components: [{ type: TaskPrompt, label: HUD/Prompt, ring: HUD/Ring, message: HUD/Message }]
    children:
      - { name: Prompt, components: [{ type: Text }] }
      - { name: Ring, components: [{ type: Image, ring: true }] }
      - { name: Message, components: [{ type: Text }] }
)";
}

// Carrying the book past the toy box: the ball's place answers the press with "That doesn't
// go here"; the machine reads it and walks on to the shelf, as a player would.
TEST_F(LevelPlayerTest, WalksOnFromAPlaceThatRefusesWhatItCarries) {
    load(walker_on_a_floor() + R"(
  - { name: Book, transform: { position: [0, 1, 0] } }
  - { name: Ball, transform: { position: [-10, 0.1, -10] } }
  - { name: ToyBox, transform: { position: [0.5, 0.5, 4] } }
  - { name: Shelf, transform: { position: [0, 1, 9] } }
  - { name: Log, components: [{ type: SceneActions }] }
  - name: Tidy
    components: [{ type: TaskGroup }]
    children:
      - name: PutBall
        components:
          - { type: NavMarker }
          - { type: TaskStep, kind: put, action: "Put the ball back", thing: Ball, place: ToyBox }
      - name: PutBook
        components:
          - { type: NavMarker }
          - type: TaskStep
            kind: put
            action: "Put the book back"
            thing: Book
            place: Shelf
            onDone: [{ target: Log, call: SceneActions.log, arg: "book put" }]
)");
    GameObject* mother = find("Mother");
    ASSERT_TRUE(mother->get_component<Hands>()->take(*find("Book")));
    NavHud::set_player(mother);
    frames(2);
    LevelPlayer player;
    player.begin(0);
    bool refused = false;
    play_until(player, "book put", 40, [&] { refused = refused || find("HUD/Message")->active_self(); });
    EXPECT_TRUE(refused);  // it did try the toy box on the way
    EXPECT_TRUE(logged("book put"));
}

// A hold longer than the machine's patience with a press that ends nothing: while the ring
// fills, it keeps the key down.
TEST_F(LevelPlayerTest, HoldsALongHoldThroughWhileItsRingFills) {
    load(walker_on_a_floor() + R"(
  - { name: Log, components: [{ type: SceneActions }] }
  - name: Lawn
    transform: { position: [0, 0, 5] }
    components:
      - { type: NavMarker }
      - type: TaskStep
        kind: use
        action: "Mow the lawn"
        hold: 14
        onDone: [{ target: Log, call: SceneActions.log, arg: "mown" }]
)");
    NavHud::set_player(find("Mother"));
    frames(2);
    LevelPlayer player;
    player.begin(0);
    play_until(player, "mown", 30);
    EXPECT_TRUE(logged("mown"));
}

}  // namespace
}  // namespace fd
