// The step kinds played with the action key: reach, use with a hold, take, put, the
// gathering list and the restore of passed steps.
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/input.h"
#include "engine/ui/navhud.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"
#include "tasks/hands.h"
#include "tasks/task_group.h"
#include "tasks/task_step.h"

namespace fd::test {
namespace {

// A kitchen with milk on the counter (5, 0), a plate (5, 3), a spoon (-5, 0), the stove
// (8, 0) and a chain of steps; the player starts at the origin.
const char* kKitchen = R"(
objects:
  - name: Player
  - { name: Log, components: [{ type: SceneActions }] }
  - name: HUD
    components:
      - { type: TaskPrompt, label: HUD/Prompt, ring: HUD/Ring, message: HUD/Message, list: HUD/List }
    children:
      - { name: Prompt, components: [{ type: Text }] }
      - { name: Ring, components: [{ type: Image, ring: true }] }
      - { name: Message, components: [{ type: Text }] }
      - { name: List, components: [{ type: Text }] }
  - name: Kitchen
    children:
      - { name: Milk, transform: { position: [5, 0.9, 0] } }
      - { name: Plate, transform: { position: [5, 0.9, 3] } }
      - { name: Spoon, transform: { position: [-5, 0.9, 0] } }
      - { name: StoveTop, transform: { position: [8, 0.9, 0] } }
  - name: Chain
    children:
      - name: TakeMilk
        components:
          - type: TaskStep
            kind: take
            action: "Take the milk"
            thing: Kitchen/Milk
            onDone: [{ target: Log, call: SceneActions.log, arg: "took the milk" }]
      - name: WarmMilk
        active: false
        components:
          - type: TaskStep
            kind: use
            action: "Warm the milk"
            hold: 2
            needs: Kitchen/Milk
            place: Kitchen/StoveTop
            takeAction: "Take the milk"
            onUse: [{ target: Log, call: SceneActions.log, arg: "sizzle" }]
            onDone: [{ target: Log, call: SceneActions.log, arg: "warmed" }]
      - name: PutMilk
        active: false
        components:
          - type: TaskStep
            kind: put
            action: "Put the milk on the plate"
            thing: Kitchen/Milk
            place: Kitchen/Plate
            takeAction: "Take the milk"
            onDone: [{ target: Log, call: SceneActions.log, arg: "put" }]
            onRestore: [{ target: Log, call: SceneActions.log, arg: "restored put" }]
)";

// Plays task steps against small scenes written as YAML: the fixture loads the kitchen, names the
// player and steps a frame, then tests move the player, work the action key and read the outcome
// from HUD texts, the hands and the captured log. Nothing drives the kitchen's chain, so next()
// switches its steps by hand. State shows up after a frame has been stepped, which is why moves
// are followed by frames() and the key helpers step frames themselves. A test that loads another
// scene with a player has to name that player to NavHud again.
class TaskStepTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load(kKitchen);
        NavHud::set_player(find("Player"));
        frames(1);
    }
    // A thing wherever it is now (on its shelf, in the hands, in its place).
    GameObject* thing(const std::string& name) {
        // Walks the active scene from its roots with a stack instead of using a path, because a
        // thing's path changes when it is taken or put: the milk starts as Kitchen/Milk and is
        // later a child of the player or the plate. Gives null when no object has the name.
        std::vector<GameObject*> todo = world().roots(world().scenes().active_scene());
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            // Objects with a TaskStep are passed over because the shop scene uses the same names
            // twice: Shelves/Milk is the thing and Shopping/Milk is the step that handles it.
            if (o->name() == name && !o->get_component<TaskStep>()) return o;
            for (ObjectId c : o->children())
                if (GameObject* child = world().object(c)) todo.push_back(child);
        }
        return nullptr;
    }
    // The height stays 0 while most things lie about a metre up, so the distances given in these
    // tests are measured along the floor.
    void stand_at(float x, float z) { find("Player")->transform().set_position({x, 0, z}); }
    // One frame with the key down and one with it up, so the next press counts as a new one. Texts
    // read afterwards show the state after the release.
    void press() {
        Input::set_key(Key::Action, true);
        frames(1);
        Input::set_key(Key::Action, false);
        frames(1);
    }
    // The time is turned into whole frames of 1/60 s, so 2.2 s is 132 frames. A hold meant to
    // succeed is given a little more than the step's own hold time.
    void hold_for(double s) {
        Input::set_key(Key::Action, true);
        seconds(s);
        Input::set_key(Key::Action, false);
        frames(1);
    }
    TaskStep& step(const char* name) { return *find(std::string("Chain/") + name)->get_component<TaskStep>(); }
    // Null until the player has a Hands component; the kitchen's player starts without one, so a
    // test checks this after the first take.
    Hands* hands() { return find("Player")->get_component<Hands>(); }
    // Puts a thing straight into the hands without a step or a key press, and adds the Hands when
    // the player has none. The assertion fails the test if the take is refused, for instance with
    // something already carried.
    void carry(GameObject* t) {
        Hands* h = hands() ? hands() : find("Player")->add_component<Hands>();
        ASSERT_TRUE(h->take(*t));
    }
    const std::string& text(const char* path) { return find(path)->get_component<Text>()->text; }
    bool shown(const char* path) { return find(path)->active_self(); }
    // Stands in for the chain's hand-over. The frame at the end lets the newly active step run
    // before the test looks at it.
    void next(const char* from, const char* to) {
        find(std::string("Chain/") + from)->set_active(false);
        find(std::string("Chain/") + to)->set_active(true);
        frames(1);
    }
};

