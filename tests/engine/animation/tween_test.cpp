// Tweens: timing in scaled time, play by id, backwards, rewind, properties, text typing and
// shortest-way turns.
#include "engine/animation/tween.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"

namespace fd::test {
namespace {

// These tests start tweens by object and optional id through the static Tweens calls, let frames
// pass, then read back the rotation, scale, position, alpha or text that the tweens wrote. The
// fixture loads this scene afresh for each test, so a tween left running in one cannot move
// objects in the next. Play calls return how many tweens they started, and progress is checked
// halfway with a loose tolerance and after the end with a tight one. Component order in the scene
// matters, because single tweens are looked up by their index on the object.
const char* kScene = R"(
objects:
  - name: Door
    components:
      - { type: TweenAnimation, id: right, property: rotation, from: [0, 0, 0], to: [0, -90, 0], duration: 1 }
      - { type: TweenAnimation, id: left, property: rotation, from: [0, 0, 0], to: [0, 90, 0], duration: 1 }
      - { type: TweenAnimation, id: reset, property: rotation, from: [0, -90, 0], to: [0, 0, 0], duration: 1 }
  - name: Panel
    components:
      - { type: RectTransform }
      - { type: CanvasGroup, alpha: 0 }
      - { type: TweenAnimation, id: forward, property: alpha, from: [0, 0, 0], to: [1, 0, 0], duration: 0.5, ease: outQuad }
      - { type: TweenAnimation, id: forward, property: anchoredPosition, from: [-400, 0, 0], to: [0, 0, 0], duration: 0.5 }
      - { type: TweenAnimation, id: pop, property: scale, from: [0, 0, 0], to: [1, 1, 1], duration: 1, delay: 0.5 }
      - { type: TweenAnimation, id: bob, property: position, from: [0, 0, 0], to: [0, 2, 0], duration: 1, loops: 2, loopType: yoyo }
    children:
      - name: Label
        components: [{ type: CanvasGroup, alpha: 0.5 }]
  - name: Caption
    components:
      - { type: Text, text: old }
      - { type: TextTyping, endText: "Héllo", duration: 1 }
  - name: Lid
    transform: { rotation: [0, 350, 0] }
  - name: Toggle
    components:
      - type: Button
        onClick: [{ target: Panel, call: TweenAnimation.play, arg: forward }]
)";

class TweenTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load(kScene);
        frames(1);
    }
    // Yaw in (-180, 180].
    float yaw(const char* path) {
        // The expectations are written as signed angles, so a reading of 315 becomes -45. Exactly
        // 180 stays as it is.
        float y = find(path)->transform().local_euler_angles().y;
        return y > 180 ? y - 360 : y;
    }
    // The index counts the object's components in scene order. On Door, 0 is "right", 1 is "left"
    // and 2 is "reset"; on Panel the RectTransform and CanvasGroup come first, which makes "bob"
    // number 5. A component that is not a Tween gives null, so inserting one into the scene shifts
    // these numbers.
    Tween* tween(const char* path, int index) {
        return dynamic_cast<Tween*>(find(path)->components()[index].get());
    }
    const std::string& caption() { return find("Caption")->get_component<Text>()->text; }
};

TEST(EaseTest, Curves) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // In-out at 0.25 is 2 * 0.25² = 0.125, and at 0.75 it is 1 - 2 * 0.25² = 0.875. The last two
    // rows show that t is clamped first: without that, out-quad at 1.5 would fall back to 0.75 and
    // in-quad at -1 would give 1.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},  {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::OutQuad, 1.5f, 1.0f},
        {Ease::InQuad, -1.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(apply_ease(c.ease, c.t), c.value) << int(c.ease) << " at " << c.t;
}

TEST_F(TweenTest, PlayByIdRunsOnlyThoseAndStandsStillAtTimeScaleZero) {
    EXPECT_EQ(Tweens::play(find("Door"), "nothing"), 0);
    EXPECT_EQ(Tweens::play(find("Door"), "right"), 1);
    EXPECT_NEAR(yaw("Door"), 0, 0.01);
    seconds(0.5);
    EXPECT_NEAR(yaw("Door"), -45, 1);
    // At scale zero the frames still run but add no tween time. The tween holds its angle and
    // still counts as playing, so it can resume below.
    Time::set_time_scale(0);
    seconds(2);
    EXPECT_NEAR(yaw("Door"), -45, 1);
    EXPECT_TRUE(tween("Door", 0)->is_playing());
    Time::set_time_scale(1);
    // Half a second plus 0.6 passes the one-second duration, so the tween must land on its end
    // value and not overshoot it.
    seconds(0.6);
    EXPECT_NEAR(yaw("Door"), -90, 0.01);
    EXPECT_FALSE(tween("Door", 0)->is_playing());
    EXPECT_FALSE(tween("Door", 1)->is_playing());
    EXPECT_EQ(tween("Door", 1)->position(), 0.0f);
}

