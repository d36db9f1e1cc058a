// Keyboard mapping, held keys, taps between frames, and mouse look direction.
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "app/frontend/input_map.h"
#include "engine/actors/character.h"
#include "progress/game_settings.h"
#include "support/fixture.h"

namespace fd::frontend {
namespace {

using Held = std::array<bool, static_cast<int>(Key::Count)>;

TEST(FrontendKeys, EachPhysicalKeyMeansOneGameKey) {
    struct Case {
        int scancode;
        std::optional<Key> key;
    } cases[] = {
        {SDL_SCANCODE_W, Key::Up},          {SDL_SCANCODE_UP, Key::Up},       {SDL_SCANCODE_S, Key::Down},
        {SDL_SCANCODE_DOWN, Key::Down},     {SDL_SCANCODE_A, Key::Left},      {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_D, Key::Right},       {SDL_SCANCODE_RIGHT, Key::Right}, {SDL_SCANCODE_LSHIFT, Key::Sprint},
        {SDL_SCANCODE_RSHIFT, Key::Sprint}, {SDL_SCANCODE_E, Key::Action},    {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_Q, std::nullopt},     {SDL_SCANCODE_SPACE, std::nullopt}, {-1, std::nullopt},
        {100000, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(key_for_scancode(c.scancode), c.key) << "scancode " << c.scancode;
}

class FrontendKeyboard : public test::WorldTest {
protected:
    // The start of a frame as the window runs it: the keyboard's state handed over, then
    // the input edges the game's components see during that frame.
    void frame(KeyboardMap& kb, Held also = {}) {
        Input::end_frame();
        kb.apply(also);
        Input::begin_frame();
    }
};

TEST_F(FrontendKeyboard, TwoKeysForOneGameKeyHoldItUntilBothAreUp) {
    KeyboardMap kb;
    kb.on_key(SDL_SCANCODE_W, true);
    kb.on_key(SDL_SCANCODE_UP, true);
    kb.on_key(SDL_SCANCODE_W, false);
    EXPECT_TRUE(kb.held(Key::Up));
    EXPECT_EQ(kb.move_y(), 1.0f);
    kb.on_key(SDL_SCANCODE_UP, false);
    EXPECT_FALSE(kb.held(Key::Up));
    EXPECT_EQ(kb.move_y(), 0.0f);
    // A repeated press of a key already down counts once.
    kb.on_key(SDL_SCANCODE_D, true);
    kb.on_key(SDL_SCANCODE_D, true);
    kb.on_key(SDL_SCANCODE_D, false);
    EXPECT_FALSE(kb.held(Key::Right));
}

TEST_F(FrontendKeyboard, AxesAndHeldKeysReachTheGame) {
    KeyboardMap kb;
    kb.on_key(SDL_SCANCODE_D, true);
    kb.on_key(SDL_SCANCODE_S, true);
    kb.on_key(SDL_SCANCODE_LSHIFT, true);
    frame(kb);
    EXPECT_EQ(Input::move_x(), 1.0f);
    EXPECT_EQ(Input::move_y(), -1.0f);
    EXPECT_TRUE(Input::key(Key::Sprint));
    EXPECT_TRUE(Input::key(Key::Down));  // the car's brake
    // Left and right together cancel out.
    kb.on_key(SDL_SCANCODE_LEFT, true);
    frame(kb);
    EXPECT_EQ(Input::move_x(), 0.0f);
}

TEST_F(FrontendKeyboard, APressAndReleaseBetweenFramesIsStillSeen) {
    KeyboardMap kb;
    frame(kb);
    kb.on_key(SDL_SCANCODE_E, true);
    kb.on_key(SDL_SCANCODE_E, false);
    frame(kb);
    EXPECT_TRUE(Input::key_down(Key::Action));
    frame(kb);
    EXPECT_FALSE(Input::key_down(Key::Action));
    EXPECT_FALSE(Input::key(Key::Action));
    // A press the game has seen held is released as usual: no extra tap.
    kb.on_key(SDL_SCANCODE_E, true);
    frame(kb);
    EXPECT_TRUE(Input::key_down(Key::Action));
    kb.on_key(SDL_SCANCODE_E, false);
    frame(kb);
    EXPECT_TRUE(Input::key_up(Key::Action));
    EXPECT_FALSE(Input::key_down(Key::Action));
}

TEST_F(FrontendKeyboard, LostFocusLetsEverythingGoAndOnScreenControlsAddTheirKeys) {
    KeyboardMap kb;
    kb.on_key(SDL_SCANCODE_W, true);
    kb.on_key(SDL_SCANCODE_LSHIFT, true);
    kb.release_all();
    Held touch{};
    touch[static_cast<int>(Key::Sprint)] = true;
    touch[static_cast<int>(Key::Left)] = true;
    frame(kb, touch);
    EXPECT_FALSE(Input::key(Key::Up));
    EXPECT_EQ(Input::move_y(), 0.0f);
    EXPECT_TRUE(Input::key(Key::Sprint));
    EXPECT_EQ(Input::move_x(), -1.0f);
    // Keys released after the focus came back do not go below zero.
    kb.on_key(SDL_SCANCODE_W, false);
    kb.on_key(SDL_SCANCODE_W, true);
    EXPECT_TRUE(kb.held(Key::Up));
}

// The player's bindings decide what a key means; the arrows keep walking. A key held
// while its binding moves is released as the game key it went down as.
TEST_F(FrontendKeyboard, BindingsMoveTheGameKeysAndAHeldKeyReleasesAsItWentDown) {
    GameSettings& s = GameSettings::current();
    ASSERT_EQ(s.rebind(BoundAction::Action, SDL_SCANCODE_Q), "");
    ASSERT_EQ(s.rebind(BoundAction::Forward, SDL_SCANCODE_I), "");
    EXPECT_EQ(key_for_scancode(SDL_SCANCODE_Q), Key::Action);
    EXPECT_EQ(key_for_scancode(SDL_SCANCODE_E), std::nullopt);
    EXPECT_EQ(key_for_scancode(SDL_SCANCODE_I), Key::Up);
    EXPECT_EQ(key_for_scancode(SDL_SCANCODE_W), std::nullopt);
    EXPECT_EQ(key_for_scancode(SDL_SCANCODE_UP), Key::Up);

    KeyboardMap kb;
    kb.on_key(SDL_SCANCODE_Q, true);
    frame(kb);
    EXPECT_TRUE(Input::key(Key::Action));
    ASSERT_EQ(s.rebind(BoundAction::Sprint, SDL_SCANCODE_R), "");
    ASSERT_EQ(s.rebind(BoundAction::Action, SDL_SCANCODE_F), "");
    kb.on_key(SDL_SCANCODE_Q, false);
    frame(kb);
    EXPECT_FALSE(Input::key(Key::Action));
    EXPECT_TRUE(Input::key_up(Key::Action));
    EXPECT_FALSE(kb.held(Key::Sprint));
}

TEST_F(FrontendKeyboard, MouseRightTurnsRightAndMouseDownLooksDownAtTheStateSensitivity) {
    load(R"(
objects:
  - name: Cam
    components: [{ type: ThirdPersonCamera, pitch: 10 }]
)");
    auto* cam = find("Cam")->get_component<ThirdPersonCamera>();
    LookDelta d = look_from_mouse(10, 10);  // right and down on screen
    cam->look(d.dx, d.dy);
    float default_yaw = cam->yaw;
    EXPECT_GT(default_yaw, 0);
    EXPECT_GT(cam->pitch, 10);  // positive pitch looks down
    // The child's camera state turns the view less for the same mouse motion.
    ASSERT_TRUE(cam->change_state("child", false));
    cam->yaw = 0;
    cam->look(d.dx, d.dy);
    EXPECT_GT(cam->yaw, 0);
    EXPECT_LT(cam->yaw, default_yaw);
}

}  // namespace
}  // namespace fd::frontend