// The milk lies at x 5, so the player is 5 m away at the origin and 1 m away at x 4. Going back to
// the origin checks that the prompt is also taken down, not just put up.
TEST_F(TaskStepTest, APromptNamesTheKeyAndTheActionOnlyInRange) {
    stand_at(0, 0);
    frames(2);
    EXPECT_FALSE(shown("HUD/Prompt"));
    stand_at(4, 0);
    frames(1);
    EXPECT_TRUE(shown("HUD/Prompt"));
    EXPECT_EQ(text("HUD/Prompt"), "E  Take the milk");
    stand_at(0, 0);
    frames(1);
    EXPECT_FALSE(shown("HUD/Prompt"));
}

TEST_F(TaskStepTest, ActionOutOfRangeDoesNothing) {
    stand_at(2, 0);  // 3 m from the milk
    press();
    EXPECT_FALSE(step("TakeMilk").done());
    EXPECT_EQ(thing("Milk")->parent(), thing("Kitchen"));
    EXPECT_FALSE(logged("took the milk"));
}

TEST_F(TaskStepTest, TakeMovesTheThingToTheHands) {
    stand_at(4, 0);
    press();
    EXPECT_TRUE(step("TakeMilk").done());
    EXPECT_TRUE(logged("took the milk"));
    // The scene gives the player no Hands, so this also checks that taking the first thing
    // supplies them.
    ASSERT_NE(hands(), nullptr);
    EXPECT_EQ(hands()->holding(), thing("Milk"));
    EXPECT_EQ(thing("Milk")->parent(), find("Player"));
    EXPECT_FALSE(shown("HUD/Prompt"));
}

// The refusal has to leave three things as they were or say so: the step stays open, the spoon
// stays in the hands, and a message tells why. The message has to be gone within 3 s.
TEST_F(TaskStepTest, TakeWithFullHandsKeepsWhatIsCarried) {
    carry(thing("Spoon"));
    stand_at(4, 0);
    press();
    EXPECT_FALSE(step("TakeMilk").done());
    EXPECT_EQ(hands()->holding(), thing("Spoon"));
    EXPECT_TRUE(shown("HUD/Message"));
    EXPECT_EQ(text("HUD/Message"), "Your hands are full");
    seconds(3);
    EXPECT_FALSE(shown("HUD/Message"));
}

