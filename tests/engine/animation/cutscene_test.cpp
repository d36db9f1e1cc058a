// Cut-scenes: asset errors, every kind of track against a scene, the stopped event,
// replacement by another asset, skipping, captions emptied at the end, bind errors.
#include "engine/animation/cutscene.h"

#include <gtest/gtest.h>

#include "engine/animation/tween.h"
#include "engine/core/input.h"
#include "engine/ui/onscreen_control.h"
#include "engine/ui/ui.h"
#include "support/fixture.h"
#include "support/probe.h"

namespace fd::test {
namespace {

// Parsing needs no scene, so component types, operations and arguments are already checked here,
// while object paths are only checked for their form. Positions count from 1: in "duration: 0" the
// value stands in column 11.
TEST(CutsceneAssetTest, FaultsNameTheLineAndWhatWasExpected) {
    struct Case {
        const char* yaml;
        const char* error;
    };
    const Case cases[] = {
        {"tracks: []", "test.yaml:1:1: a cut-scene needs \"duration: SECONDS\""},
        {"duration: 0", "test.yaml:1:11: the duration must be more than 0"},
        {"duration: 2\nspeed: 1", "test.yaml:2:1: unknown key \"speed\""},
        {"duration: 2\ntracks:\n  - { camera: A }", "test.yaml:3:5: a track starts with activation"},
        {"duration: 2\ntracks:\n  - { activation: A, on: 1, off: 0.5 }", "test.yaml:3:26: expected 0 <= on < off <= 2"},
        {"duration: 2\ntracks:\n  - { activation: A, on: 0 }", "needs \"on\" and \"off\""},
        {"duration: 2\ntracks:\n  - { activation: A//B, on: 0, off: 1 }", "test.yaml:3:19: object path \"A//B\" has an empty part"},
        {"duration: 2\ntracks:\n  - caption: A\n    keys: [{ at: 3, text: x }]", "test.yaml:4:18: time 3 lies outside"},
        {"duration: 2\ntracks:\n  - caption: A\n    keys: [{ at: 1, text: x, type: y }]", "\"text\" or types with \"type\""},
        {"duration: 2\ntracks:\n  - transform: A\n    keys: [{ at: 1, position: [0, 0, 1] }, { at: 0.5, position: [0, 0, 0] }]",
         "test.yaml:4:44: keys must be in time order"},
        {"duration: 2\ntracks:\n  - transform: A\n    keys: [{ at: 1, position: [0, 1] }]", "expected [x, y, z]"},
        {"duration: 2\ntracks:\n  - audio: A\n    keys: [{ at: 1, clip: audio/none.wav }]", "test.yaml:4:27: no audio clip at \"audio/none.wav\""},
        {"duration: 2\ntracks:\n  - events:\n      - { at: 1, call: Nobody.bump }", "test.yaml:4:24: unknown component type \"Nobody\""},
        {"duration: 2\ntracks:\n  - events:\n      - { at: 1, call: Probe.jump }", "unknown operation \"jump\" on Probe"},
        {"duration: 2\ntracks:\n  - events:\n      - { at: 1, call: Probe.add }", "test.yaml:4:24: Probe.add needs an integer: add \"arg:\""},
        {"duration: 2\ntracks:\n  - events:\n      - { at: 1, call: Probe.add, arg: lots }", "test.yaml:4:40: expected a 32-bit integer"},
        {"duration: 2\ntracks:\n  - events:\n      - { at: 1, call: Probe.bump, arg: 1 }", "Probe.bump takes no argument"},
        {"duration: [2", "test.yaml:1:"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The second argument is only the name that messages begin with; the text itself comes
        // from the case.
        EXPECT_EQ(Cutscene::parse(c.yaml, "test.yaml", error), nullptr) << c.yaml;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.yaml << "\n  gave: " << error;
    }
}

// Each stop adds 1 to Counter through the stopped binding, while the script's events add 10 and
// 100. The total therefore tells which calls came: 111 is both events and one stop.
const char* kStage = R"(
objects:
  - name: Director
    components:
      - type: CutscenePlayer
        skippable: true
        stopped: [{ target: Counter, call: Probe.bump }]
  - name: Counter
    components: [{ type: Probe }]
  # The back key's other meaning, read after the player in the frame.
  - name: BackButton
    components:
      - { type: Button, onClick: [{ target: BackCounter, call: Probe.bump }] }
      - { type: KeyShortcut, key: back }
  - name: BackCounter
    components: [{ type: Probe }]
  - name: Rig
    active: false
  - name: UI
    children:
      - name: Caption
        components: [{ type: Text, text: old }, { type: TextTyping, endText: "set by the game", duration: 0.5 }]
  - name: Voice
    components: [{ type: AudioSource }]
)";

const char* kScript = R"(duration: 2
tracks:
  - { activation: Rig, on: 0.5, off: 1.5 }
  - transform: Rig
    keys: [{ at: 0, position: [0, 0, 0], rotation: [0, 0, 0] }, { at: 2, position: [0, 0, 10], rotation: [0, 90, 0] }]
  - caption: UI/Caption
    keys: [{ at: 0, text: "" }, { at: 0.25, type: "Hi there" }, { at: 1.2, type: ~ }]
  - audio: Voice
    keys: [{ at: 0.5, clip: audio/conversation_1.wav }, { at: 0.6, oneShot: audio/button_click.wav }]
  - events:
      - { at: 1, target: Counter, call: Probe.add, arg: 10 }
      - { at: 1.75, target: Counter, call: Probe.add, arg: 100 }
)";

class CutsceneTest : public WorldTest {
protected:
    // The pointers belong to the scene loaded here. A test that loads a scene of its own has to
    // look up its own player and counter.
    void SetUp() override {
        WorldTest::SetUp();
        load(kStage);
        frames(1);
        player = find("Director")->get_component<CutscenePlayer>();
        counter = find("Counter")->get_component<Probe>();
        script = parse(kScript);
    }
    // Errors that show up later, when the asset is bound to a scene, also begin with the name
    // "script.yaml" given here. A failed parse is reported but does not end the test, and the
    // caller then gets null.
    static AssetPtr<Cutscene> parse(const std::string& yaml) {
        std::string error;
        auto c = Cutscene::parse(yaml, "script.yaml", error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    const std::string& caption() { return find("UI/Caption")->get_component<Text>()->text; }
    CutscenePlayer* player = nullptr;
    Probe* counter = nullptr;
    AssetPtr<Cutscene> script;
};

// Follows one run through its 2 s, with the waits placed between the keys so that a frame more or
// less does not change which keys have acted.
TEST_F(CutsceneTest, TracksActAtTheirTimesAndTheEndRaisesStoppedOnce) {
    GameObject* rig = find("Rig");
    AudioSource* voice = find("Voice")->get_component<AudioSource>();
    player->play(script);
    EXPECT_TRUE(player->bind_errors().empty());
    // No frame has run yet: play itself applies the key at 0 and clears the scene's "old".
    EXPECT_EQ(caption(), "");
    seconds(0.4);
    EXPECT_FALSE(rig->active_self());
    EXPECT_NEAR(rig->transform().local_position.z, 2, 0.1);
    EXPECT_TRUE(find("UI/Caption")->get_component<TextTyping>()->is_playing());
    seconds(0.25);  // 0.65 s
    EXPECT_TRUE(rig->active_self());
    EXPECT_TRUE(voice->is_playing());
    // The clip from 0.5 s and the one-shot from 0.6 s sound together; the second does not replace
    // the first.
    EXPECT_EQ(voice->voices().size(), 2u);
    seconds(0.4);  // 1.05 s
    EXPECT_EQ(caption(), "Hi there");
    EXPECT_EQ(counter->bumps, 10);
    EXPECT_NEAR(rig->transform().local_position.z, 5.25, 0.1);
    EXPECT_NEAR(rig->transform().local_euler_angles().y, 47.25, 1);
    // The 1.2 s key (`type: ~`) types whatever end text the game gave the caption.
    find("UI/Caption")->get_component<TextTyping>()->set_end_text("from the game");
    EXPECT_EQ(caption(), "Hi there");
    // The typing starts at 1.2 s and lasts the component's 0.5 s, so at 1.55 s it is 70% done. The
    // checks ask only for a non-empty, incomplete beginning of the 13 characters, not an exact
    // count.
    seconds(0.5);  // 1.55 s: typing it, part-way
    EXPECT_GT(caption().size(), 0u);
    EXPECT_LT(caption().size(), 13u);
    EXPECT_EQ(std::string("from the game").rfind(caption(), 0), 0u) << caption();
    EXPECT_FALSE(rig->active_self());
    EXPECT_TRUE(player->is_playing());
    seconds(0.5);  // past the end
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(counter->bumps, 111);  // the 1.75 s event, then stopped
    EXPECT_FLOAT_EQ(rig->transform().local_position.z, 10);
    // The clock stops at the duration even though the waits add up to 2.05 s.
    EXPECT_FLOAT_EQ(player->time(), 2);
    EXPECT_EQ(caption(), "");  // the caption leaves the screen with the cut-scene
    // Another second shows that stopped is not raised again on later frames.
    seconds(1);
    EXPECT_EQ(counter->bumps, 111);
}

// At 0.7 s both event keys still lie ahead, so the skip has to call them, put the rig in its final
// place and state, silence the voice and empty the caption before it raises stopped.
TEST_F(CutsceneTest, ASkipEndsItAsItsEndWouldCallingEachEventKeyOnce) {
    enum class How { Call, BackKey, ScreenTap };
    for (How how : {How::Call, How::BackKey, How::ScreenTap}) {
        SCOPED_TRACE(int(how));
        // The three rounds share one scene, so the count starts again for each. BackCounter is not
        // reset: it has to stay at 0 through all of them.
        counter->bumps = 0;
        GameObject* rig = find("Rig");
        AudioSource* voice = find("Voice")->get_component<AudioSource>();
        player->play(script);
        seconds(0.7);  // typing the caption, the voice's clip playing, the rig on
        ASSERT_TRUE(voice->is_playing());
        ASSERT_TRUE(rig->active_self());
        switch (how) {
            case How::Call: player->skip(); break;
            // A press is read during a frame, so this way and the screen tap need one to act; the
            // direct call ends the cut-scene at once.
            case How::BackKey: Input::tap(Key::Escape); frames(1); break;
            case How::ScreenTap: Input::tap_screen(); frames(1); break;
        }
        EXPECT_FALSE(player->is_playing());
        EXPECT_EQ(counter->bumps, 10 + 100 + 1);  // both event keys, then stopped
        EXPECT_FALSE(rig->active_self());
        EXPECT_FLOAT_EQ(rig->transform().local_position.z, 10);
        EXPECT_EQ(caption(), "");
        EXPECT_FALSE(find("UI/Caption")->get_component<TextTyping>()->is_playing());
        EXPECT_FALSE(voice->is_playing());
        EXPECT_EQ(find("BackCounter")->get_component<Probe>()->bumps, 0);  // the press was the skip's
        seconds(2);
        // With nothing playing a skip does nothing: no event is called again and the count stays
        // at 111.
        player->skip();
        EXPECT_EQ(counter->bumps, 111);
        EXPECT_EQ(caption(), "");
    }
}

TEST_F(CutsceneTest, TheBackKeyKeepsItsOtherMeaningWhenNothingIsSkipped) {
    auto* back = find("BackCounter")->get_component<Probe>();
    Input::tap(Key::Escape);  // nothing plays
    frames(1);
    EXPECT_EQ(back->bumps, 1);
    EXPECT_EQ(counter->bumps, 0);

    // A held press that skips: neither its down edge nor its later release reach others.
    bool released = false;
    // The hook runs at the end of each frame and remembers any release seen there, so a release
    // that slips through in a single frame is not missed.
    world().add_end_of_frame_hook([&] { released = released || Input::key_up(Key::Escape); });
    player->play(script);
    Input::set_key(Key::Escape, true);
    frames(1);
    Input::set_key(Key::Escape, false);
    // The release comes a frame after the skip, when nothing plays any more, so the player has to
    // go on hiding the key until it is up.
    frames(1);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(back->bumps, 1);
    EXPECT_FALSE(released);
    Input::tap(Key::Escape);  // the next press is the back key's again
    frames(1);
    EXPECT_EQ(back->bumps, 2);
    // An ordinary release does reach the hook, which proves that the false above came from the
    // player hiding the key.
    EXPECT_TRUE(released);

    // Paused, or not skippable: the press is left alone and the cut-scene goes on.
    player->play(script);
    Time::set_time_scale(0);
    Input::tap(Key::Escape);
    // With time held the player must neither skip nor swallow the press, so the button behind it
    // gets its third bump.
    frames(1);
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(back->bumps, 3);
    Time::set_time_scale(1);
    player->skippable = false;
    Input::tap(Key::Escape);
    Input::tap_screen();
    frames(1);
    EXPECT_TRUE(player->is_playing());
    EXPECT_EQ(back->bumps, 4);
}

TEST_F(CutsceneTest, AStopEmptiesTheCaptionsToo) {
    player->play(script);
    // The caption types from 0.25 s to 0.75 s, so the stop lands halfway through it.
    seconds(0.5);
    ASSERT_FALSE(caption().empty());
    player->stop();
    EXPECT_EQ(caption(), "");
    seconds(1);
    EXPECT_EQ(caption(), "");  // the typing under way was stopped, not left to finish
}

// Time is held at 0.9 s, just short of the event at 1 s. Three more seconds of frames must not
// reach it, and 0.2 s after time runs again it has been called. The 0.02 tolerance leaves room for
// one frame of 1/60 s.
TEST_F(CutsceneTest, TimeScaleZeroHoldsTheCutscene) {
    player->play(script);
    seconds(0.9);
    Time::set_time_scale(0);
    seconds(3);
    EXPECT_NEAR(player->time(), 0.9, 0.02);
    EXPECT_EQ(counter->bumps, 0);
    Time::set_time_scale(1);
    seconds(0.2);
    EXPECT_EQ(counter->bumps, 10);
}

// Tells apart the ways a run can be cut short: replacing the asset, by play or by assignment,
// raises nothing, while stop raises stopped.
TEST_F(CutsceneTest, AnotherAssetReplacesTheOneThatPlaysWithoutRaisingStopped) {
    auto other = parse("duration: 1\ntracks:\n  - events:\n      - { at: 0.5, target: Counter, call: Probe.add, arg: 1000 }");
    player->play(script);
    seconds(1.2);
    EXPECT_EQ(counter->bumps, 10);
    player->play(other);
    EXPECT_EQ(counter->bumps, 10);  // no stopped for the replaced one
    // The new asset lasts 1 s, so this wait covers its event, its end and the moment the old 1.75
    // s event would have come.
    seconds(2);
    EXPECT_EQ(counter->bumps, 10 + 1000 + 1);  // the old 1.75 s event never came; the new end did

    player->set_asset(script);
    player->play();
    // Too short for the script's first event at 1 s, so the count stays at 1011 and any change
    // after the assignment would be a stray stopped.
    seconds(0.3);
    player->set_asset(other);  // assigning alone ends it, silently too
    EXPECT_FALSE(player->is_playing());
    player->play();
    seconds(0.2);
    // Only 0.2 s have passed, so the event at 0.5 s is still to come. Unlike a skip, a stop drops
    // it: the count rises by 1 and not by 1001.
    player->stop();  // a stop asked for is an end: stopped is raised
    EXPECT_EQ(counter->bumps, 1011 + 1);
    // Nothing plays now, so a second stop raises nothing.
    player->stop();
    EXPECT_EQ(counter->bumps, 1012);
}

TEST_F(CutsceneTest, StoppedMayStartTheNextCutscene) {
    // The stopped event's binding plays the player again: the new run must stand on its own.
    load(R"(
objects:
  - name: Director
    components:
      - type: CutscenePlayer
        stopped: [{ target: Counter, call: Probe.bump }, { target: Director, call: CutscenePlayer.play }]
  - name: Counter
    components: [{ type: Probe }]
)");
    frames(1);
    auto* p = find("Director")->get_component<CutscenePlayer>();
    p->play(parse("duration: 0.5"));
    // Runs of 0.5 s end at about 0.5 s and 1.0 s, which makes two bumps, and the third is under
    // way at 1.1 s. If the ending run cleared its state after raising stopped, it would wipe out
    // the run just started.
    seconds(1.1);
    EXPECT_EQ(find("Counter")->get_component<Probe>()->bumps, 2);
    EXPECT_TRUE(p->is_playing());
}

TEST_F(CutsceneTest, PathsThatNameNothingAreReportedAndTheRestStillPlays) {
    auto broken = parse(R"(duration: 1
tracks:
  - { activation: Rig/Camera, on: 0, off: 1 }
  - caption: Voice
    keys: [{ at: 0, text: x }]
  - events:
      - { at: 0.5, target: Counter, call: Probe.add, arg: 7 }
      - { at: 0.5, call: Probe.bump }
)");
    // Assigning the asset is enough to bind it, so the errors are there before anything plays, in
    // the order of the tracks.
    player->set_asset(broken);
    ASSERT_EQ(player->bind_errors().size(), 3u);
    EXPECT_EQ(player->bind_errors()[0].rfind("script.yaml:3:19: path \"Rig/Camera\" names nothing: no object "
                                             "\"Camera\" under \"Rig\"", 0),
              0u)
        << player->bind_errors()[0];
    EXPECT_NE(player->bind_errors()[1].find("script.yaml:4:14: object \"Voice\" has no Text component"),
              std::string::npos)
        << player->bind_errors()[1];
    // An event without a target is called on the player's own object, so the message names
    // Director. The position is that of the whole entry, as there is no path to point at.
    EXPECT_NE(player->bind_errors()[2].find("script.yaml:8:9: object \"Director\" has no Probe component"),
              std::string::npos);
    EXPECT_TRUE(logged(player->bind_errors()[0]));
    player->play();
    seconds(1.2);
    // The 7 comes from the one event that could be bound and the 1 from stopped; the tracks with
    // errors are left out without holding up the rest.
    EXPECT_EQ(counter->bumps, 7 + 1);
}

// The shipped start cut-scenes call the level director, so the gameplay scenarios
// (tests/scenarios/level/first_run_road.fds) play them against the real scene.

TEST_F(CutsceneTest, ASceneNamingABrokenAssetDoesNotLoad) {
    // A missing asset is stricter than a path that names nothing: the scene itself is refused,
    // with one error at the place in the scene text where the asset is named.
    auto errors = load_errors(R"(
objects:
  - name: Director
    components: [{ type: CutscenePlayer, playableAsset: cutscenes/missing.yaml }]
)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("test.yaml:4:57: no cut-scene at \"cutscenes/missing.yaml\""), std::string::npos)
        << errors[0];
}

}  // namespace
}  // namespace fd::test