TEST_F(TweenTest, BackwardsReversesFromWhereItStandsAndPlayRestartsAFinishedTween) {
    Tweens::play(find("Door"), "right");
    seconds(1.1);
    // The finished tween stands at -90 and runs back towards 0, reaching -45 after half its
    // duration.
    EXPECT_EQ(Tweens::play_backwards(find("Door"), "right"), 1);
    seconds(0.5);
    EXPECT_NEAR(yaw("Door"), -45, 1);
    Tweens::play(find("Door"), "right");  // mid-way: forward again from there
    // Progress was 0.5 when the direction turned, so a quarter second more makes 0.75, and 0.75 *
    // -90 is -67.5.
    seconds(0.25);
    EXPECT_NEAR(yaw("Door"), -67.5, 1);
    seconds(0.35);
    EXPECT_NEAR(yaw("Door"), -90, 0.01);
    Tweens::play(find("Door"), "right");  // finished: from the start again
    EXPECT_NEAR(yaw("Door"), 0, 0.01);
    seconds(0.5);
    EXPECT_NEAR(yaw("Door"), -45, 1);

    // Without an id, rewind covers every tween on the object. Progress is then 0, so playing
    // backwards has no distance to cover and the tween does not stay in the playing state.
    Tweens::rewind(find("Door"));
    Tweens::play_backwards(find("Door"), "right");  // at the start already
    EXPECT_FALSE(tween("Door", 0)->is_playing());
    seconds(0.5);
    EXPECT_NEAR(yaw("Door"), 0, 0.01);
}

TEST_F(TweenTest, RewindStopsEverythingAndTheFirstTweenOfAPropertyWins) {
    Tweens::play(find("Door"), "right");
    seconds(1.1);
    Tweens::play(find("Door"), "reset");
    seconds(0.5);
    EXPECT_NEAR(yaw("Door"), -45, 1);
    // The count includes "left", which was never played: rewind takes in idle tweens as well as
    // running and finished ones.
    EXPECT_EQ(Tweens::rewind(find("Door")), 3);
    EXPECT_NEAR(yaw("Door"), 0, 0.01);  // "right" starts at 0; "reset" would have left -90
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(tween("Door", i)->is_playing());
    // "reset" was halfway when it was rewound. Another second of frames would show movement if it
    // were still running.
    seconds(1);
    EXPECT_NEAR(yaw("Door"), 0, 0.01);
}

TEST_F(TweenTest, PropertiesDelaysAndLoops) {
    GameObject* panel = find("Panel");
    ASSERT_TRUE(find("Toggle")->get_component<Button>()->click());  // plays the two "forward" tweens
    // Both tweens last 0.5 s, so this is their midpoint. Alpha follows out-quad to 0.75, while the
    // position names no ease and is simply halfway from -400 to 0.
    seconds(0.25);
    EXPECT_NEAR(panel->get_component<CanvasGroup>()->alpha, 0.75f, 0.03f);  // out-quad at half time
    EXPECT_NEAR(panel->get_component<RectTransform>()->position.x, -200, 8);
    seconds(0.3);
    EXPECT_FLOAT_EQ(panel->get_component<CanvasGroup>()->alpha, 1);
    EXPECT_FLOAT_EQ(panel->get_component<RectTransform>()->position.x, 0);
    EXPECT_FLOAT_EQ(group_alpha(*find("Panel/Label")), 0.5f);

    Tweens::play(panel, "pop");
    seconds(0.4);
    EXPECT_FLOAT_EQ(panel->transform().local_scale.x, 1);  // untouched while it waits
    // One second has passed since play. The 0.5 s delay comes off first, which leaves half of the
    // one-second scale tween.
    seconds(0.6);
    EXPECT_NEAR(panel->transform().local_scale.x, 0.5f, 0.03f);

    Tweens::play(panel, "bob");
    seconds(0.5);
    EXPECT_NEAR(panel->transform().local_position.y, 1, 0.05);
    // Each loop takes one second, and yoyo runs the second one in reverse. At 1.25 s the height
    // has climbed to 2 and come back by 0.5; at 2.05 s both loops are over and it rests at 0.
    seconds(0.75);
    EXPECT_NEAR(panel->transform().local_position.y, 1.5, 0.05);  // on its way back
    seconds(0.8);
    EXPECT_FLOAT_EQ(panel->transform().local_position.y, 0);
    EXPECT_FALSE(tween("Panel", 5)->is_playing());
}