TEST_F(TaskStepTest, HoldFillsTheRingAndEndsOnlyWhenHeldThrough) {
    stand_at(4, 0);
    // Takes the milk first, since the warming step needs it in the hands before it offers the
    // hold.
    press();
    next("TakeMilk", "WarmMilk");
    stand_at(7, 0);
    frames(1);
    // The prompt says it is a hold, and its empty ring shows before the key goes down.
    EXPECT_EQ(text("HUD/Prompt"), "Hold E  Warm the milk");
    EXPECT_TRUE(shown("HUD/Ring"));
    EXPECT_EQ(find("HUD/Ring")->get_component<Image>()->fill, 0);

    hold_for(1.0);  // released early: nothing, the ring empties
    EXPECT_FALSE(step("WarmMilk").done());
    EXPECT_TRUE(shown("HUD/Ring"));
    EXPECT_EQ(find("HUD/Ring")->get_component<Image>()->fill, 0);
    // The second hold starts from nothing. One second of the two gives a fill of 0.5; had the
    // first, broken hold been kept, the ring would be full by now and the step done.
    Input::set_key(Key::Action, true);
    seconds(1.0);
    EXPECT_TRUE(shown("HUD/Ring"));
    EXPECT_NEAR(find("HUD/Ring")->get_component<Image>()->fill, 0.5f, 0.05f);
    // Brings this hold to 2.1 s without letting go, just past the 2 s asked for.
    seconds(1.1);
    Input::set_key(Key::Action, false);
    frames(1);
    EXPECT_TRUE(step("WarmMilk").done());
    // Two holds were begun but one was finished, so the use action and the done action are each
    // logged a single time.
    EXPECT_EQ(count_logged("sizzle"), 1);
    EXPECT_EQ(count_logged("warmed"), 1);
}

// A hold longer than a player is asked for is cut to five seconds, and the level file's
// mistake is said once.
TEST_F(TaskStepTest, AHoldLongerThanFiveSecondsIsCutAndSaidSo) {
    load(R"(
objects:
  - name: Long
    components: [{ type: TaskStep, kind: use, action: "Fry the eggs", hold: 11.5 }]
)");
    // No frame has been stepped since the load, so the cut from 11.5 to 5 is already made when the
    // scene is loaded.
    EXPECT_EQ(find("Long")->get_component<TaskStep>()->hold, 5.0f);
    EXPECT_EQ(count_logged("Long (TaskStep): a hold of 11.500000 s is longer than a player is asked to hold; it is 5 s"), 1);
}

// While the key is held the member works at the thing, where its set has a use pose.
TEST_F(TaskStepTest, HoldingTheKeyPutsTheMemberToWork) {
    // The clips have names and no content, because the test looks just at which one is chosen. The
    // set holds the two poses the cases name, standing and using.
    auto working = std::make_shared<AnimationSet>();
    working->name = "working";
    working->clips.resize(2);
    working->clips[0].name = "stand";
    working->clips[1].name = "use";
    auto* animator = find("Player")->add_component<Animator>();
    animator->set_controller(working);
    stand_at(4, 0);
    press();
    next("TakeMilk", "WarmMilk");
    stand_at(7, 0);
    frames(1);
    struct Case {
        const char* name;
        bool key;
        double seconds;
        const char* clip;
    } cases[] = {
        {"holding", true, 1, "use"},
        {"let go early", false, 0.1, "stand"},
        {"holding again", true, 1, "use"},
        {"held through: done", true, 1.2, "stand"},
    };
    // The rows run in order on one step, each going on from the last. The third and fourth rows
    // are one unbroken hold of 1 + 1.2 = 2.2 s, past the 2 s needed, so in the last row the member
    // stands again because the step is done, with the key still down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input::set_key(Key::Action, c.key);
        seconds(c.seconds);
        EXPECT_EQ(animator->current_clip(), c.clip);
    }
    EXPECT_TRUE(step("WarmMilk").done());
    Input::set_key(Key::Action, false);
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

