// Level outcome in the gameplay scene: skips past level 13 draw a playable level and leave
// the scene, scene jumps wait in game time, the testing switch, and the ad and promotion hooks.
#include <gtest/gtest.h>

#include <string>

#include "ads/ads_facade.h"
#include "level_fixture.h"
#include "engine/services/services.h"
#include "progress/keys.h"

namespace fd::test {
namespace {

class OutcomeTest : public LevelTest {};

// Whatever the dice say, the drawn level is 0-13 and is actually played: the armed skip
// returns to the menu with the flag cleared, the unarmed one replays the gameplay scene.
TEST_F(OutcomeTest, SkipsPastLevel13DrawALevelAndLeaveTheScene) {
    struct Case {
        const char* name;
        int32_t level;
        bool armed;
        int expect_scene;
    } cases[] = {
        {"armed at 14", 14, true, 1},
        {"armed at 15", 15, true, 1},
        {"unarmed at 14", 14, false, 2},
        {"unarmed at 15", 15, false, 2},
    };
    for (const Case& c : cases)
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            world().reset();
            PlayerPrefs::SetInt(keys::director_skip_level, c.armed ? 1 : 0);
            PlayerPrefs::SetInt(keys::levels_each_part_unlocked, 3);
            start_level(c.level);
            Random::seed(seed);
            if (c.armed) gm().outcome.skip_curr_level();
            else gm().outcome.skip_level_on_rewarded();
            const int32_t drawn = PlayerPrefs::GetInt(keys::curr_level);
            EXPECT_GE(drawn, 0);
            EXPECT_LE(drawn, 13);
            EXPECT_EQ(PlayerPrefs::GetInt(keys::director_skip_level), 0);
            EXPECT_TRUE(active("UI/LoadingCanvas/Panel"));
            seconds(2.5);
            EXPECT_EQ(world().scenes().active_build_index(), c.expect_scene);
        }
}

TEST_F(OutcomeTest, SceneJumpAfterThreeSecondsWaitsForGameTime) {
    start_level(4);
    AudioListener::volume = 0;
    gm().outcome.goto_scene_of_built_index_3sec_wait(3);
    world().set_time_scale(0);
    seconds(5);
    EXPECT_EQ(world().scenes().active_build_index(), 2);
    world().set_time_scale(1);
    seconds(2.9);
    EXPECT_EQ(world().scenes().active_build_index(), 2);
    seconds(0.2);
    EXPECT_EQ(world().scenes().active_build_index(), 3);
    EXPECT_EQ(AudioListener::volume, 1.0f);  // the jump undoes a mute
}

TEST_F(OutcomeTest, TestingSwitchForcesItsLevelAndPose) {
    PlayerPrefs::SetInt(keys::curr_level, 2);
    std::vector<std::string> errors;
    ASSERT_TRUE(world().scenes().load_now(std::string(FD_DEFAULT_ASSET_DIR) + "/scenes/gameplay.yaml", 2, errors));
    gm().is_testing = true;  // as the scene editor would have it, before the scene starts
    gm().testing_level = 7;
    gm().is_testing_pos = true;
    frames(1);
    EXPECT_EQ(PlayerPrefs::GetInt(keys::curr_level), 7);
    EXPECT_TRUE(logged("-->>TIMERtIME=700"));
    Vec3 at = find("Family/Mother")->transform().position();
    EXPECT_LT((at - find("TestingForcePos")->transform().position()).length(), 1e-4f);
}

TEST_F(OutcomeTest, AdAndPromotionHooksSayWhatTheyDo) {
    Settings::global().set_link("promotedGame", "https://store.example.com/app/promoted");
    start_level(4);
    gm().outcome.load_hollowdesk();
    EXPECT_TRUE(logged("hollowdeskLoading"));
    ASSERT_FALSE(Application::opened_urls().empty());
    EXPECT_EQ(Application::opened_urls().back(), "https://store.example.com/app/promoted");

    gm().outcome.show_admop_banner();
    gm().outcome.close_admop_banner();
    EXPECT_TRUE(logged("show admopBanner..."));
    EXPECT_TRUE(logged("close admopBanner..."));

    // The facade lives in the start-up scene; a level started without it drops the ad.
    ASSERT_FALSE(AdsFacade::instance().get());
    gm().outcome.show_ads();
    EXPECT_TRUE(logged("ads: CallInterstitialAd ignored: no AdsManager_Quillfen is running (it belongs on the "
                       "advertising object of the start-up scene)"));

    GameObject* ads = world().create_object("Advertising", world().scenes().active_scene());
    AdsFacade::instance() = ads->add_component<AdsFacade>();
    gm().outcome.show_ads();
    const std::string marker = " > >>>>>>>>>>>>>>>>>>>>>   >>>>>> ";
    ASSERT_EQ(marker.size(), 34u);
    EXPECT_TRUE(logged(marker));
}

}  // namespace
}  // namespace fd::test
