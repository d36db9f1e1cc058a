// Level director in the real gameplay scene: per-frame work, faders, skies, hints and
// tutorial, in-level cut-scenes, and in-level audio.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "level_fixture.h"
#include "engine/audio/audio.h"
#include "engine/actors/character.h"
#include "engine/render/mesh.h"
#include "engine/ui/navhud.h"
#include "engine/services/services.h"
#include "engine/animation/tween.h"
#include "progress/keys.h"
#include "engine/render/render_settings.h"

namespace fd::test {
namespace {

// Shared lookups for the tests below. They work on the real gameplay scene that start_level loads,
// so each path must exist in that scene.
class GameManTest : public LevelTest {
protected:
    // The object must carry an Animator: the component is used without a null check, as in
    // source() below.
    bool animator_on(const std::string& path) { return find(path)->get_component<Animator>()->enabled(); }
    GameObject& obj(const std::string& path) {
        // A mistyped path throws with the path in the message, so the test fails by name instead
        // of dereferencing null.
        GameObject* o = find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    AudioSource& source(const std::string& path) { return *obj(path).get_component<AudioSource>(); }
    // The clip paths of the one-shots sounding on a source now.
    std::vector<std::string> one_shots(const std::string& path) {
        std::vector<std::string> out;
        // A source can also sound its own assigned clip; the one_shot flag leaves that voice out.
        // The result is empty when no one-shot is sounding, which the conversation test uses to
        // check for silence.
        for (const Voice& v : source(path).voices())
            if (v.one_shot) out.push_back(v.clip->path());
        return out;
    }
};

// The slider has no callback under test here: the value has to reach both camera axes within one
// frame of being set. The second half scripts the network state and watches the notice on both
// canvases.
TEST_F(GameManTest, EveryFrameCopiesTheSliderAndShowsTheNetworkNotices) {
    start_level(3);
    obj("UI/Canvas/PausePanel/SensitivitySlider").get_component<Slider>()->set_value(2.5f);
    frames(1);
    CameraState& state = obj("Cameras/VthirdPersonCamera").get_component<ThirdPersonCamera>()->current_state();
    EXPECT_EQ(state.x_sensitivity, 2.5f);
    EXPECT_EQ(state.y_sensitivity, 2.5f);

    // Application takes ownership on the next line. The raw pointer is kept only to change the
    // scripted state afterwards and must not be deleted here.
    auto* net = new ScriptedNetwork;
    Application::set_network(std::unique_ptr<NetworkBackend>(net));
    // Offline, online, offline again: the notice has to appear, go away and come back, so showing
    // it just once would not pass.
    for (NetworkReachability r : {NetworkReachability::NotReachable, NetworkReachability::ViaCarrierDataNetwork,
                                  NetworkReachability::NotReachable}) {
        net->state = r;
        frames(2);
        bool notice = r == NetworkReachability::NotReachable;
        EXPECT_EQ(obj("UI/Canvas/Controls/NoInternet").active_self(), notice);
        EXPECT_EQ(obj("UI/RccCanvas/NoInternet").active_self(), notice);
    }
}

// Delays are checked from both sides: still on 0.05 s before the due time, off 0.05 s after it.
// The two plain faders are due at 0.5 s and the end fader's own fade at 8 s.
TEST_F(GameManTest, FadersGoOffAfterHalfASecondTheEndFaderAtOnce) {
    start_level(3);
    // Level 3 starts with a fade that opens its task panel after 0.7 s, so one second gets past
    // that before the faders are switched on by hand.
    seconds(1);
    for (const char* f : {"UI/Canvas/Fader", "UI/Canvas/Fader2", "UI/Canvas/FaderEndLevel"}) obj(f).set_active(true);
    gm().screen.set_sky_box_to_day();
    EXPECT_FALSE(obj("UI/Canvas/FaderEndLevel").active_self());
    EXPECT_FALSE(animator_on("UI/Canvas/FaderEndLevel"));
    seconds(0.45);
    EXPECT_TRUE(obj("UI/Canvas/Fader").active_self());
    EXPECT_TRUE(obj("UI/Canvas/Fader2").active_self());
    seconds(0.1);
    for (const char* f : {"UI/Canvas/Fader", "UI/Canvas/Fader2"}) {
        EXPECT_FALSE(obj(f).active_self()) << f;
        EXPECT_FALSE(animator_on(f)) << f;
    }

    // The day-sky call above left the end fader's animator off, so finding it on here shows that
    // this call starts it.
    gm().screen.play_initial_level_start_fading();
    EXPECT_TRUE(animator_on("UI/Canvas/FaderEndLevel"));
    seconds(7.95);
    EXPECT_TRUE(obj("UI/Canvas/FaderEndLevel").active_self());
    seconds(0.1);
    EXPECT_FALSE(obj("UI/Canvas/FaderEndLevel").active_self());
    EXPECT_FALSE(animator_on("UI/Canvas/FaderEndLevel"));
}

// change_sky_box chooses by is_sky_day, not by the sky on show, and flips the flag.
// set_sky_box_to_day changes the sky and leaves the flag alone. So "cd" ends on the day sky with
// the flag false, and in "cdc" the last toggle sets the day sky again instead of the gym's.
TEST_F(GameManTest, SkyToggleFollowsItsFlag) {
    struct Case {
        const char* steps;  // c: _changeSkyBox, d: __setSkyBoxToDay
        const char* sky;
        bool day_flag;
    } cases[] = {
        {"c", "materials/sky_gym.yaml", false},
        {"cc", "materials/sky_day.yaml", true},
        {"cdc", "materials/sky_day.yaml", true},  // the flag was still false after "d"
        {"cd", "materials/sky_day.yaml", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // A fresh world per row puts the flag back to its starting value, true; otherwise a row
        // would inherit the state left by the one before.
        world().reset();
        start_level(4);
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'c') gm().screen.change_sky_box();
            else gm().screen.set_sky_box_to_day();
        }
        EXPECT_EQ(RenderSettings::skybox()->path(), c.sky);
        EXPECT_EQ(gm().screen.is_sky_day, c.day_flag);
    }
}

// Runs levels 0 and 1 because the hint and the tutorial hand belong to level 0 alone. The panel
// and prop checks after the loop use the level 1 world its last pass leaves.
TEST_F(GameManTest, HintsTutorialAndSwaps) {
    for (int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        world().reset();
        start_level(level);
        GameObject& hint = obj("UI/Canvas/Controls/TutorialSecondHint");
        std::vector<bool> shown;
        for (int i = 0; i < 3; ++i) {
            // Hidden before each call, so the recorded value tells what this call did and not what
            // an earlier one left showing.
            hint.set_active(false);
            gm().task_bar.show_second_tutorial_first_level(&hint);
            shown.push_back(hint.active_self());
        }
        // Only the second call shows the hint, and only on level 0. The counter below still rises
        // on every call in both levels, reaching 3.
        EXPECT_EQ(shown, (std::vector<bool>{false, level == 0, false}));
        EXPECT_EQ(gm().task_bar.is_info_closed_by_user, 3);
        gm().task_bar.play_info_button_tutorial();
        EXPECT_EQ(obj("UI/Canvas/Controls/TutorialHand").active_self(), level == 0);
    }

    // One flag for every info panel: A opens ("forward"), B then closes ("back").
    GameObject& a = obj("UI/Canvas/InfoPanel");
    GameObject& b = obj("UI/Canvas/MainTaskPanel");
    // The panel is given a tween with the id "back" so that the closing call has one to play and
    // the test can watch it.
    auto* back = b.add_component<TweenAnimation>();
    back->id = "back";
    gm().task_bar.invert_info_text_display(&a);
    gm().task_bar.invert_info_text_displays(&b);
    seconds(0.1);
    EXPECT_TRUE(a.get_component<TweenAnimation>()->is_playing());  // the first of A's is "forward"
    EXPECT_EQ(a.get_component<TweenAnimation>()->id, "forward");
    EXPECT_TRUE(back->is_playing());
    EXPECT_FALSE(gm().task_bar.is_info_text_display);

    // Entry 2 off and entry 3 on together, 1.5 s later.
    gm().actions.activate_deactivate_objects_on_trigger(2);
    // The two checks at 1.45 s matter as much as the later ones: neither bag may change early, or
    // the player would see both or none.
    seconds(1.45);
    EXPECT_TRUE(obj("Environment/Props/Bag_Hall").active_self());
    EXPECT_FALSE(obj("Environment/Props/Bag_Room").active_self());
    seconds(0.1);
    EXPECT_FALSE(obj("Environment/Props/Bag_Hall").active_self());
    EXPECT_TRUE(obj("Environment/Props/Bag_Room").active_self());
}

// curr_trigger holds the index of the next step to switch on, not the current one. After the start
// it is 1 with Trigger_0 active; one advance activates Trigger_1, moves the marker there and
// leaves it at 2.
TEST_F(GameManTest, ChainAdvanceActivatesTheNextTriggerAndMovesTheMarker) {
    start_level(4);
    auto marker = [&](int k) {
        return obj("Triggers/Level_04/Trigger_" + std::to_string(k)).get_component<NavMarker>()->enabled();
    };
    EXPECT_TRUE(active("Triggers/Level_04/Trigger_0"));
    EXPECT_FALSE(active("Triggers/Level_04/Trigger_1"));
    EXPECT_EQ(gm().curr_trigger, 1);
    EXPECT_EQ(NavHud::player().get(), find("Family/Mother"));
    gm().activate_next_trigger();
    EXPECT_TRUE(active("Triggers/Level_04/Trigger_1"));
    EXPECT_TRUE(active("Triggers/Level_04/Trigger_0"));  // used triggers switch themselves off
    EXPECT_FALSE(marker(0));
    EXPECT_TRUE(marker(1));
    EXPECT_EQ(gm().curr_trigger, 2);
}

// Each action runs in a fresh level and is checked 0.05 s before and 0.05 s after its wait. For
// the 0.2 s button that means not done at 0.15 s and done at 0.25 s.
TEST_F(GameManTest, DelayedWorldActionsWaitTheirTime) {
    struct Case {
        const char* name;
        float wait;
        // Both functions look their objects up when called. The table is built before the first
        // start_level, and every case resets the world, so an object found earlier would be
        // missing or gone.
        std::function<void()> act;
        std::function<bool()> done;
    };
    auto image_on = [&](const char* p) { return obj(p).get_component<Image>()->enabled(); };
    auto trigger_on = [&] { return obj("Environment/House/DoorAction").get_component<GenericActionTrigger>()->enabled(); };
    // The yaw in degrees. Closed is 0, but an angle a hair below it can read as nearly 360, so the
    // door's case accepts both.
    auto door_y = [&] { return obj("Environment/House/FrontDoor").transform().local_euler_angles().y; };
    const Case cases[] = {
        {"_disableActionBtn", 0.2f, [&] { gm().actions.disable_action_btn(); },
         [&] { return !obj("UI/Canvas/Controls/ActionButton").active_self(); }},
        {"_disableGameObject", 5.0f, [&] { gm().actions.disable_object(&obj("Environment/Props/Bag_Hall")); },
         [&] { return !obj("Environment/Props/Bag_Hall").active_self(); }},
        {"_disableGameobjAfetrTwoSec", 2.5f, [&] { gm().actions.disable_object_after_two_seconds(&obj("Environment/Props/Bag_Hall")); },
         [&] { return !obj("Environment/Props/Bag_Hall").active_self(); }},
        {"_driverActivateControlsAfetrTime", 3.0f,
         [&] {
             // Switched off first, or the case would count as done before the action ran. The door
             // trigger below is prepared the same way.
             obj("UI/Canvas/Controls/SprintButton").get_component<Image>()->set_enabled(false);
             gm().actions.driver_activate_controls_after_time(&obj("UI/Canvas/Controls/SprintButton"));
         },
         [&] { return image_on("UI/Canvas/Controls/SprintButton"); }},
        {"_enableTrigerDoorAfterTime", 15.0f,
         [&] {
             obj("Environment/House/DoorAction").get_component<GenericActionTrigger>()->set_enabled(false);
             gm().actions.enable_trigger_door_after_time(&obj("Environment/House/DoorAction"));
         },
         trigger_on},
        {"_driverReverseAnimationDoTweenafterTenSECONDS", 10.0f,
         [&] {
             // Swings the door open first, so the check just before ten seconds finds it away from
             // its closed angle and the later one finds it returned.
             Tweens::play(&obj("Environment/House/FrontDoor"), "right");
             gm().actions.driver_reverse_tween_after_ten_seconds(&obj("Environment/House/FrontDoor"));
         },
         [&] { return std::fabs(door_y()) < 0.01f || std::fabs(door_y() - 360) < 0.01f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().reset();
        start_level(4);
        c.act();
        seconds(c.wait - 0.05f);
        EXPECT_FALSE(c.done());
        seconds(0.1);
        EXPECT_TRUE(c.done());
    }
}

TEST_F(GameManTest, MeshToggleFlipsTheRenderer) {
    start_level(4);
    auto& lamp = *obj("Environment/House/Lamp").get_component<MeshRenderer>();
    // The lamp starts out drawn, so three flips give off, on, off.
    std::vector<bool> seen;
    for (int i = 0; i < 3; ++i) {
        gm().actions.invert_mesh_renderer(&obj("Environment/House/Lamp"));
        seen.push_back(lamp.enabled());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
    gm().actions.invert_mesh_renderer(&obj("Environment/Props"));  // nothing to flip: left alone
    EXPECT_EQ(error_lines(), std::vector<std::string>{});
}

TEST_F(GameManTest, MissingTriggerContainerIsReportedAndChangesNothing) {
    start_level(3);
    const int32_t before = gm().curr_trigger;
    // The containers are indexed by level, so emptying entry 3 takes away the chain of the level
    // being played. The advance must then leave curr_trigger as it was, or a step would be
    // skipped.
    gm().triggers[3] = GameObjectRef();
    gm().activate_next_trigger();
    EXPECT_TRUE(logged("<<---------->>null trigger found"));
    EXPECT_EQ(gm().curr_trigger, before);
}

// play_timeline clears the development switch at once but starts the cut-scene about 0.8 s later:
// nothing at 0.75 s, playing at 0.85 s. Indices 5 and -1 start nothing and raise no failure.
TEST_F(GameManTest, InLevelCutsceneByIndexAfterAPause) {
    struct Case {
        int32_t index;
        const char* plays;
    } cases[] = {{2, "cutscenes/in_level_2.yaml"}, {5, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        world().reset();
        start_level(4);
        // Set by hand so that the clearing can be seen.
        gm().is_testing = true;
        gm().actions.play_timeline(c.index);
        EXPECT_FALSE(gm().is_testing);
        auto& player = *obj("Director").get_component<CutscenePlayer>();
        seconds(0.75);
        EXPECT_FALSE(player.is_playing());
        seconds(0.1);
        // The asset is read only while the player runs; an idle player yields the empty string
        // that the last two rows expect.
        EXPECT_EQ(player.is_playing() ? player.playable_asset->path() : "", c.plays);
    }
}

// Part two starts about 8.5 s after the call and part three about 7 s after that, near 15.5 s.
// Just before each start the source is silent, so the parts never overlap.
TEST_F(GameManTest, ConversationPlaysItsThreePartsInOrder) {
    start_level(4);
    gm().audio.play_random_conversation(&obj("BackgroundAudio"));
    EXPECT_EQ(one_shots("BackgroundAudio"), std::vector<std::string>{"audio/conversation_1.wav"});
    seconds(8.45);
    EXPECT_EQ(one_shots("BackgroundAudio"), std::vector<std::string>{});
    seconds(0.1);
    EXPECT_EQ(one_shots("BackgroundAudio"), std::vector<std::string>{"audio/conversation_2.wav"});
    seconds(6.9);
    EXPECT_EQ(one_shots("BackgroundAudio"), std::vector<std::string>{});
    seconds(0.1);
    EXPECT_EQ(one_shots("BackgroundAudio"), std::vector<std::string>{"audio/conversation_3.wav"});
}

// Each call schedules its own flip. The first takes the volume from 1 to 0; the three quick calls
// then take it through 1 and 0 back to 1.
TEST_F(GameManTest, GlobalMuteFlipsATenthOfASecondAfterEachCall) {
    start_level(4);
    gm().audio.toggle_sound();
    seconds(0.05);
    EXPECT_EQ(AudioListener::volume, 1.0f);
    seconds(0.1);
    EXPECT_EQ(AudioListener::volume, 0.0f);
    gm().audio.toggle_sound();
    gm().audio.toggle_sound();  // two quick calls cancel each other out
    gm().audio.toggle_sound();
    seconds(0.15);
    EXPECT_EQ(AudioListener::volume, 1.0f);
}

TEST_F(GameManTest, SoundSettingPausesMusicAndCarAudioAndPersists) {
    // Stored before the level starts, because the scene reads it while starting: the music is
    // already paused at the first check.
    PlayerPrefs::SetInt(keys::sound_all_on, 0);
    start_level(4);
    obj("Car/RccCamera").set_active(true);  // its audio plays when it is switched on
    EXPECT_TRUE(source("Music").is_paused());
    gm().audio.sound_all_on();
    EXPECT_EQ(PlayerPrefs::GetInt(keys::sound_all_on), 1);
    EXPECT_FALSE(source("Music").is_paused());
    // The switch shows the choice that can be made next, not the present state: with sound on,
    // SoundOn is hidden and SoundOff is shown.
    EXPECT_FALSE(obj("UI/Canvas/Controls/SoundSwitch/SoundOn").active_self());
    EXPECT_TRUE(obj("UI/Canvas/Controls/SoundSwitch/SoundOff").active_self());
    gm().audio.sound_all_off();
    EXPECT_EQ(PlayerPrefs::GetInt(keys::sound_all_on), 0);
    EXPECT_TRUE(source("Music").is_paused());
    EXPECT_TRUE(source("Car/RccCamera").is_paused());
    EXPECT_TRUE(obj("UI/Canvas/Controls/SoundSwitch/SoundOn").active_self());
    EXPECT_FALSE(obj("UI/Canvas/Controls/SoundSwitch/SoundOff").active_self());

    // The development switch silences the music requests after their line.
    gm().is_testing = true;
    gm().audio.play_game_music();
    EXPECT_TRUE(logged("isTesting= True"));
    EXPECT_TRUE(source("Music").is_paused());
    gm().is_testing = false;
    gm().audio.play_game_music();
    EXPECT_TRUE(logged("isTesting= False"));
    EXPECT_TRUE(source("Music").is_playing());
}

// Both calls use the GameManager object's one source. The delayed clip is requested first, yet the
// other holds the source until five seconds have passed: still "lose" at 4.95 s, "win" at 5.05 s.
TEST_F(GameManTest, ClipsReplaceWhatTheDirectorsSourcePlays) {
    start_level(4);
    std::string error;
    auto win = Assets::load<AudioClip>("audio/win.wav", error);
    auto lose = Assets::load<AudioClip>("audio/lose.wav", error);
    gm().audio.play_sound_after5_sec(win);
    gm().audio.play_audio_timeline(lose);
    seconds(0.25);
    EXPECT_EQ(source("GameManager").clip, lose);
    seconds(4.7);
    EXPECT_EQ(source("GameManager").clip, lose);
    seconds(0.1);
    EXPECT_EQ(source("GameManager").clip, win);
    EXPECT_TRUE(source("GameManager").is_playing());
}

}  // namespace
}  // namespace fd::test