TEST_F(TweenTest, TextTypingTypesTheEndTextWholeCharactersAtATime) {
    auto* typing = find("Caption")->get_component<TextTyping>();
    const std::string end = typing->end_text;
    typing->set_end_text("Hi");
    EXPECT_EQ(caption(), "old");  // setting the end text does not play
    EXPECT_FALSE(typing->is_playing());
    typing->set_end_text(end);

    Tweens::play(find("Caption"));
    EXPECT_EQ(caption(), "");
    // At 60 frames a second this is the one-second duration plus five frames to spare, so the last
    // character must have appeared by the end.
    for (int f = 0; f < 65; ++f) {
        frames(1);
        const std::string& t = caption();
        ASSERT_EQ(end.compare(0, t.size(), t), 0) << t;
        // The next byte still to be typed must not be a UTF-8 continuation byte, one of the form
        // 10xxxxxx. The "é" takes two bytes, so typing byte by byte would stop inside it and fail
        // here.
        ASSERT_TRUE(t.size() == end.size() || (static_cast<unsigned char>(end[t.size()]) & 0xC0) != 0x80)
            << "split a character after " << t.size() << " bytes";
        // The counter starts at 0, so 29 means 30 frames have run. Half of 5 characters is 2.5,
        // which is rounded down.
        if (f == 29) {
            EXPECT_EQ(t, "Hé");  // 2 of 5 characters at half time
        }
    }
    EXPECT_EQ(caption(), end);
    Time::set_time_scale(0);
    Tweens::play(find("Caption"));  // finished: types again from nothing
    seconds(1);
    EXPECT_EQ(caption(), "");
}

TEST_F(TweenTest, RotateToTakesTheShortestWayAndANewTurnReplacesTheOld) {
    GameObject* lid = find("Lid");
    // From 350 to 10 the short way is 20 degrees across 360, so the midpoint is yaw 0. The check
    // compares whole rotations because a yaw near 0 may read as either 0.1 or 359.9.
    Tweens::rotate_to(lid, {0, 10, 0}, 1);
    seconds(0.5);
    EXPECT_LT(angle_between(lid->transform().rotation(), Quat::euler({0, 0, 0})), 1.0f);  // through 0, not 180
    Time::set_time_scale(0);
    seconds(1);
    EXPECT_LT(angle_between(lid->transform().rotation(), Quat::euler({0, 0, 0})), 1.0f);
    Time::set_time_scale(1);
    // The new turn starts from the present angle, about 0, while the old one is only half done.
    // Reaching 45 at half time shows that the old target of 10 no longer pulls on the object.
    Tweens::rotate_to(lid, {0, 90, 0}, 1);
    seconds(0.5);
    EXPECT_NEAR(yaw("Lid"), 45, 1);
    seconds(0.6);
    EXPECT_NEAR(yaw("Lid"), 90, 0.01);
    EXPECT_EQ(lid->components().size(), 1u);  // one turn component, reused

    // With a duration of zero the rotation is applied inside the call, before any frame runs.
    Tweens::rotate_to(lid, {0, -90, 0}, 0);
    EXPECT_NEAR(yaw("Lid"), -90, 0.01);
}

TEST_F(TweenTest, AMissingObjectThrowsAndAnObjectWithoutTweensIsLeftAlone) {
    EXPECT_THROW(Tweens::play(GameObjectRef{}, "back"), NullReference);
    EXPECT_THROW(Tweens::rotate_to(GameObjectRef{}, {}, 1), NullReference);
    // Toggle has only a Button. Finding no tweens is an ordinary result of 0, unlike the null
    // references above, which throw.
    EXPECT_EQ(Tweens::play(find("Toggle")), 0);
    EXPECT_EQ(Tweens::rewind(find("Toggle")), 0);
}

}  // namespace
}  // namespace fd::test
