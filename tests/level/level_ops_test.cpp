// Level director operations the scene binds that the other level tests leave out: the
// birds and traffic car, animation sets, the scene-driven faders, captions, forced poses,
// the time-scale switches and the background and music players.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "level_fixture.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/animation/tween.h"

namespace fd::test {
namespace {

// Each test loads the gameplay scene through start_level, calls the director's operations directly
// and reads the effect back from scene objects looked up by path. start_level has to come first,
// because gm() dereferences the director's instance and the paths name objects of that scene.
class LevelOpsTest : public LevelTest {
protected:
    // Throws instead of returning null, so that calls chained onto the result never dereference a
    // missing object and the message names the path.
    GameObject& obj(const std::string& path) {
        GameObject* o = find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Tells animation sets apart by the asset path of the controller now on the object's Animator.
    // The object needs an Animator with a controller, as neither is checked here.
    std::string set_of(const std::string& path) { return obj(path).get_component<Animator>()->controller->path(); }
};

TEST_F(LevelOpsTest, BirdsAndTrafficComeTenGameSecondsAfterThePlaySetUpOnly) {
    start_level(3);
    // Stops just short of the ten seconds; the 0.2 below brings the total to 10.1 and crosses the
    // mark.
    seconds(9.9);
    EXPECT_FALSE(active("BirdsFlock"));
    EXPECT_FALSE(active("AiCar"));
    seconds(0.2);
    EXPECT_TRUE(active("BirdsFlock"));
    EXPECT_TRUE(active("AiCar"));

    // The checkpoint resume schedules neither them nor the main task panel.
    gm().outcome.restart_current_scene(0);
    frames(2);
    // Twelve seconds is longer than the ten-second delay, so anything the resume had scheduled
    // would be showing by now.
    seconds(12);
    EXPECT_FALSE(active("BirdsFlock"));
    EXPECT_FALSE(active("UI/Canvas/MainTaskPanel"));
}

TEST_F(LevelOpsTest, AnimationSetOneHidesSprintAndEveryOtherShowsIt) {
    start_level(4);  // the mother
    gm().change_current_anim_player(1);
    EXPECT_FALSE(obj("UI/Canvas/Controls/SprintButton").active_self());
    EXPECT_EQ(set_of("Family/Mother"), "animations/family_carry.yaml");
    // Set 1 goes first so that the button is already hidden here, and finding it active proves
    // that this call brought it back.
    gm().change_current_anim_player(0);
    EXPECT_TRUE(obj("UI/Canvas/Controls/SprintButton").active_self());
    EXPECT_EQ(set_of("Family/Mother"), "animations/family_walk.yaml");
}

TEST_F(LevelOpsTest, SceneDrivenFadersWaitTheirOwnTimeEach) {
    start_level(4);
    seconds(0.6);  // the start-up's own half-second fader routine is over
    // Both faders are put on show with their animators running, so the inactive and disabled
    // states checked later can only come from the two waits.
    for (const char* f : {"UI/Canvas/Fader", "UI/Canvas/Fader2"}) {
        obj(f).set_active(true);
        obj(f).get_component<Animator>()->set_enabled(true);
    }
    gm().screen.driver_disable_fader(2.0f);
    gm().screen.driver_disable_fader_two(1.0f);
    // Three seconds at scale zero would outlast both waits if they ran on real time. Once the
    // scale is back at 1, game time reaches 0.95, then 1.05, which ends only the one-second wait,
    // then 2.05, which ends the two-second one.
    world().set_time_scale(0);  // scaled waits
    seconds(3);
    EXPECT_TRUE(obj("UI/Canvas/Fader2").active_self());
    world().set_time_scale(1);
    seconds(0.95);
    EXPECT_TRUE(obj("UI/Canvas/Fader2").active_self());
    seconds(0.1);
    EXPECT_FALSE(obj("UI/Canvas/Fader2").active_self());
    EXPECT_FALSE(obj("UI/Canvas/Fader2").get_component<Animator>()->enabled());
    // The shorter wait ending must not take the other fader with it: at 1.05 seconds this one
    // still has almost a second to go.
    EXPECT_TRUE(obj("UI/Canvas/Fader").active_self());
    seconds(1);
    EXPECT_FALSE(obj("UI/Canvas/Fader").active_self());
    EXPECT_FALSE(obj("UI/Canvas/Fader").get_component<Animator>()->enabled());
}

TEST_F(LevelOpsTest, CaptionsSetWhatTheyTypeNextAndTheHintAtOnce) {
    start_level(4);
    auto& first = *obj("UI/Canvas/infoTextTimeline").get_component<TextTyping>();
    auto& second = *obj("UI/Canvas/infoTextTimeline2").get_component<TextTyping>();
    gm().task_bar.set_timeline_info_text("Mom is cooking");
    EXPECT_EQ(first.end_text, "Mom is cooking");
    EXPECT_EQ(obj("UI/Canvas/infoTextTimeline").get_component<Text>()->text, " ");  // not typed yet
    gm().task_bar.set_timeline_info_text_two("Dad is reading");
    EXPECT_TRUE(logged("string= Dad is reading"));
    EXPECT_EQ(second.end_text, "Dad is reading");
    gm().task_bar.update_info_text_in_level("Find the keys");
    EXPECT_EQ(obj("UI/Canvas/InfoPanel/InLevelText").get_component<Text>()->text, "Find the keys");

    // A second caption without its typing animation: one line, text left alone.
    gm().task_bar.info_text_timeline2 = obj("UI/Canvas/InfoPanel/InLevelText").get_component<Text>();
    // The earlier captions logged lines too, so the capture is emptied to make the count of one
    // below belong to this call alone.
    Log::clear_capture();
    gm().task_bar.set_timeline_info_text_two("lost");
    EXPECT_EQ(log_lines().size(), 1u);
    EXPECT_FALSE(logged("string= lost"));
    EXPECT_EQ(obj("UI/Canvas/InfoPanel/InLevelText").get_component<Text>()->text, "Find the keys");
}

TEST_F(LevelOpsTest, ForcedPosesMoveTheLevelsCharacterOnly) {
    start_level(9);  // the father
    seconds(5);      // past the start cut-scene
    struct Case {
        std::function<void()> call;
        const char* pose;
    } cases[] = {
        {[&] { gm().actions.set_force_position_in_level(3); }, "InLevelForcePos/Pos_3"},
        {[&] { gm().actions.set_force_position_door_opening(2); }, "DoorOpeningForcedPos/Pos_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pose);
        // Taken before the call, because forcing a pose must move the character without advancing
        // the level's step.
        const int32_t trigger = gm().curr_trigger;
        c.call();
        Transform& father = obj("Family/Father").transform();
        Transform& pose = obj(c.pose).transform();
        EXPECT_LT((father.position() - pose.position()).length(), 1e-4f);
        // The angles are subtracted as plain numbers, so 0 and 360 degrees would count as
        // different although they face the same way.
        EXPECT_LT((father.euler_angles() - pose.euler_angles()).length(), 1e-3f);
        EXPECT_EQ(gm().curr_trigger, trigger);
    }
    EXPECT_FALSE(active("Family/Mother"));
}

TEST_F(LevelOpsTest, TimeScaleSwitchesAndBackgroundAndMusicPlayers) {
    start_level(4);
    gm().time_scale_zero();
    EXPECT_EQ(Time::time_scale(), 0.0f);
    gm().time_scale_one();
    EXPECT_EQ(Time::time_scale(), 1.0f);

    std::string error;
    auto clip = Assets::load<AudioClip>("audio/conversation_1.wav", error);
    gm().audio.play_audio_background(clip);
    auto& bg = *obj("BackgroundAudio").get_component<AudioSource>();
    EXPECT_EQ(bg.clip, clip);
    EXPECT_TRUE(bg.is_playing());

    auto& music = *obj("Music").get_component<AudioSource>();
    // Pausing also logs the director's testing flag, which is off here. The source is checked for
    // being paused, not merely for being silent.
    gm().audio.pause_game_music();
    EXPECT_TRUE(logged("isTesting= False"));
    EXPECT_TRUE(music.is_paused());
}

}  // namespace
}  // namespace fd::test