// A step that needs a thing has two stages: while the thing lies about, the prompt at the thing
// offers the take, and once it is carried, the prompt at the place offers the hold. Taking the
// thing back must not end the step, as the check after the press shows.
TEST_F(TaskStepTest, UseThatNeedsAThingOffersToTakeItBack) {
    // The milk is on the counter, not in the hands (a checkpoint restart put it back).
    find("Chain/TakeMilk")->set_active(false);
    find("Chain/WarmMilk")->set_active(true);
    stand_at(4, 0);  // nearer the milk than the stove
    frames(1);
    EXPECT_EQ(text("HUD/Prompt"), "E  Take the milk");
    press();
    EXPECT_EQ(hands()->holding(), thing("Milk"));
    EXPECT_FALSE(step("WarmMilk").done());
    stand_at(7, 0);
    frames(1);
    EXPECT_EQ(text("HUD/Prompt"), "Hold E  Warm the milk");
    hold_for(2.2);
    EXPECT_TRUE(step("WarmMilk").done());
}

// One place is tried with the wrong thing, with empty hands and with the right thing, in that
// order. The player stands at (5, 2), 1 m from the plate, throughout, so the differing outcomes
// come from what is carried.
TEST_F(TaskStepTest, PutTheRightThingPlacesItAndAWrongOneStaysInTheHands) {
    find("Chain/TakeMilk")->set_active(false);
    find("Chain/PutMilk")->set_active(true);
    carry(thing("Spoon"));
    stand_at(5, 2);
    press();
    EXPECT_FALSE(step("PutMilk").done());
    EXPECT_EQ(text("HUD/Message"), "That doesn't go here");
    EXPECT_EQ(hands()->holding(), thing("Spoon"));

    // Puts the spoon down through the hands themselves, so they are empty for the next press
    // without any step being involved.
    hands()->put_at(*thing("Kitchen"));
    press();  // empty hands at the place
    EXPECT_EQ(text("HUD/Message"), "Your hands are empty");

    // Taken directly, so the player need not walk to the counter and the step's own take is not
    // used.
    hands()->take(*thing("Milk"));
    press();
    EXPECT_TRUE(step("PutMilk").done());
    EXPECT_EQ(hands()->holding(), nullptr);
    EXPECT_EQ(thing("Milk")->parent(), thing("Plate"));
    // Being the plate's child is not enough: the milk must also have moved from z 0 to the plate's
    // z 3. Its height is not checked.
    Vec3 at = thing("Milk")->transform().position();
    EXPECT_NEAR(at.x, 5, 1e-4);
    EXPECT_NEAR(at.z, 3, 1e-4);
}

TEST_F(TaskStepTest, RestoringPassedStepsLeavesPutThingsPut) {
    // The number counts the chain's children from the first, so 3 covers the take, the warming and
    // the put. The milk ends on the plate although nobody carried it there.
    TaskStep::restore_passed(*find("Chain"), 3);
    EXPECT_TRUE(step("PutMilk").done());
    EXPECT_EQ(thing("Milk")->parent(), thing("Plate"));
    EXPECT_TRUE(logged("restored put"));
    // logged() compares whole lines, so "restored put" does not pass for "put".
    EXPECT_FALSE(logged("put"));  // the chain is not driven again

    // Only the passed ones: two passed steps leave the put step to do.
    load(kKitchen);
    // With 2, the take and the warming are passed but the put is not. The milk stays in the
    // kitchen: a restored take does not place it in the hands, and the put step's own take action
    // is there to fetch it.
    TaskStep::restore_passed(*find("Chain"), 2);
    EXPECT_FALSE(step("PutMilk").done());
    EXPECT_EQ(thing("Milk")->parent(), thing("Kitchen"));
}

// Shopping: four things in any order, the list ticking them off, the group done last.
const char* kShop = R"(
objects:
  - name: Player
  - { name: Log, components: [{ type: SceneActions }] }
  - name: HUD
    components: [{ type: TaskPrompt, label: HUD/Prompt, message: HUD/Message, list: HUD/List }]
    children:
      - { name: Prompt, components: [{ type: Text }] }
      - { name: Message, components: [{ type: Text }] }
      - { name: List, components: [{ type: Text }] }
  - name: Basket
  - name: Shelves
    children:
      - { name: Milk, transform: { position: [0, 1, 0] } }
      - { name: Bread, transform: { position: [4, 1, 0] } }
      - { name: Apples, transform: { position: [8, 1, 0] } }
  - name: Shopping
    components:
      - type: TaskGroup
        onDone: [{ target: Log, call: SceneActions.log, arg: "all bought" }]
    children:
      - name: Milk
        components:
          - { type: TaskStep, kind: put, action: "Put the milk in the basket", thing: Shelves/Milk, place: Basket, takeAction: "Take the milk", listLabel: Milk }
      - name: Bread
        components:
          - { type: TaskStep, kind: use, action: "Take the bread", thing: Shelves/Bread, listLabel: Bread, onUse: [{ target: Log, call: SceneActions.hide, arg: Shelves/Bread }] }
      - name: Apples
        components:
          - { type: TaskStep, kind: use, action: "Take the apples", thing: Shelves/Apples, listLabel: Apples, onUse: [{ target: Log, call: SceneActions.hide, arg: Shelves/Apples }] }
)";

