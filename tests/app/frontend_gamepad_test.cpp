// Gamepads: sticks, triggers and buttons to the game's inputs, d-pad focus over buttons,
// and hot-plug through SDL's virtual joystick.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/frontend/gamepad.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"

namespace fd::frontend {
namespace {

// Turns a key into its place in PadInput's held array; Key::Count serves as the end of the range.
constexpr int idx(Key k) { return static_cast<int>(k); }

TEST(FrontendGamepad, SticksTriggersAndButtonsBecomeTheGamesInputs) {
    struct Case {
        const char* name;
        PadState pad;
        float move_x, move_y, look_dx, look_dy;
        // The keys expected down; a key not listed must be up. Pad fields that a row does not name
        // keep their defaults.
        std::vector<Key> held;
    } cases[] = {
        {"at rest", {}, 0, 0, 0, 0, {}},
        {"inside the dead zone", {.left_x = 0.15f, .right_y = -0.1f}, 0, 0, 0, 0, {}},
        {"left stick forward walks", {.left_y = -1}, 0, 1, 0, 0, {Key::Up}},
        {"left stick part right steers part way", {.left_x = 0.55f}, 0.4375f, 0, 0, 0, {}},
        {"right stick looks right and up", {.right_x = 1, .right_y = -1}, 0, 0, 0.70711f, 0.70711f, {}},
        {"right trigger is the throttle", {.trigger_right = 1}, 0, 1, 0, 0, {Key::Up}},
        {"left trigger is the brake", {.trigger_left = 0.8f}, 0, -1, 0, 0, {Key::Down}},
        {"south acts, east goes back, start pauses",
         {.south = true, .east = true, .start = true},
         0, 0, 0, 0,
         {Key::Action, Key::Escape, Key::Pause}},
        {"the left stick pressed sprints", {.left_stick = true}, 0, 0, 0, 0, {Key::Sprint}},
    };
    // The stick's y grows downwards and the game's upwards, so -1 on the stick becomes +1. The
    // part-way row fits a dead zone of 0.2 with the rest stretched to full range: (0.55 - 0.2) /
    // 0.8 = 0.4375, too little to hold a direction key. Right and up together are limited to a
    // length of 1, hence 0.70711 on each axis.
    const float dt = 1.0f / kPadLookPerSecond;  // a full stick looks one degree a frame
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadInput in = map_pad(c.pad, dt);
        EXPECT_NEAR(in.move_x, c.move_x, 1e-4f);
        EXPECT_NEAR(in.move_y, c.move_y, 1e-4f);
        EXPECT_NEAR(in.look_dx, c.look_dx, 1e-4f);
        EXPECT_NEAR(in.look_dy, c.look_dy, 1e-4f);
        // Goes through all the keys, not just the listed ones, so a key held by mistake fails too.
        for (int k = 0; k < idx(Key::Count); ++k) {
            bool want = std::find(c.held.begin(), c.held.end(), Key(k)) != c.held.end();
            EXPECT_EQ(in.held[size_t(k)], want) << "key " << k;
        }
    }
}

// A suite of its own because it needs a world to load a scene into; GoogleTest does not let plain
// TEST and TEST_F share a suite name.
class FrontendFocus : public test::WorldTest {};

// Three buttons in a row, one below the middle, one not interactable, one behind a panel.
TEST_F(FrontendFocus, TheDpadMovesToTheNearestButtonAheadAndSkipsWhatCannotBePressed) {
    // Positions have y upwards, so Below lies under the row. Cover has the same centre as Hidden
    // but is larger and comes later, which puts it on top.
    load(R"(
objects:
  - name: Canvas
    components: [{ type: Canvas }]
    children:
      - name: Left
        components: [{ type: RectTransform, position: [-300, 100], size: [150, 60] }, { type: Image }, { type: Button }]
      - name: Middle
        components: [{ type: RectTransform, position: [0, 100], size: [150, 60] }, { type: Image }, { type: Button }]
      - name: Right
        components: [{ type: RectTransform, position: [300, 100], size: [150, 60] }, { type: Image }, { type: Button }]
      - name: Below
        components: [{ type: RectTransform, position: [40, -100], size: [150, 60] }, { type: Image }, { type: Button }]
      - name: Off
        components:
          - { type: RectTransform, position: [0, -250], size: [150, 60] }
          - { type: Image }
          - { type: Button, interactable: false }
      - name: Hidden
        components: [{ type: RectTransform, position: [500, -250], size: [150, 60] }, { type: Image }, { type: Button }]
      - name: Cover
        components: [{ type: RectTransform, position: [500, -250], size: [300, 200] }, { type: Image }]
)");
    std::vector<UiItem> items;
    collect_ui(1280, 720, items);
    // next_focus works with indices into items, so names are looked up here. A name that is not
    // found gives -1, the value next_focus takes as no focus yet.
    auto at = [&](const char* name) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].obj->name() == name) return int(i);
        return -1;
    };
    EXPECT_EQ(next_focus(items, -1, FocusStep::Down), at("Left"));  // first focus: top left
    // Below sits 40 to the right of Middle, so neither move between them needs exact alignment;
    // going up from it, Middle is 40 aside while Right is 260 and Left 340.
    const struct {
        const char* from;
        FocusStep step;
        const char* to;
    } moves[] = {
        {"Left", FocusStep::Right, "Middle"}, {"Middle", FocusStep::Right, "Right"},
        {"Right", FocusStep::Right, "Right"},  // nothing further: the focus stays
        {"Middle", FocusStep::Down, "Below"},  {"Below", FocusStep::Down, "Below"},  // Off and Hidden cannot be pressed
        {"Below", FocusStep::Up, "Middle"},    {"Right", FocusStep::Left, "Middle"},
    };
    for (const auto& m : moves) EXPECT_EQ(next_focus(items, at(m.from), m.step), at(m.to)) << m.from << " " << int(m.step);
}