TEST_F(TaskStepTest, GatheringTakesThingsInAnyOrderAndTicksThemOff) {
    load(kShop);
    NavHud::set_player(find("Player"));
    frames(1);
    EXPECT_EQ(text("HUD/List"), "[ ] Milk\n[ ] Bread\n[ ] Apples");

    // Starts with the last thing on the list to show that order is free. The lines keep the order
    // of the steps in the scene, whatever is bought first.
    stand_at(8, 1);
    press();
    EXPECT_EQ(text("HUD/List"), "[ ] Milk\n[ ] Bread\n[x] Apples");
    // Hidden, not removed: the step's use action switches the apples off, and thing() still finds
    // them.
    EXPECT_FALSE(thing("Apples")->active_self());
    stand_at(4, 1);
    press();
    // Two of the three steps are done here, which must not yet end the group.
    EXPECT_FALSE(logged("all bought"));

    // The milk: taken at the shelf, put in the basket at the origin.
    stand_at(0, 1);
    frames(1);
    EXPECT_EQ(text("HUD/Prompt"), "E  Take the milk");
    // The basket has no position of its own and so lies at the origin, under the milk's shelf. The
    // same spot serves for taking and putting, and the prompt changes because of what is in the
    // hands.
    press();
    frames(1);
    EXPECT_EQ(text("HUD/Prompt"), "E  Put the milk in the basket");
    press();
    EXPECT_EQ(text("HUD/List"), "[x] Milk\n[x] Bread\n[x] Apples");
    EXPECT_EQ(count_logged("all bought"), 1);
    EXPECT_EQ(find("Shopping")->get_component<TaskGroup>()->done_count(), 3);
}

TEST_F(TaskStepTest, TheNearerOfTwoStepsInRangeTakesThePrompt) {
    load(kShop);
    NavHud::set_player(find("Player"));
    // Widened so that both steps are in range at both spots; with one of them out of range, the
    // test would say nothing about which is nearer.
    for (const char* name : {"Shopping/Milk", "Shopping/Bread"}) find(name)->get_component<TaskStep>()->range = 3;
    stand_at(1.5f, 0);  // 1.5 m from the milk, 2.5 m from the bread
    frames(1);
    EXPECT_EQ(text("HUD/Prompt"), "E  Take the milk");
    // The milk is still within its 3 m here, so the prompt has to change over to the nearer step
    // and not stay with the one it showed first.
    stand_at(2.6f, 0);  // now the bread is nearer (1.4 m against 2.6 m)
    frames(2);
    EXPECT_EQ(text("HUD/Prompt"), "E  Take the bread");
}

// A reach step needs no key: the player's position ends it. The door is at z 10 with a range of 1,
// so 10 m is too far and 0.8 m, at z 9.2, is near enough. Two frames are spent in range, and the
// arrival must still be logged once.
TEST_F(TaskStepTest, ReachEndsWhenThePlayerArrives) {
    load(R"(
objects:
  - name: Player
  - { name: Log, components: [{ type: SceneActions }] }
  - name: Door
    transform: { position: [0, 0, 10] }
    components:
      - { type: TaskStep, kind: reach, range: 1, onDone: [{ target: Log, call: SceneActions.log, arg: "arrived" }] }
)");
    NavHud::set_player(find("Player"));
    frames(2);
    EXPECT_FALSE(logged("arrived"));
    stand_at(0, 9.2f);
    frames(2);
    EXPECT_EQ(count_logged("arrived"), 1);
}

TEST_F(TaskStepTest, AStepsMarkerPointsAtTheThingWhileItLiesAboutThenAtThePlace) {
    load(R"(
objects:
  - name: Player
  - { name: Eggs, transform: { position: [5, 0.9, 0] } }
  - { name: StoveSpot, transform: { position: [0, 0.9, 5] } }
  - name: PutEggs
    components:
      - { type: NavMarker, offset: [0, 2, 0] }
      - { type: TaskStep, kind: put, action: "Put the eggs by the stove", thing: Eggs, place: StoveSpot }
)");
    NavHud::set_player(find("Player"));
    frames(1);
    NavMarker* marker = find("PutEggs")->get_component<NavMarker>();
    // The marker's offset raises it without moving it sideways, so x and z are enough to tell
    // where it points. The step's object is at the origin, so an x of 5 can come from the eggs but
    // not from the step itself.
    EXPECT_NEAR(marker->world_point().x, 5, 1e-4);
    carry(thing("Eggs"));
    frames(1);
    EXPECT_NEAR(marker->world_point().x, 0, 1e-4);
    // An x of 0 would also fit the step's own position; the z of 5 shows that the marker points at
    // the stove spot.
    EXPECT_NEAR(marker->world_point().z, 5, 1e-4);
}

// Tidying: with one thing in the hands, the other steps' markers step aside (the player is
// led to where the carried thing goes) and their things offer no take; free hands bring
// both back.
TEST_F(TaskStepTest, CarryingOneThingSetsTheOtherStepsAside) {
    load(R"(
objects:
  - name: Player
  - name: HUD
    components: [{ type: TaskPrompt, label: HUD/Prompt, message: HUD/Message }]
    children:
      - { name: Prompt, components: [{ type: Text }] }
      - { name: Message, components: [{ type: Text }] }
  - { name: Ball, transform: { position: [2, 0.1, 0] } }
  - { name: Book, transform: { position: [3, 0.1, 0] } }
  - { name: ToyBox, transform: { position: [-6, 0.5, 0] } }
  - { name: Shelf, transform: { position: [0, 1, 8] } }
  - name: Tidy
    components: [{ type: TaskGroup }]
    children:
      - name: PutBall
        components:
          - { type: NavMarker }
          - { type: TaskStep, kind: put, action: "Put the ball back", thing: Ball, place: ToyBox, takeAction: "Pick up the ball" }
      - name: PutBook
        components:
          - { type: NavMarker }
          - { type: TaskStep, kind: put, action: "Put the book back", thing: Book, place: Shelf, takeAction: "Pick up the book" }
)");
    NavHud::set_player(find("Player"));
    auto marker_on = [&](const char* step) { return find(std::string("Tidy/") + step)->get_component<NavMarker>()->enabled(); };
    // The ball at x 2 and the book at x 3 are equally far from here, and both are in reach. Which
    // one is picked up is left open, so the checks below work out the carried thing's step and the
    // other one from what the hands hold.
    stand_at(2.5f, 0.4f);
    frames(1);
    EXPECT_TRUE(marker_on("PutBall"));
    EXPECT_TRUE(marker_on("PutBook"));
    press();
    ASSERT_NE(hands(), nullptr);
    GameObject* first = hands()->holding();
    ASSERT_NE(first, nullptr);
    const char* other = first == thing("Ball") ? "PutBook" : "PutBall";
    const char* own = first == thing("Ball") ? "PutBall" : "PutBook";
    frames(1);
    EXPECT_TRUE(marker_on(own));
    EXPECT_FALSE(marker_on(other));
    EXPECT_FALSE(shown("HUD/Prompt"));  // the other thing lies in reach, but is not offered
    // A second press beside the other thing must neither take it nor let go of the first.
    press();
    EXPECT_EQ(hands()->holding(), first);

    // Goes through the hands and not through a step, so the carried thing is put down without its
    // step being played.
    hands()->put_at(*thing("Shelf"));  // let go of it anywhere: both markers come back
    frames(1);
    EXPECT_TRUE(marker_on(own));
    EXPECT_TRUE(marker_on(other));
}