// Hot-plug and the controller's state, through SDL's virtual joystick.
TEST(FrontendGamepad, AControllerPluggedInIsReadAndOnePulledOutIsForgotten) {
    // The test opens no window, and SDL may hold back joystick input from a program without focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Only events are started here; the virtual pad can be attached further down because open()
    // has brought up the controller side.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Gamepads pads;
    ASSERT_TRUE(pads.open());
    EXPECT_EQ(pads.count(), 0u);
    // One frame's worth of input: the update turns the device's state into events, and the loop
    // hands each of them to the pads, plugging and unplugging included.
    auto pump = [&] {
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads.on_event(e);
    };
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full number of axes and buttons, the controller constants can be used directly as
    // joystick indices below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump();
    ASSERT_EQ(pads.count(), 1u);
    // SDL finds a joystick by instance only while it is open, so a result here also shows that the
    // pads opened the device.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    pump();
    PadState s = pads.read();
    EXPECT_EQ(s.left_y, -1.0f);
    EXPECT_GT(s.trigger_right, 0.99f);
    EXPECT_TRUE(s.south);
    EXPECT_TRUE(s.down);
    EXPECT_FALSE(s.east);
    PadInput in = map_pad(s, 1.0f / 60.0f);
    EXPECT_TRUE(in.held[idx(Key::Action)]);
    // Stick fully forward and throttle pressed together still give 1, not 2.
    EXPECT_EQ(in.move_y, 1.0f);

    // A tap that is down and up again between two frames is held for one frame.
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    pump();
    EXPECT_FALSE(pads.read().south);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 1);
    // Makes SDL see the press and queue it before the release is set. Without this update the
    // button would be back up before SDL looked, and there would be no tap to keep. The pump then
    // delivers press and release together.
    SDL_GameControllerUpdate();
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 0);
    pump();
    EXPECT_TRUE(pads.read().east) << "a tap between frames was lost";
    // Reading uses up the kept tap, so read() belongs once in each frame.
    EXPECT_FALSE(pads.read().east) << "a tap is held for one frame only";

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    pump();
    EXPECT_EQ(pads.count(), 0u);
    // A pad that has gone must leave no button held behind it.
    EXPECT_FALSE(pads.read().south);
    // The controllers are closed while SDL is still running; SDL_Quit comes last.
    pads.close();
    SDL_Quit();
}

}  // namespace
}  // namespace fd::frontend