// Ironing: two pieces in a basket, each ironed at the one board and then hung; any piece
// first, but a piece is hung only once ironed, and the board offers what is carried.
TEST_F(TaskStepTest, APieceIsHungOnlyAfterItIsIronedAndTheBoardOffersWhatIsCarried) {
    load(R"(
objects:
  - name: Player
  - name: HUD
    components: [{ type: TaskPrompt, label: HUD/Prompt, message: HUD/Message, list: HUD/List }]
    children:
      - { name: Prompt, components: [{ type: Text }] }
      - { name: Message, components: [{ type: Text }] }
      - { name: List, components: [{ type: Text }] }
  - name: Basket
    transform: { position: [0, 0.5, 0] }
    children:
      - { name: Shirt }
      - { name: Trousers }
  - { name: Board, transform: { position: [5, 0.9, 0] } }
  - { name: Rail, transform: { position: [10, 1.5, 0] } }
  - name: Ironing
    components: [{ type: TaskGroup }]
    children:
      - name: IronShirt
        components:
          - { type: NavMarker }
          - { type: TaskStep, kind: use, action: "Iron the shirt", hold: 1, needs: Basket/Shirt, place: Board, takeAction: "Take the shirt" }
      - name: HangShirt
        components:
          - { type: NavMarker }
          - { type: TaskStep, kind: put, action: "Hang the shirt", thing: Basket/Shirt, place: Rail, after: Ironing/IronShirt, listLabel: Shirt }
      - name: IronTrousers
        components:
          - { type: NavMarker }
          - { type: TaskStep, kind: use, action: "Iron the trousers", hold: 1, needs: Basket/Trousers, place: Board, takeAction: "Take the trousers" }
      - name: HangTrousers
        components:
          - { type: NavMarker }
          - { type: TaskStep, kind: put, action: "Hang the trousers", thing: Basket/Trousers, place: Rail, after: Ironing/IronTrousers, listLabel: Trousers }
)");
    NavHud::set_player(find("Player"));
    auto marker_on = [&](const char* step) { return find(std::string("Ironing/") + step)->get_component<NavMarker>()->enabled(); };
    auto done = [&](const char* step) { return find(std::string("Ironing/") + step)->get_component<TaskStep>()->done(); };
    frames(1);
    EXPECT_FALSE(marker_on("HangShirt"));  // nothing to hang before it is ironed
    EXPECT_TRUE(marker_on("IronShirt"));

    // Carried without playing a step, which leaves the trousers unironed and lets the test try the
    // rail too early.
    carry(thing("Trousers"));
    stand_at(10, 0.5f);  // at the rail with unironed trousers: nothing to do there
    frames(1);
    EXPECT_FALSE(shown("HUD/Prompt"));
    press();
    EXPECT_FALSE(done("HangTrousers"));

    // Both ironing steps have the board as their place, so distance cannot choose between them;
    // the needed thing in the hands does.
    stand_at(5, 0.5f);  // at the board, both pieces' steps in reach: the carried one is offered
    frames(1);
    EXPECT_EQ(text("HUD/Prompt"), "Hold E  Iron the trousers");
    // The hold is 1 s, so 1.2 s finishes it. Just the trousers' step may end, although the shirt's
    // step is at the same board.
    hold_for(1.2);
    EXPECT_TRUE(done("IronTrousers"));
    EXPECT_FALSE(done("IronShirt"));
    frames(1);
    // The hanging step waits for the step named in its "after", so its marker comes on once the
    // ironing is done.
    EXPECT_TRUE(marker_on("HangTrousers"));

    stand_at(10, 0.5f);
    press();
    EXPECT_TRUE(done("HangTrousers"));
    EXPECT_EQ(thing("Trousers")->parent(), thing("Rail"));
    // Four steps give two lines, because just the hanging steps have a list label. The shirt stays
    // first and open, as its steps come first in the scene.
    EXPECT_EQ(text("HUD/List"), "[ ] Shirt\n[x] Trousers");
}

}  // namespace
}  // namespace fd::test
